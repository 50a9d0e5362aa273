// SsaSquare on small inputs: the status codes, storage refusal, refused kSel values, the smallest
// runs, forced k down to 1, every pointwise path on small inputs (a forced k = 3 gives the large
// element sizes of the inner level at a few thousand bits), and cancellation at every stage.
#include <gtest/gtest.h>

#include "base/process_state.h"
#include "square_harness.h"
#include "support/cpu_paths.h"

namespace {

using namespace ssatest;

// On every processor path: the outer butterflies, the inner level's kernels and the element squares.
struct SsaSquareQuick : supporttest::OnEveryCpuPath {
  uint64_t seed = supporttest::TestSeed();
  std::mt19937_64 rng{seed};
  void TearDown() override {
    SetCancellationPoll(nullptr);
    SetPageBlockRefusalHook(nullptr);
    RunStatus = RunGoOn;
    OnEveryCpuPath::TearDown();
  }
};
QUADREL_ON_EVERY_CPU_PATH(SsaSquareQuick);

TEST_P(SsaSquareQuick, StatusCodesForBadArguments) {
  auto input = supporttest::MakeField(3);
  input[1] = 5;
  auto result = supporttest::MakeField(6);
  uint32_t status = 99;

  auto empty = supporttest::MakeField(0, 1);
  SsaSquare(&status, empty.data(), input.data(), 0);
  EXPECT_EQ(status, SquareEmptyResult);
  EXPECT_TRUE(supporttest::CanariesIntact(empty));

  for (auto& l : result) l = 7;
  result[0] = 6;
  auto noLimbs = supporttest::MakeField(0);
  SsaSquare(&status, result.data(), noLimbs.data(), 0);
  EXPECT_EQ(status, SquareEmptyOperand);
  EXPECT_EQ(result, supporttest::MakeField(6));

  for (auto& l : result) l = 7;
  result[0] = 6;
  auto zero = supporttest::MakeField(4);
  SsaSquare(&status, result.data(), zero.data(), 0);
  EXPECT_EQ(status, SquareZeroOperand);
  EXPECT_EQ(result, supporttest::MakeField(6));

  // A result that is the input itself is cleared first, so the input reads as 0.
  for (auto& l : result) l = 7;
  result[0] = 6;
  SsaSquare(&status, result.data(), result.data(), 0);
  EXPECT_EQ(status, SquareZeroOperand);
  EXPECT_EQ(result, supporttest::MakeField(6));
}

bool RefuseAll(size_t) {
  return true;
}

TEST_P(SsaSquareQuick, RefusedWorkAreaGivesStatus11) {
  auto input = supporttest::MakeField(3);
  input[1] = 5;
  auto result = supporttest::MakeField(6);
  result[2] = 7;
  SetPageBlockRefusalHook(RefuseAll);
  uint32_t status = 99;
  SsaSquare(&status, result.data(), input.data(), 0);
  EXPECT_EQ(status, SquareNoStorage);
  EXPECT_EQ(result, supporttest::MakeField(6));
  EXPECT_EQ(PageBlocksOutstanding(), 0u);
}

TEST_P(SsaSquareQuick, RefusedKSelIsReportedBeforeTheRun) {
  // forced k = 3 at 49,025 bits gives ModDW 769 (inner k would be 0); inner k = 8 at ModDW 512 does
  // not fit the work space; 2^5 does not divide 769.
  const struct { uint32_t L, kSel; } cases[] = {{49'025, 3}, {522'240, 0x87}, {49'025, 0x53}};
  for (const auto& c : cases) {
    auto input = supporttest::MakeField((c.L + 31) / 32);
    input[input[0]] = 1u << ((c.L - 1) % 32);
    auto result = supporttest::MakeField(2 * input[0]);
    result[1] = 3;
    uint32_t status = 99;
    SsaSquare(&status, result.data(), input.data(), c.kSel);
    EXPECT_EQ(status, SsaStatusKSelRejected) << "L " << c.L << " kSel " << c.kSel;
    EXPECT_EQ(result, supporttest::MakeField(2 * input[0]));
    EXPECT_EQ(PageBlocksOutstanding(), 0u);
  }
}

TEST_P(SsaSquareQuick, InputOneSquaresToOne) {
  auto input = supporttest::MakeField(1);
  input[1] = 1;
  auto result = supporttest::MakeField(2, 2);
  uint32_t status = 99;
  SsaSquare(&status, result.data(), input.data(), 0);
  EXPECT_EQ(status, SquareDone);
  EXPECT_EQ(result[1], 1u);
  EXPECT_EQ(result[2], 0u);
  EXPECT_TRUE(supporttest::CanariesIntact(result));
}

TEST_P(SsaSquareQuick, SmallSizesAndForcedK) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  struct Case {
    uint32_t L, kSel;
    Input kind;
  };
  const Case cases[] = {
      {1, 0, Input::AllOnes},           {2, 0, Input::Random},
      {32, 0, Input::AllOnes},          {33, 0, Input::Random},
      {128, 0, Input::AllOnes},         {129, 0, Input::AllOnes},
      {1'000, 0, Input::Random},        {1'000, 1, Input::Random},
      {1'000, 2, Input::AllOnes},       {1'000, 9, Input::Random},
      {3'000, 10, Input::Random},       {5'000, 99, Input::Random},
      {100'000, 0, Input::Random},      {100'000, 0, Input::ZeroElements},
      {20'000, 0, Input::ZeroElements},
  };
  for (const Case& c : cases) SquareMatchesGmp(c.L, c.kind, c.kSel, rng);
  SquareMatchesGmp(4'097, Input::Random, 0, rng, 3);  // leading zero limbs do not count
}

// A forced k = 7 (elements of an even number of limbs) reaches every pointwise path with inputs of a
// few hundred thousand bits: ModDW 128 and 256 (Karatsuba core), 320, 384, 512, 768, 800, 864, 1,024,
// 2,048 and 3,072 (inner level), and forced inner sizes.
TEST_P(SsaSquareQuick, EveryPointwisePathThroughAForcedK) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  struct Case {
    uint32_t L, kSel, modDW;
  };
  const Case cases[] = {
      {100, 3, 3},          {129'024, 7, 128},     {260'096, 7, 256},     {325'632, 7, 320},
      {391'168, 7, 384},    {522'240, 7, 512},     {784'384, 7, 768},     {817'152, 7, 800},
      {882'688, 7, 864},    {1'046'528, 7, 1'024}, {2'095'104, 7, 2'048}, {3'143'680, 7, 3'072},
      {522'240, 0x27, 512}, {522'240, 0x57, 512},  {325'632, 0x17, 320},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ChooseSsaParameters(c.L, c.kSel).ModDW, c.modDW) << "L " << c.L;
    SquareMatchesGmp(c.L, Input::Random, c.kSel, rng);
    SquareMatchesGmp(c.L, Input::AllOnes, c.kSel, rng);
  }
}

// A result field shorter than the square receives the square cut to its length; a longer one is
// zero above it, whatever it held.
TEST_P(SsaSquareQuick, ResultCutToItsLength) {
  auto input = supporttest::MakeField(40);
  for (uint32_t i = 1; i <= 40; ++i) input[i] = static_cast<uint32_t>(rng());
  for (uint32_t length : {1u, 3u, 41u, 79u, 80u, 1000u}) {
    auto result = supporttest::MakeField(length, 2);
    for (uint32_t i = 1; i <= length; ++i) result[i] = 0xDEAD'BEEFu;
    uint32_t status = 99;
    SsaSquare(&status, result.data(), input.data(), 0);
    supporttest::Mpz a(input.data()), expect, got(result.data());
    mpz_mul(expect.v, a.v, a.v);
    mpz_tdiv_r_2exp(expect.v, expect.v, 32 * length);
    EXPECT_EQ(status, SquareDone);
    EXPECT_EQ(mpz_cmp(expect.v, got.v), 0) << "result length " << length;
    EXPECT_TRUE(supporttest::CanariesIntact(result)) << "result length " << length;
  }
}

// The poll counts its calls and cancels at a chosen one; the status is the RunStatus it leaves.
uint32_t g_polls = 0, g_cancelAt = 0, g_cancelWith = 10;
void CancellingPoll(uint32_t*, uint32_t* runStatus) {
  if (++g_polls == g_cancelAt) *runStatus = g_cancelWith;
}

TEST_P(SsaSquareQuick, CancellationEndsTheRunAndReleasesTheWorkArea) {
  const uint32_t L = 1'000;  // k = 5: 16 x 5 polls a transform
  const SsaParameters p = ChooseSsaParameters(L, 0);
  const uint32_t perTransform = p.D / 2 * p.k;
  auto input = supporttest::MakeField(32);
  for (uint32_t i = 1; i <= 31; ++i) input[i] = 0x9E37'79B9u * i;
  input[32] = 0x80u;
  auto result = supporttest::MakeField(64);
  SetCancellationPoll(CancellingPoll);

  struct Case {
    uint32_t cancelAt, with, pollsSeen;
  };
  const Case cases[] = {
      {1, 10, 1},                                        // the first poll of the forward transform
      {perTransform, 9, perTransform},                   // its last
      {perTransform + 1, 1, perTransform + 1},           // the poll after it
      {perTransform + 2, 10, perTransform + 2},          // a cancel chosen while the residues are squared
      {2 * perTransform + 1, 10, 2 * perTransform + 1},  // the last poll of the inverse transform
  };
  for (const Case& c : cases) {
    g_polls = 0;
    g_cancelAt = c.cancelAt;
    g_cancelWith = c.with;
    RunStatus = RunGoOn;
    for (uint32_t i = 1; i <= 64; ++i) result[i] = 0xDEAD'BEEFu;
    uint32_t status = 99;
    SsaSquare(&status, result.data(), input.data(), 0);
    EXPECT_EQ(status, c.with) << "cancelled at poll " << c.cancelAt;
    EXPECT_EQ(result, supporttest::MakeField(64)) << "cleared, cancelled at poll " << c.cancelAt;
    EXPECT_EQ(g_polls, c.pollsSeen) << "cancelled at poll " << c.cancelAt;
    EXPECT_EQ(PageBlocksOutstanding(), 0u);
  }
  // Without a cancel: 2 transforms and the poll between them.
  g_polls = 0;
  g_cancelAt = 0;
  RunStatus = RunGoOn;
  uint32_t status = 99;
  SsaSquare(&status, result.data(), input.data(), 0);
  EXPECT_EQ(status, SquareDone);
  EXPECT_EQ(g_polls, 2 * perTransform + 1);
}

}  // namespace
