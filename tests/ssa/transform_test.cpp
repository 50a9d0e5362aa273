// The transforms against their definitions: the forward pass gives X[t] = sum x_i w^(i t) at the
// bit-reversed position of t, forward then inverse gives D x at reversed indices, the first-stage skip
// equals the transform of the lower half followed by zeros, and polls stop either pass at once.
#include <gtest/gtest.h>

#include "base/process_state.h"
#include "element_oracle.h"
#include "support/cpu_paths.h"

namespace {

using namespace ssatest;

// D elements and a scratch in one area laid out as the runs lay theirs out.
struct Table {
  uint32_t D, modDW;
  std::vector<uint32_t> area;
  // The area holds D + 1 offsets, then D elements of m + 1 words, then the scratch, whose offset
  // is entry D. For D = 8, m = 3 the elements start at words 9, 13, 17 and so on, and the scratch
  // at 41. The last m + 8 words make room for a scratch of a length word and 2m limbs, with 8 to
  // spare: 56 - 41 = 15 = 1 + 6 + 8.
  Table(uint32_t d, uint32_t m) : D(d), modDW(m), area(d + 1 + (d + 1) * (m + 1) + m + 8, 0) {
    for (uint32_t i = 0; i <= D; ++i) area[i] = D + 1 + i * (m + 1);
    area[area[D]] = 2 * m;
  }
  uint32_t* at(uint32_t i) { return area.data() + area[i]; }
  void Set(uint32_t i, const mpz_t v) {
    Element e(modDW);
    // The qualifier is needed because the member of the same name hides the namespace's function.
    ssatest::Set(e, v);
    std::copy(e.words.begin(), e.words.begin() + 1 + modDW, at(i));
  }
  void Get(mpz_t out, uint32_t i, const std::string& where) {
    Element e(modDW);
    std::copy(at(i), at(i) + 1 + modDW, e.words.begin());
    ssatest::Get(out, e, where);
  }
  // With n = 32 modDW, g D = 2n, so w = 2^g has order D modulo 2^n + 1. The division must be
  // exact: D = 8, modDW = 3 gives g = 24.
  TransformSizes sizes() const { return {D, 64 * modDW / D, modDW}; }
};

// Reverses the low k bits of m, so for k = 3 the value 3 (011) becomes 6 (110).
uint32_t Reverse(uint32_t m, uint32_t k) {
  uint32_t r = 0;
  for (uint32_t b = 0; b < k; ++b) r |= ((m >> b) & 1) << (k - 1 - b);
  return r;
}

struct Shape {
  uint32_t k, modDW;
};
// D runs from 2 to 64, and so divides 64 modDW whatever modDW is; a larger D would need a modDW
// that keeps g whole.
constexpr Shape kShapes[] = {{1, 3}, {3, 3}, {4, 3}, {5, 5}, {6, 7}, {5, 51}};

// On every processor path (the butterflies' chains).
struct TransformTest : supporttest::OnEveryCpuPath {
  // Must stay declared before rng, which is initialised from it.
  uint64_t seed = supporttest::TestSeed();
  std::mt19937_64 rng{seed};
  // The poll and RunStatus outlive a test, so both are reset here; the base's TearDown has to be
  // called by hand to give the processor path back.
  void TearDown() override {
    SetCancellationPoll(nullptr);
    RunStatus = RunGoOn;
    OnEveryCpuPath::TearDown();
  }
  // Random values with zeros and 2^n among them.
  std::vector<Mpz> Values(uint32_t D, uint32_t modDW) {
    // An Mpz can be neither copied nor moved, so the vector is built at its final size and filled
    // in place.
    std::vector<Mpz> x(D);
    for (uint32_t i = 0; i < D; ++i) {
      const uint64_t r = rng() % 8;
      Make(x[i].v, r == 0 ? Kind::Zero : r == 1 ? Kind::Max : r == 2 ? Kind::One : Kind::Random, modDW, rng);
    }
    return x;
  }
};
QUADREL_ON_EVERY_CPU_PATH(TransformTest);

TEST(Twiddles, ExponentsOfTheSmallestTransform) {
  // D = 8, g = 24 (n = 96)
  const uint32_t expected[4][4] = {{0}, {0, 48}, {}, {0, 24, 48, 72}};
  for (uint32_t s : {4u, 2u, 1u})
    for (uint32_t j = 0; j < s; ++j)
      EXPECT_EQ(TwiddleExponent(s, j, 8, 24), expected[s - 1][j]) << s << " " << j;
}

TEST_P(TransformTest, ForwardGivesTheTransformAtBitReversedPositions) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const Shape& shape : kShapes) {
    const uint32_t D = 1u << shape.k, m = shape.modDW;
    Table table(D, m);
    Mpz mod, sum, term, got;
    Modulus(mod.v, m);
    auto x = Values(D, m);
    for (uint32_t i = 0; i < D; ++i) table.Set(i, x[i].v);
    ASSERT_EQ(ForwardTransform(table.area.data(), table.area.data(), table.sizes(), false, false), 0u);
    const uint32_t g = table.sizes().g;
    for (uint32_t pos = 0; pos < D; ++pos) {
      const uint32_t t = Reverse(pos, shape.k);
      mpz_set_ui(sum.v, 0);
      for (uint32_t i = 0; i < D; ++i) {
        // Since w^D = 1 the exponent i t may be reduced modulo D, which keeps the shift below 2n
        // bits.
        mpz_mul_2exp(term.v, x[i].v, uint64_t{g} * ((i * t) % D));
        mpz_add(sum.v, sum.v, term.v);
      }
      mpz_mod(sum.v, sum.v, mod.v);
      const std::string where =
          "D=" + std::to_string(D) + " m=" + std::to_string(m) + " pos " + std::to_string(pos);
      table.Get(got.v, pos, where);
      EXPECT_EQ(mpz_cmp(got.v, sum.v), 0) << where;
    }
  }
}

