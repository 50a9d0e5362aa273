// Toom-3: the core on bare blocks (on every processor path) and the ZelSquareToom3 entry, against GMP.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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
using zeltest::kGarbage;

namespace {

// Squares t limbs with the core: operand, product and work each end at a guard page, the work area
// exactly as long as the core may use, the product block full of garbage.
std::string CoreMismatch(const uint32_t* operand, uint32_t t, uint32_t marker) {
  GuardedLimbs a(t), r(2 * t), w(Toom3WorkLimbs(t));
  for (uint32_t i = 0; i < t; ++i) a.p[i] = operand[i];
  for (uint32_t i = 0; i < 2 * t; ++i) r.p[i] = kGarbage;
  Toom3SquareCore(a.p, r.p, w.p, t, marker);
  for (uint32_t i = 0; i < t; ++i)
    if (a.p[i] != operand[i]) return "operand changed at limb " + std::to_string(i);
  Mpz v;
  BlockToMpz(v.v, operand, t);
  mpz_mul(v.v, v.v, v.v);
  return BlockMismatch(r.p, 2 * t, v.v);
}

// Thirds of an operand of t limbs, each given as a function of (limb index within the third, rng).
using Third = std::function<uint32_t(uint32_t, std::mt19937_64&)>;
const Third kZero = [](uint32_t, std::mt19937_64&) { return 0u; };
const Third kOnes = [](uint32_t, std::mt19937_64&) { return ~0u; };
const Third kOne = [](uint32_t i, std::mt19937_64&) { return i == 0 ? 1u : 0u; };
const Third kRandom = [](uint32_t, std::mt19937_64& g) { return static_cast<uint32_t>(g()); };
Third Small(uint32_t v) {
  return [v](uint32_t i, std::mt19937_64&) { return i == 0 ? v : 0u; };
}
// random with the top bit of the third set (at the bottom level a1 like this makes 2·a1 overflow)
Third TopBit(uint32_t m) {
  return [m](uint32_t i, std::mt19937_64& g) {
    return static_cast<uint32_t>(g()) | (i + 1 == m ? 1u << 31 : 0);
  };
}
// the value 2^31·B^(m−1) plus a small number: a large third with a known top
Third Half(uint32_t m, uint32_t low) {
  return [m, low](uint32_t i, std::mt19937_64&) { return i + 1 == m ? 1u << 31 : (i == 0 ? low : 0u); };
}

std::vector<uint32_t> FromThirds(uint32_t m, const Third& a0, const Third& a1, const Third& a2,
                                 std::mt19937_64& rng) {
  std::vector<uint32_t> x(3 * m);
  for (uint32_t i = 0; i < m; ++i) x[i] = a0(i, rng), x[m + i] = a1(i, rng), x[2 * m + i] = a2(i, rng);
  return x;
}

// The core on every processor path (its Karatsuba products and limb passes run on kernels).
struct Toom3Core : supporttest::OnEveryCpuPath {};
QUADREL_ON_EVERY_CPU_PATH(Toom3Core);

// Whole blocks at the bottom size and the first levels, with the maximal marker.
TEST_P(Toom3Core, MatchesGmpWithExactWorkAreaAndGarbageProduct) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  const uint32_t largest = zeltest::kSanitized ? 864 : 7776;
  for (uint32_t t = 96; t <= largest; t *= 3) {
    std::vector<uint32_t> x(t);
    for (Pattern p : {Pattern::Random, Pattern::AllOnes, Pattern::Runs}) {
      SCOPED_TRACE(std::string(supporttest::PatternName(p)) + " t=" + std::to_string(t));
      FillBlock(x.data(), t, p, rng);
      EXPECT_EQ(CoreMismatch(x.data(), t, TopMarkerNone), "");
    }
  }
}

// Operands that take each sign branch of a(−1) and a(−2), each top limb of a(1), |a(−1)| and |a(−2)|,
// and both signs of v1 − vm2, at t = 288 (one level above the bottom); at t = 96 the bottom scheme's
// sum digit 0, 1, 2 and the overflow of 2·a1 (cd = 1).
TEST_P(Toom3Core, SignBranchesAndTopDigits) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  struct Case {
    const char* name;
    uint32_t m;
    Third a0, a1, a2;
  };
  const uint32_t m = 96, b = 32;
  const Case cases[] = {
      {"a0 = 0, a1 ones, a2 = 1: a(−1), a(−2) negative, u >= a2", m, kZero, kOnes, kOne},
      {"a0 = a1 = 0, a2 ones: |a(−2)| top limb 3", m, kZero, kZero, kOnes},
      {"a0 = a1 = 0, a2 = 2^31·B^(m−1): |a(−2)| top limb 2", m, kZero, kZero, Half(m, 0)},
      {"a0, a2 ones, a1 = 0: a(1), |a(−1)| top 1, |a(−2)| top 4", m, kOnes, kZero, kOnes},
      {"all ones: a(1) top 2", m, kOnes, kOnes, kOnes},
      {"e < a1, u < a2, f >= a0", m, kZero, Half(m, 7), Half(m, 0)},
      {"e < a1, u < a2, f < a0", m, Half(m, 0), Half(m, 12), Small(9)},
      {"e >= a1, f < a0", m, kOnes, [](uint32_t i, std::mt19937_64&) { return i == 0 ? ~1u : ~0u; }, kZero},
      {"random", m, kRandom, kRandom, kRandom},
      {"bottom: sum digit 0, a1 top bit (cd = 1)", b, kZero, TopBit(b), kZero},
      {"bottom: sum digit 1, cd = 1", b, TopBit(b), TopBit(b), kZero},
      {"bottom: sum digit 2, cd = 1", b, TopBit(b), TopBit(b), TopBit(b)},
      {"bottom: a1 top bit, a0 a2 random", b, kRandom, TopBit(b), kRandom},
      {"bottom: all ones", b, kOnes, kOnes, kOnes},
      {"bottom: a1 = 0", b, kOnes, kZero, kOnes},
      {"bottom: random", b, kRandom, kRandom, kRandom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> x = FromThirds(c.m, c.a0, c.a1, c.a2, rng);
    EXPECT_EQ(CoreMismatch(x.data(), 3 * c.m, TopMarkerNone), "");
    // the same thirds one level down, inside a block of three times the size
    if (c.m == b) {
      std::vector<uint32_t> y(9 * b, 0);
      for (uint32_t i = 0; i < 3 * b; ++i) y[3 * b + i] = x[i];
      EXPECT_EQ(CoreMismatch(y.data(), 9 * b, TopMarkerNone), "");
    }
  }
}

