// Karatsuba: both cores on bare blocks and the ZelSquareKaratsuba entry, against GMP.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/page_block.h"
#include "base/process_state.h"
#include "support/cpu_paths.h"
#include "support/gmp_oracle.h"
#include "zel/karatsuba_toom3_harness.h"
#include "zel/zel.h"
#include "zel/zel_cores.h"

using supporttest::Mpz;
using supporttest::Pattern;
using zeltest::BlockMismatch;
using zeltest::BlockToMpz;
using zeltest::FillBlock;
using zeltest::GuardedLimbs;

namespace {

using zeltest::kGarbage;
const uint32_t kLargestCore = zeltest::kSanitized ? 1024 : 16384;

// Squares n limbs with the core: operand, product and work each end at a guard page, the work area
// exactly as long as the core may use. Returns the mismatch against GMP ("" when equal).
std::string SquareCoreMismatch(const uint32_t* operand, uint32_t n, uint32_t marker, bool productZero) {
  GuardedLimbs a(n), r(2 * n), w(KaratsubaSquareWorkLimbs(n));
  for (uint32_t i = 0; i < n; ++i) a.p[i] = operand[i];
  for (uint32_t i = 0; i < 2 * n; ++i) r.p[i] = productZero ? 0 : kGarbage;
  KaratsubaSquareCore(a.p, r.p, w.p, n, marker);
  for (uint32_t i = 0; i < n; ++i)
    if (a.p[i] != operand[i]) return "operand changed at limb " + std::to_string(i);
  Mpz v;
  BlockToMpz(v.v, operand, n);
  mpz_mul(v.v, v.v, v.v);
  return BlockMismatch(r.p, 2 * n, v.v);
}

std::string MulCoreMismatch(const uint32_t* x, const uint32_t* y, uint32_t n, uint32_t markerA,
                            uint32_t markerB, bool productZero) {
  GuardedLimbs a(n), b(n), r(2 * n), w(KaratsubaMulWorkLimbs(n));
  for (uint32_t i = 0; i < n; ++i) a.p[i] = x[i], b.p[i] = y[i];
  for (uint32_t i = 0; i < 2 * n; ++i) r.p[i] = productZero ? 0 : kGarbage;
  KaratsubaMulCore(a.p, b.p, r.p, w.p, n, markerA, markerB);
  Mpz u, v;
  BlockToMpz(u.v, x, n);
  BlockToMpz(v.v, y, n);
  mpz_mul(v.v, u.v, v.v);
  return BlockMismatch(r.p, 2 * n, v.v);
}

// The cores on every processor path: the levels of 4 to 32 limbs on mulx/adcx/adox (where the
// processor has them) or in portable C++, the limb passes above them on adcx/adox, adc/sbb or C++.
struct LevelPathFixture : supporttest::OnEveryCpuPath {};
QUADREL_ON_EVERY_CPU_PATH(LevelPathFixture);

// With the maximal marker a garbage product block is fully overwritten. All-ones operands drive the
// half-sum carries at every level (c = 1; ca = cb = 1), which is also the path that uses the whole
// work area.
TEST_P(LevelPathFixture, MatchGmpWithExactWorkAreaAndGarbageProduct) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (uint32_t n = 4; n <= kLargestCore; n *= 2) {
    std::vector<uint32_t> x(n), y(n);
    for (Pattern p : {Pattern::Random, Pattern::AllOnes, Pattern::Runs}) {
      SCOPED_TRACE(std::string(supporttest::PatternName(p)) + " n=" + std::to_string(n));
      FillBlock(x.data(), n, p, rng);
      EXPECT_EQ(SquareCoreMismatch(x.data(), n, TopMarkerNone, false), "");
      FillBlock(y.data(), n, p == Pattern::AllOnes ? Pattern::AllOnes : Pattern::Random, rng);
      EXPECT_EQ(MulCoreMismatch(x.data(), y.data(), n, TopMarkerNone, TopMarkerNone, false), "");
      // one all-ones factor against a random one: ca and cb differ
      FillBlock(y.data(), n, Pattern::AllOnes, rng);
      FillBlock(x.data(), n, Pattern::Random, rng);
      EXPECT_EQ(MulCoreMismatch(x.data(), y.data(), n, TopMarkerNone, TopMarkerNone, false), "");
      EXPECT_EQ(MulCoreMismatch(y.data(), x.data(), n, TopMarkerNone, TopMarkerNone, false), "");
    }
  }
}

