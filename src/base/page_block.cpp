// Page blocks: whole pages from the operating system (base/page_memory.h), weighed before they are
// made against the memory that is available and, on Linux, the room the process's memory control
// groups leave (base/cgroup_memory.h); small ones are kept for reuse.
#include "base/page_block.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/cgroup_memory.h"
#include "base/page_memory.h"

namespace {

struct Mapping {
  void* base;
  size_t length;
  size_t footprint;  // of the block handed out in it: PageBlockFootprint of its request
};

std::mutex g_mutex;
std::unordered_map<void*, Mapping>& Mappings() {
  static auto* mappings = new std::unordered_map<void*, Mapping>();
  return *mappings;
}
// Mappings of blocks given back, kept for a later request of the same length or up to a quarter
// less. Making and removing a mapping costs some 25,000 cycles here (a virtual machine's page
// tables), which would otherwise stand in the cycle figures of every squaring that takes a small
// work block, and committing a fresh block of a few MiB costs far more than clearing a kept one;
// a kept mapping is zero-filled again over the block's size before it is handed out.
constexpr size_t kKeptMaxLength = 16u << 20;
constexpr size_t kKeptMaxBytes = 64u << 20;
constexpr int kKeptMax = 8;
Mapping g_kept[kKeptMax];
int g_keptCount = 0;
size_t g_keptBytes = 0;

// The footprints of the blocks handed out, kept apart from the mutex so that an available source
// (called with the mutex held) may read it.
std::atomic<size_t> g_outstandingBytes{0};

PageBlockRefusalHook g_refusal = nullptr;
PageBlockAvailableSource g_availableSource = nullptr;
std::string g_cgroupRoot;  // "" : the machine's own control groups

size_t PageSize() {
  return PageMemoryPageSize();
}

}  // namespace

size_t PageBlockAvailableBytes() {
  if (g_availableSource) return g_availableSource();
  const size_t available = PageMemorySystemAvailable();
  const size_t room = CgroupMemoryRoomBytes(g_cgroupRoot.c_str());
  return room < available ? room : available;
}

namespace {

// Keep a margin so that granting a block does not leave the machine itself without memory.
constexpr size_t kMargin = size_t{64} << 20;

bool Fits(size_t rounded, size_t available) {
  return available == SIZE_MAX || (available >= kMargin && rounded <= available - kMargin);
}

// Reading the figures costs three small file reads, tens of microseconds, and the squaring entries
// take their work blocks inside the cycles the actions measure. So a small request (at most 1/64 of
// the figure last read, within the last second, less what has been granted since that reading) that
// this figure can grant is granted against it. Every other request, and every refusal, is decided on
// figures read afresh. Blocks given back since the reading are not credited: that only makes a later
// request read afresh sooner. Called with g_mutex held.
size_t g_cachedFigure = 0;
int64_t g_cachedAt = 0;
size_t g_grantedSinceReading = 0;

bool Grantable(size_t rounded) {
  const int64_t now = PageMemorySeconds();
  if (g_cachedFigure != 0 && now - g_cachedAt < 1) {
    const size_t left = g_cachedFigure > g_grantedSinceReading ? g_cachedFigure - g_grantedSinceReading : 0;
    if (rounded <= left / 64 && Fits(rounded, left)) return true;
  }
  g_cachedFigure = PageBlockAvailableBytes();
  g_cachedAt = now;
  g_grantedSinceReading = 0;
  return Fits(rounded, g_cachedFigure);
}

}  // namespace

size_t PageBlockFootprint(size_t bytes) {
  const size_t page = PageSize();
  if (bytes > SIZE_MAX - 2 * page) return SIZE_MAX;
  const size_t rounded = (bytes + page - 1) / page * page;
#if defined(QUADREL_GUARD_PAGES)
  return rounded + page;
#else
  return rounded;
#endif
}

bool PageBlockWouldGrant(size_t bytes) {
  const size_t page = PageSize();
  if (bytes > SIZE_MAX - 2 * page) return false;
  const size_t rounded = (bytes + page - 1) / page * page;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_cachedFigure = PageBlockAvailableBytes();
    g_cachedAt = PageMemorySeconds();
    g_grantedSinceReading = 0;
    if (!Fits(rounded, g_cachedFigure)) return false;
  }