// The marker at the highest non-zero limb skips only thirds that start beyond it; every size of
// operand in a 288-limb block squares correctly into a garbage-filled product block.
TEST_P(Toom3Core, MarkerSkipsZeroThirds) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  const uint32_t t = 288;
  std::vector<uint32_t> x(t);
  for (uint32_t s = 1; s <= t; ++s) {
    SCOPED_TRACE("s=" + std::to_string(s));
    for (uint32_t i = 0; i < t; ++i) x[i] = i < s ? static_cast<uint32_t>(rng()) | (i + 1 == s) : 0;
    EXPECT_EQ(CoreMismatch(x.data(), t, s - 1), "");
  }
}

// The entry ---------------------------------------------------------------------------------------------

TEST(ZelSquareToom3, PaddedSize) {
  const uint64_t cases[][2] = {{1, 96}, {96, 96}, {97, 288}, {288, 288}, {289, 864}};
  for (const auto& c : cases) EXPECT_EQ(Toom3PaddedSize(c[0]), c[1]) << "s=" << c[0];
}

// The core works in the entry's work area from its word 1 on, for every padded size whose square
// still has a 32-bit length.
TEST(ZelSquareToom3, CoreNeedFitsInTheEntrysWorkArea) {
  for (uint64_t t = 96; 2 * t <= UINT32_MAX; t *= 3)
    EXPECT_LE(Toom3WorkLimbs(t), Toom3EntryCoreWorkLimbs(t)) << "t=" << t;
}

// Every size up to 300 limbs, each into the shortest result field it may have and into one longer
// than 2t; operand fields longer than the value.
TEST(ZelSquareToom3, SweepOfSizesMatchesGmp) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (uint32_t s = 1; s <= 300; ++s) {
    SCOPED_TRACE("s=" + std::to_string(s));
    std::vector<uint32_t> a = zeltest::RandomOperand(s, s + static_cast<uint32_t>(rng() % 3), rng);
    zeltest::ExpectSquare(ZelSquareToom3, a, zeltest::ShortestResult(a));
    zeltest::ExpectSquare(ZelSquareToom3, a, static_cast<uint32_t>(2 * Toom3PaddedSize(s) + 3));
  }
}

// Sizes on both sides of each tripling of t, and one beyond 100,000 limbs.
TEST(ZelSquareToom3, SizesAround96TimesPowersOf3MatchGmp) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  std::vector<uint32_t> sizes;
  const uint32_t top = zeltest::kSanitized ? 2592 : 23328;
  for (uint32_t t = 864; t <= top; t *= 3) sizes.insert(sizes.end(), {t - 1, t, t + 1});
  if (!zeltest::kSanitized) sizes.insert(sizes.end(), {65536, 100000});
  for (uint32_t s : sizes) {
    SCOPED_TRACE("s=" + std::to_string(s));
    std::vector<uint32_t> a = zeltest::RandomOperand(s, s, rng);
    zeltest::ExpectSquare(ZelSquareToom3, a, zeltest::ShortestResult(a));
  }
}

TEST(ZelSquareToom3, StatusesAndResultField) {
  zeltest::ExpectStatusTable(ZelSquareToom3);
}

TEST(ZelSquareToom3, RefusedWorkBlockReports11WithResultCleared) {
  zeltest::ExpectRefusal(ZelSquareToom3);
}

uint32_t g_polls = 0;
void CountingPoll(uint32_t*, uint32_t*) {
  ++g_polls;
}

// A cancel, exit or quit request changes nothing: the run never polls and completes with status 0.
TEST(ZelSquareToom3, IgnoresRunStatus) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  SetCancellationPoll(CountingPoll);
  g_polls = 0;
  for (uint32_t runStatus : {1u, 9u, 10u}) {
    RunStatus = runStatus;
    zeltest::ExpectSquare(ZelSquareToom3, zeltest::RandomOperand(zeltest::kSanitized ? 900 : 9000, 9000, rng),
                          18000);
  }
  RunStatus = RunGoOn;
  SetCancellationPoll(nullptr);
  EXPECT_EQ(g_polls, 0u);
}

}  // namespace