// The levels held in registers see every combination of half-sum carries and of borrows in the
// recomposition when their limbs are drawn from all-zero, all-one, top-bit and random words.
TEST_P(LevelPathFixture, RegisterLevelsMatchGmpOnMixedLimbs) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  const uint32_t kinds[] = {0u, ~0u, 0x80000000u, 1u};
  auto limb = [&] {
    const uint64_t k = rng() % 5;
    return k < 4 ? kinds[k] : static_cast<uint32_t>(rng());
  };
  for (uint32_t n = 4; n <= 64; n *= 2) {
    SCOPED_TRACE("n=" + std::to_string(n));
    std::vector<uint32_t> x(n), y(n);
    for (int trial = 0; trial < 1000; ++trial) {
      for (uint32_t i = 0; i < n; ++i) x[i] = limb(), y[i] = limb();
      ASSERT_EQ(SquareCoreMismatch(x.data(), n, TopMarkerNone, false), "");
      ASSERT_EQ(MulCoreMismatch(x.data(), y.data(), n, TopMarkerNone, TopMarkerNone, false), "");
    }
  }
}

// A block is skipped only when it starts strictly beyond the marker: with the marker at the highest
// non-zero limb (as Toom-3 sets it) or one above it (as the entry does), every significant length
// squares correctly into a zeroed product block.
TEST_P(LevelPathFixture, MarkerSkipsOnlyBlocksStrictlyBeyondIt) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (uint32_t n : {8u, 64u, 256u}) {
    std::vector<uint32_t> x(n), y(n);
    for (uint32_t s = 1; s <= n; ++s) {
      SCOPED_TRACE("n=" + std::to_string(n) + " s=" + std::to_string(s));
      for (uint32_t i = 0; i < n; ++i) x[i] = i < s ? static_cast<uint32_t>(rng()) | (i + 1 == s) : 0;
      EXPECT_EQ(SquareCoreMismatch(x.data(), n, s - 1, true), "");
      EXPECT_EQ(SquareCoreMismatch(x.data(), n, s, true), "");
      const uint32_t sb = 1 + static_cast<uint32_t>(rng() % n);
      for (uint32_t i = 0; i < n; ++i) y[i] = i < sb ? ~0u : 0;
      EXPECT_EQ(MulCoreMismatch(x.data(), y.data(), n, s - 1, sb - 1, true), "");
      EXPECT_EQ(MulCoreMismatch(y.data(), x.data(), n, sb, s, true), "");
    }
  }
}

uint32_t g_polls = 0;
uint32_t g_statusAtPoll = 0;
void CountingPoll(uint32_t*, uint32_t* runStatus) {
  ++g_polls;
  if (g_statusAtPoll) *runStatus = g_statusAtPoll;
}

struct PollFixture : ::testing::Test {
  void SetUp() override {
    g_polls = 0;
    g_statusAtPoll = 0;
    RunStatus = RunGoOn;
    SetCancellationPoll(CountingPoll);
  }
  void TearDown() override {
    SetCancellationPoll(nullptr);
    RunStatus = RunGoOn;
  }
};

// Blocks of exactly 8192 limbs poll; larger ones only read RunStatus; smaller ones do neither.
TEST_F(PollFixture, CoresPollAtHalfSize4096AndReadAbove) {
  if (zeltest::kSanitized) GTEST_SKIP() << "large blocks: ordinary build only";
  struct Case {
    uint32_t n;
    uint32_t preset;  // RunStatus before the call
    uint32_t polls;
  };
  const Case cases[] = {{4096, 0, 0}, {8192, 0, 1}, {16384, 0, 3}, {8192, 10, 1}, {16384, 10, 0}};
  std::vector<uint32_t> x(16384, ~0u);
  for (const Case& c : cases) {
    SCOPED_TRACE("n=" + std::to_string(c.n) + " preset " + std::to_string(c.preset));
    GuardedLimbs r(2 * c.n), w(4 * c.n);
    g_polls = 0;
    RunStatus = c.preset;
    KaratsubaSquareCore(x.data(), r.p, w.p, c.n, TopMarkerNone);
    EXPECT_EQ(g_polls, c.polls);
    g_polls = 0;
    RunStatus = c.preset;
    KaratsubaMulCore(x.data(), x.data(), r.p, w.p, c.n, TopMarkerNone, TopMarkerNone);
    EXPECT_EQ(g_polls, c.polls);
  }
}

// The entry -------------------------------------------------------------------------------------------

using zeltest::EntryRun;
using zeltest::RandomOperand;
using zeltest::ShortestResult;

EntryRun RunEntry(std::vector<uint32_t>& operand, uint32_t resultLength) {
  return zeltest::RunEntry(ZelSquareKaratsuba, operand, resultLength);
}
void ExpectSquare(const std::vector<uint32_t>& operand, uint32_t resultLength) {
  zeltest::ExpectSquare(ZelSquareKaratsuba, operand, resultLength);
}

