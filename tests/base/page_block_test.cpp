// Page blocks: zero-filled and writable, refused when the machine cannot give them (no block, no
// later out-of-memory kill), released whole, and in test builds followed by a guard page that stops
// an overrun at its first word.
#include "base/page_block.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kGiB = size_t{1} << 30;

// Both kinds: populated at once, and made on touch (on huge pages from 2 MiB where the kernel has
// them; 20 MiB is too large to be kept for reuse, so it is mapped afresh every time).
TEST(PageBlock, ZeroFilledWritableAndReleased) {
  const size_t before = PageBlocksOutstanding();
  // Sizes on and off page and word boundaries.
  for (auto alloc : {PageBlockAlloc, PageBlockAllocOnTouch})
    for (size_t bytes : {size_t{4}, size_t{37 * 4}, size_t{4096}, size_t{4100}, size_t{3 * kMiB + 12},
                         size_t{20 * kMiB + 4}}) {
      auto* block = static_cast<uint32_t*>(alloc(bytes));
      ASSERT_NE(block, nullptr) << bytes;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4, 0u) << bytes;
      const size_t words = bytes / 4;
      bool zero = true;
      for (size_t i = 0; i < words; ++i) zero &= block[i] == 0;
      EXPECT_TRUE(zero) << bytes;
      std::memset(block, 0xA5, words * 4);  // every word writable
      EXPECT_EQ(PageBlocksOutstanding(), before + 1);
      PageBlockFree(block);
      EXPECT_EQ(PageBlocksOutstanding(), before);
    }
  PageBlockFree(nullptr);  // ignored
  EXPECT_EQ(PageBlockAlloc(0), nullptr);
}