TEST_P(TransformTest, InverseOfForwardIsDTimesTheReversedSequence) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const Shape& shape : kShapes) {
    const uint32_t D = 1u << shape.k, m = shape.modDW;
    Table table(D, m);
    Mpz mod, expect, got;
    Modulus(mod.v, m);
    auto x = Values(D, m);
    for (uint32_t i = 0; i < D; ++i) table.Set(i, x[i].v);
    ASSERT_EQ(ForwardTransform(table.area.data(), table.area.data(), table.sizes(), false, false), 0u);
    ASSERT_EQ(InverseTransform(table.area.data(), table.area.data(), table.sizes(), false), 0u);
    for (uint32_t pos = 0; pos < D; ++pos) {
      // Position 0 keeps x[0] and the others run backwards: for D = 8, position 3 holds 8 x[5].
      // The outer % D brings index D back to 0.
      mpz_mul_ui(expect.v, x[(D - pos) % D].v, D);
      mpz_mod(expect.v, expect.v, mod.v);
      const std::string where =
          "D=" + std::to_string(D) + " m=" + std::to_string(m) + " pos " + std::to_string(pos);
      table.Get(got.v, pos, where);
      EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << where;
    }
  }
}

TEST_P(TransformTest, FirstStageSkipEqualsTheLowerHalfPaddedWithZeros) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const Shape& shape : kShapes) {
    const uint32_t D = 1u << shape.k, m = shape.modDW;
    Table copied(D, m), padded(D, m);
    Mpz zero, a, b;
    auto x = Values(D / 2, m);
    for (uint32_t i = 0; i < D / 2; ++i) {
      copied.Set(i, x[i].v);
      // Against a zero upper half, the sum and the difference of a first-stage pair both equal the
      // lower value, so the skipping call expects the lower half stored twice.
      copied.Set(i + D / 2, x[i].v);
      padded.Set(i, x[i].v);
      // An Mpz starts at 0, so zero needs no assignment.
      padded.Set(i + D / 2, zero.v);
    }
    ForwardTransform(copied.area.data(), copied.area.data(), copied.sizes(), true, false);
    ForwardTransform(padded.area.data(), padded.area.data(), padded.sizes(), false, false);
    for (uint32_t pos = 0; pos < D; ++pos) {
      const std::string where = "D=" + std::to_string(D) + " pos " + std::to_string(pos);
      copied.Get(a.v, pos, where);
      padded.Get(b.v, pos, where);
      EXPECT_EQ(mpz_cmp(a.v, b.v), 0) << where;
    }
  }
}

// A poll that counts, and cancels at a chosen call.
uint32_t g_polls = 0, g_cancelAt = 0;
void CountingPoll(uint32_t*, uint32_t* runStatus) {
  // The count is raised before the comparison, so g_cancelAt = 0 means count only.
  if (++g_polls == g_cancelAt) *runStatus = RunCancel;
}

TEST_P(TransformTest, OnePollBeforeEveryButterflyPositionAndStopAtTheFirstCancel) {
  const uint32_t k = 4, D = 16, m = 3;
  Table table(D, m);
  auto x = Values(D, m);
  for (uint32_t i = 0; i < D; ++i) table.Set(i, x[i].v);
  SetCancellationPoll(CountingPoll);
  g_polls = 0;
  g_cancelAt = 0;
  EXPECT_EQ(ForwardTransform(table.area.data(), table.area.data(), table.sizes(), true, true), 0u);
  // Each of the k stages has D / 2 butterfly positions: 8 * 4 = 32 polls.
  EXPECT_EQ(g_polls, D / 2 * k);  // the skipped first stage polls too
  g_polls = 0;
  EXPECT_EQ(InverseTransform(table.area.data(), table.area.data(), table.sizes(), true), 0u);
  EXPECT_EQ(g_polls, D / 2 * k);
  g_polls = 0;
  EXPECT_EQ(ForwardTransform(table.area.data(), table.area.data(), table.sizes(), false, false), 0u);
  EXPECT_EQ(g_polls, 0u);

  // Cancelled at the first poll: nothing has changed.
  const std::vector<uint32_t> before = table.area;
  g_polls = 0;
  g_cancelAt = 1;
  EXPECT_EQ(ForwardTransform(table.area.data(), table.area.data(), table.sizes(), false, true), 10u);
  // The comparison covers the offsets and the scratch as well as the elements.
  EXPECT_EQ(table.area, before);
  EXPECT_EQ(g_polls, 1u);
  RunStatus = RunExit;  // a status already set stops the inverse at its first poll too
  // The poll now leaves RunStatus alone, so the 9 comes from the RunExit set above.
  g_cancelAt = 0;
  EXPECT_EQ(InverseTransform(table.area.data(), table.area.data(), table.sizes(), true), 9u);
  EXPECT_EQ(table.area, before);
}

}  // namespace