// Every significant length up to 300 limbs, each into the shortest result field it may have and into
// one longer than 2m; operand fields longer than the value.
TEST(ZelSquareKaratsuba, SweepOfSizesMatchesGmp) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (uint32_t s = 1; s <= 300; ++s) {
    SCOPED_TRACE("s=" + std::to_string(s));
    std::vector<uint32_t> a = RandomOperand(s, s + static_cast<uint32_t>(rng() % 3), rng);
    ExpectSquare(a, ShortestResult(a));
    ExpectSquare(a, static_cast<uint32_t>(2 * KaratsubaPaddedSize(s) + 3));
  }
}

// Sizes on both sides of the padding steps (a power of two is doubled), all-ones operands among them.
TEST(ZelSquareKaratsuba, SizesAroundPowersOfTwoMatchGmp) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  std::vector<uint32_t> sizes;
  const uint32_t top = zeltest::kSanitized ? 2048 : 16384;
  for (uint32_t p = 512; p <= top; p *= 2) sizes.insert(sizes.end(), {p - 1, p, p + 1});
  if (!zeltest::kSanitized) sizes.insert(sizes.end(), {96 * 243 + 1, 100000});
  for (uint32_t s : sizes) {
    SCOPED_TRACE("s=" + std::to_string(s));
    std::vector<uint32_t> a = RandomOperand(s, s, rng);
    ExpectSquare(a, ShortestResult(a));
  }
  for (uint32_t s = 4; s <= 128; ++s) {
    SCOPED_TRACE("all ones s=" + std::to_string(s));
    std::vector<uint32_t> a = supporttest::MakeField(s);
    supporttest::Fill(a.data(), s, Pattern::AllOnes, rng);
    ExpectSquare(a, 2 * s);
  }
}

// The core works in the part of the entry's block above X, Y and Z's length word, for every padded size
// up to the largest the entry allows (2^30).
TEST(ZelSquareKaratsuba, CoreNeedFitsInTheEntrysBlock) {
  for (uint64_t m = 4; m <= (uint64_t{1} << 30); m *= 2)
    EXPECT_LE(KaratsubaSquareWorkLimbs(m), KaratsubaEntryCoreWorkLimbs(m)) << "m=" << m;
}

TEST(ZelSquareKaratsuba, PaddedSizeDoublesPowersOfTwo) {
  const uint64_t cases[][2] = {{1, 4}, {3, 4}, {4, 8}, {5, 8}, {8, 16}, {4095, 4096}, {4096, 8192}};
  for (const auto& c : cases) EXPECT_EQ(KaratsubaPaddedSize(c[0]), c[1]) << "s=" << c[0];
}

TEST(ZelSquareKaratsuba, StatusesAndResultField) {
  zeltest::ExpectStatusTable(ZelSquareKaratsuba);
}

TEST(ZelSquareKaratsuba, RefusedWorkBlockReports11WithResultCleared) {
  zeltest::ExpectRefusal(ZelSquareKaratsuba);
}

// A run of padded size 8192 stops at its poll: 10 for a cancel (or an exit), 9 for a quit, the result
// cleared and the block released. Below 8192 nothing polls, so the run completes.
TEST_F(PollFixture, EntryCancellation) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  struct Case {
    uint32_t s;
    uint32_t statusAtPoll;
    uint32_t status;
  };
  const Case cases[] = {{4096, 10, 10}, {4096, 9, 10}, {4096, 1, 9}, {4095, 10, 0}};
  for (const Case& c : cases) {
    if (zeltest::kSanitized && c.s > 4095) continue;
    SCOPED_TRACE("s=" + std::to_string(c.s) + " RunStatus " + std::to_string(c.statusAtPoll));
    g_polls = 0;
    g_statusAtPoll = c.statusAtPoll;
    RunStatus = RunGoOn;
    std::vector<uint32_t> a = RandomOperand(c.s, c.s, rng);
    const size_t blocks = PageBlocksOutstanding();
    EntryRun run = RunEntry(a, 2 * c.s);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(PageBlocksOutstanding(), blocks);
    if (c.status == 0) {
      EXPECT_EQ(g_polls, 0u);
      Mpz v(a.data());
      mpz_mul(v.v, v.v, v.v);
      EXPECT_EQ(BlockMismatch(run.result.data() + 1, 2 * c.s, v.v), "");
    } else {
      EXPECT_GE(g_polls, 1u);
      for (uint32_t i = 1; i <= 2 * c.s; ++i) ASSERT_EQ(run.result[i], 0u) << "limb " << i;
    }
  }
}

}  // namespace