// A block given back may be handed out again for a request of the same page length or up to a
// quarter less: it must come back zero-filled over its whole size, wherever in its pages it now
// starts.
TEST(PageBlock, AGivenBackBlockComesBackZeroFilled) {
  const size_t before = PageBlocksOutstanding();
  for (size_t bytes : {size_t{3 * 4096}, size_t{3 * 4096 - 8}, size_t{2 * 4096 + 4}, size_t{3 * 4096},
                       size_t{5 * 4096}, size_t{4 * 4096}, size_t{3 * kMiB}, size_t{3 * kMiB - 40000}}) {
    auto* block = static_cast<uint32_t*>(PageBlockAlloc(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    const size_t words = bytes / 4;
    size_t nonZero = 0;
    for (size_t i = 0; i < words; ++i) nonZero += block[i] != 0;
    EXPECT_EQ(nonZero, 0u) << bytes;
    std::memset(block, 0xA5, words * 4);
    PageBlockFree(block);
  }
  EXPECT_EQ(PageBlocksOutstanding(), before);
}

TEST(PageBlock, RequestsBeyondTheMachineAreRefused) {
  const size_t before = PageBlocksOutstanding();
  EXPECT_EQ(PageBlockAlloc(size_t{1} << 40), nullptr);  // 1 TiB
  EXPECT_EQ(PageBlockAlloc(SIZE_MAX), nullptr);
  if (PageBlockAvailableBytes() < kGiB) {
    EXPECT_EQ(PageBlockAlloc(kGiB), nullptr);
  }

  // A machine with 512 MiB available: 1 GiB is refused at once, a small block is still given.
  SetPageBlockAvailableSource([] { return 512 * kMiB; });
  EXPECT_EQ(PageBlockAlloc(kGiB), nullptr);
  void* small = PageBlockAlloc(kMiB);
  SetPageBlockAvailableSource(nullptr);
  EXPECT_NE(small, nullptr);
  PageBlockFree(small);
  EXPECT_EQ(PageBlocksOutstanding(), before);
}

size_t g_available = 0;

// A small request right after a large grant is weighed against what the large block left, not
// against the figure read before it.
TEST(PageBlock, SmallRequestsAfterALargeGrantSeeWhatItLeft) {
  SetPageBlockAvailableSource([] { return g_available; });
  g_available = 256 * kMiB;
  void* large = PageBlockAlloc(180 * kMiB);
  ASSERT_NE(large, nullptr);
  // The machine now has 66 MiB left, 2 MiB beyond the margin: 3 MiB (under 1/64 of 256 MiB) cannot
  // be given.
  g_available = 66 * kMiB;
  void* small = PageBlockAlloc(3 * kMiB);
  EXPECT_EQ(small, nullptr);
  void* fits = PageBlockAlloc(kMiB);
  EXPECT_NE(fits, nullptr);
  SetPageBlockAvailableSource(nullptr);
  PageBlockFree(small);
  PageBlockFree(fits);
  PageBlockFree(large);
}

// Asking takes nothing; a block handed out counts its footprint, from fresh pages or kept ones.
TEST(PageBlock, AskingWhetherABlockWouldBeGrantedTakesNothing) {
  const size_t blocks = PageBlocksOutstanding(), bytes = PageBlockBytesOutstanding();
  SetPageBlockAvailableSource([] { return 512 * kMiB; });
  EXPECT_FALSE(PageBlockWouldGrant(kGiB));
  EXPECT_TRUE(PageBlockWouldGrant(400 * kMiB));
  SetPageBlockAvailableSource(nullptr);
  EXPECT_FALSE(PageBlockWouldGrant(size_t{1} << 46));  // 64 TiB: neither memory nor address space
  EXPECT_EQ(PageBlocksOutstanding(), blocks);
  EXPECT_EQ(PageBlockBytesOutstanding(), bytes);
  EXPECT_EQ(PageBlockFootprint(1) % 4096, 0u);
  for (size_t request : {size_t{3 * 4096}, size_t{3 * 4096 - 8}}) {  // the second in the first's pages
    void* block = PageBlockAlloc(request);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(PageBlockBytesOutstanding(), bytes + PageBlockFootprint(request)) << request;
    PageBlockFree(block);
    EXPECT_EQ(PageBlockBytesOutstanding(), bytes);
  }
}

// (Linux; the sanitizer's own reservations fill any such limit.)
#if !defined(__SANITIZE_ADDRESS__) && !defined(_WIN32)
// Under a limit on the address space (ulimit -v) the figure of the machine says nothing; the
// answer weighs the address space left.
// In a child: 0 when 128 MiB would be granted and 512 MiB would not with the process's own mappings
// and 256 MiB beside them as its address space.
[[noreturn]] void AskUnderAnAddressSpaceLimit() {
  std::ifstream status("/proc/self/status");
  size_t kib = 0;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) kib = std::stoul(line.substr(7));
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = (kib << 10) + 256 * kMiB;
  if (kib == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
  _exit(PageBlockWouldGrant(128 * kMiB) && !PageBlockWouldGrant(512 * kMiB) ? 0 : 1);
}

TEST(PageBlockDeathTest, AnAddressSpaceLimitIsWeighedToo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AskUnderAnAddressSpaceLimit(), ::testing::ExitedWithCode(0), "");
}
#endif

bool RefuseLarge(size_t bytes) {
  return bytes > 4096;
}

TEST(PageBlock, RefusalHookDecidesWhileInstalled) {
  SetPageBlockRefusalHook(RefuseLarge);
  void* refused = PageBlockAlloc(8192);
  void* granted = PageBlockAlloc(4096);
  SetPageBlockRefusalHook(nullptr);
  EXPECT_EQ(refused, nullptr);
  EXPECT_NE(granted, nullptr);
  PageBlockFree(granted);
  void* again = PageBlockAlloc(8192);
  EXPECT_NE(again, nullptr);
  PageBlockFree(again);
}

#if defined(QUADREL_GUARD_PAGES)
// The last word of a block is usable; the word after it is not, whatever the block's size.
TEST(PageBlockDeathTest, GuardPageStopsAnOverrunAtItsFirstWord) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (size_t words : {size_t{1}, size_t{37}, size_t{1024}, size_t{1500}}) {
    auto* block = static_cast<volatile uint32_t*>(PageBlockAlloc(words * 4));
    ASSERT_NE(block, nullptr);
    block[words - 1] = 1;
    EXPECT_DEATH(block[words] = 1, "") << words;
    PageBlockFree(const_cast<uint32_t*>(block));
  }
  // A block handed out again from a longer mapping still ends at that mapping's guard page.
  PageBlockFree(PageBlockAlloc(5 * 4096));
  auto* reused = static_cast<volatile uint32_t*>(PageBlockAlloc(4 * 4096));
  ASSERT_NE(reused, nullptr);
  reused[4 * 1024 - 1] = 1;
  EXPECT_DEATH(reused[4 * 1024] = 1, "");
  PageBlockFree(const_cast<uint32_t*>(reused));
  // A block made on touch on huge pages ends at its guard page too.
  const size_t large = 5 * kMiB / 4 + 3;
  auto* onTouch = static_cast<volatile uint32_t*>(PageBlockAllocOnTouch(large * 4));
  ASSERT_NE(onTouch, nullptr);
  onTouch[large - 1] = 1;
  EXPECT_DEATH(onTouch[large] = 1, "");
  PageBlockFree(const_cast<uint32_t*>(onTouch));
  // A size that is not a whole number of words ends on the next word boundary.
  auto* odd = static_cast<volatile uint32_t*>(PageBlockAlloc(10));
  ASSERT_NE(odd, nullptr);
  odd[2] = 1;
  EXPECT_DEATH(odd[3] = 1, "");
  PageBlockFree(const_cast<uint32_t*>(odd));
}
#endif

}  // namespace