#if defined(QUADREL_GUARD_PAGES)
  return PageMemoryCanReserve(rounded + page);
#else
  return rounded == 0 || PageMemoryCanReserve(rounded);
#endif
}

void SetPageBlockAvailableSource(PageBlockAvailableSource source) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_availableSource = source;
  g_cachedFigure = 0;  // the next request reads the new source
}

void SetPageBlockCgroupRoot(const char* root) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_cgroupRoot = root ? root : "";
  g_cachedFigure = 0;
}

void SetPageBlockRefusalHook(PageBlockRefusalHook hook) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_refusal = hook;
}

namespace {

void* Alloc(size_t bytes, bool onTouch) {
  if (bytes == 0) return nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_refusal && g_refusal(bytes)) return nullptr;
  }
  const size_t page = PageSize();
  if (bytes > SIZE_MAX - 2 * page) return nullptr;
  const size_t rounded = (bytes + page - 1) / page * page;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!Grantable(rounded)) return nullptr;
  }

#if defined(QUADREL_GUARD_PAGES)
  const size_t length = rounded + page;
#else
  const size_t length = rounded;
#endif
  const size_t wordBytes = (bytes + 3) / 4 * 4;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    int best = -1;  // the shortest kept mapping that fits
    for (int i = 0; i < g_keptCount; ++i) {
      const size_t kept = g_kept[i].length;
      if (kept < length || kept - length > length / 4) continue;
      if (best < 0 || kept < g_kept[best].length) best = i;
    }
    if (best >= 0) {
      const Mapping m = g_kept[best];
      g_kept[best] = g_kept[--g_keptCount];
      g_keptBytes -= m.length;
      char* block = static_cast<char*>(m.base);
#if defined(QUADREL_GUARD_PAGES)
      block += m.length - page - wordBytes;  // the block ends where the kept guard page begins
#endif
      Mappings()[block] = Mapping{m.base, m.length, length};
      g_outstandingBytes += length;
      g_grantedSinceReading += rounded;
      std::memset(block, 0, wordBytes);
      return block;
    }
  }
  void* base = onTouch ? PageMemoryMapOnTouch(length) : PageMemoryMap(length);
  if (!base) return nullptr;
  char* block = static_cast<char*>(base);
#if defined(QUADREL_GUARD_PAGES)
  // The block ends exactly where the guard page begins.
  if (!PageMemoryProtectNone(block + rounded, page)) {
    PageMemoryUnmap(base, length);
    return nullptr;
  }
  // The block ends at the guard page, rounded up to whole 32-bit words so that it stays 4-byte
  // aligned: a write of one word past the end faults.
  block += rounded - wordBytes;
#endif
  std::lock_guard<std::mutex> lock(g_mutex);
  Mappings()[block] = Mapping{base, length, length};
  g_outstandingBytes += length;
  g_grantedSinceReading += rounded;
  return block;
}

}  // namespace

void* PageBlockAlloc(size_t bytes) {
  return Alloc(bytes, false);
}

void* PageBlockAllocOnTouch(size_t bytes) {
  return Alloc(bytes, true);
}

void PageBlockFree(void* block) {
  if (!block) return;
  Mapping m;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Mappings().find(block);
    if (it == Mappings().end()) return;  // not one of ours: ignore rather than corrupt
    m = it->second;
    Mappings().erase(it);
    g_outstandingBytes -= m.footprint;
    if (m.length <= kKeptMaxLength && g_keptCount < kKeptMax && g_keptBytes + m.length <= kKeptMaxBytes) {
      g_kept[g_keptCount++] = m;
      g_keptBytes += m.length;
      return;
    }
  }
  PageMemoryUnmap(m.base, m.length);
}

size_t PageBlocksOutstanding() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Mappings().size();
}

size_t PageBlockBytesOutstanding() {
  return g_outstandingBytes.load(std::memory_order_relaxed);
}
