// ZelSquareClassic on every processor path: the status codes and their order, the result field's
// state for each, the square against GMP over swept sizes and carry-heavy patterns, and cancellation
// through a test poll.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/process_state.h"
#include "support/cpu_paths.h"
#include "support/gmp_oracle.h"
#include "zel/zel.h"

using supporttest::MakeField;
using supporttest::Mpz;
using supporttest::Pattern;
using Field = std::vector<uint32_t>;

namespace {

Field F(std::vector<uint32_t> limbs) {
  return supporttest::FieldOf(std::move(limbs));
}

// Counts the polls and raises a request at a chosen one.
uint32_t g_polls = 0;
uint32_t g_requestAt = 0;  // 0: never
uint32_t g_requestValue = 10;
const uint32_t* g_watched = nullptr;  // a field whose length word the polls record
uint32_t g_watchedLength = 0;
void TestPoll(uint32_t* commandCode, uint32_t* runStatus) {
  ++g_polls;
  if (g_watched) g_watchedLength = g_watched[0];
  *commandCode = 0;
  if (g_requestAt != 0 && g_polls >= g_requestAt) *runStatus = g_requestValue;
}

// Every test on every processor path: the rows on mulx/adcx/adox or in portable C++.
class SquareClassic : public supporttest::OnEveryCpuPath {
 protected:
  void SetUp() override {
    OnEveryCpuPath::SetUp();
    g_polls = 0;
    g_requestAt = 0;
    g_watched = nullptr;
    RunStatus = RunGoOn;
    SetCancellationPoll(TestPoll);
  }
  void TearDown() override {
    SetCancellationPoll(nullptr);
    RunStatus = RunGoOn;
    OnEveryCpuPath::TearDown();
  }
};
QUADREL_ON_EVERY_CPU_PATH(SquareClassic);

TEST_P(SquareClassic, StatusCodesInTheirOrder) {
  struct Case {
    const char* name;
    Field result, operand;
    uint32_t status;
    bool resultCleared;
  };
  const Case cases[] = {
      // An empty result field wins over an empty or zero operand and stays untouched.
      {"empty result", F({}), F({}), 4, false},
      {"empty result, zero operand", F({}), F({0}), 4, false},
      {"empty operand", F({7, 7}), F({}), 5, true},
      {"zero operand", F({7, 7, 7}), F({0, 0}), 6, true},
      {"zero operand, short result", F({7}), F({0, 0}), 6, true},
      {"one limb into one limb", F({7}), F({1}), 7, true},
      {"three limbs into five", F({7, 7, 7, 7, 7}), F({1, 1, 1, 0}), 7, true},
  };
  for (const Case& c : cases) {
    Field result = c.result, operand = c.operand;
    uint32_t status = 99;
    ZelSquareClassic(&status, result.data(), operand.data());
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(operand, c.operand) << c.name;
    for (uint32_t i = 1; i <= result[0]; ++i)
      EXPECT_EQ(result[i], c.resultCleared ? 0u : c.result[i]) << c.name;
  }
  EXPECT_EQ(g_polls, 0u);
}

// A 100-limb operand holding 3 limbs needs only 6 result limbs; a longer result has zeros above 2s.
// During the run the operand's length word reads 3.
TEST_P(SquareClassic, SignificantLengthDecidesTheResultSize) {
  Field operand = MakeField(100);
  g_watched = operand.data();
  operand[1] = 0xFFFFFFFFu;
  operand[2] = 0x12345678u;
  operand[3] = 0x9ABCDEF0u;
  Mpz v(operand.data()), want;
  mpz_mul(want.v, v.v, v.v);
  for (uint32_t lr : {6u, 7u, 40u}) {
    Field result = MakeField(lr, 2);
    for (uint32_t i = 1; i <= lr; ++i) result[i] = 0xAAAAAAAAu;
    uint32_t status = 99;
    g_polls = 0;
    ZelSquareClassic(&status, result.data(), operand.data());
    EXPECT_EQ(status, SquareDone);
    EXPECT_EQ(operand[0], 100u);
    EXPECT_EQ(g_polls, 3u);  // one poll per row
    EXPECT_EQ(g_watchedLength, 3u);
    Mpz got(result.data());
    EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << lr;
    EXPECT_TRUE(supporttest::CanariesIntact(result));
  }
}

// Squares one operand of s significant limbs (extra leading zero limbs) into a result of exactly 2s
// limbs plus slack, followed by canaries.
void CheckSquare(uint32_t s, Pattern p, uint32_t leadingZeros, uint32_t slack, std::mt19937_64& rng) {
  Field operand = MakeField(s + leadingZeros, 1);
  supporttest::Fill(operand.data(), s, p, rng);
  Field result = MakeField(2 * s + slack, 3);
  for (uint32_t i = 1; i <= 2 * s + slack; ++i) result[i] = 0x55555555u;
  uint32_t status = 99;
  g_polls = 0;
  ZelSquareClassic(&status, result.data(), operand.data());
  ASSERT_EQ(status, SquareDone) << s;
  Mpz v(operand.data()), want, got(result.data());
  mpz_mul(want.v, v.v, v.v);
  ASSERT_EQ(mpz_cmp(got.v, want.v), 0) << "s " << s << " " << supporttest::PatternName(p);
  ASSERT_TRUE(supporttest::CanariesIntact(result)) << s;
  ASSERT_TRUE(supporttest::CanariesIntact(operand)) << s;
  ASSERT_EQ(operand[0], s + leadingZeros);
  ASSERT_EQ(g_polls, s);
}

TEST_P(SquareClassic, AgreesWithGmpAcrossSizes) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  const Pattern patterns[] = {Pattern::Random, Pattern::AllOnes, Pattern::SingleBit, Pattern::Runs,
                              Pattern::TopBitOnly};
  for (uint32_t s = 1; s <= 80; ++s)
    for (Pattern p : patterns)
      CheckSquare(s, p, static_cast<uint32_t>(rng() % 3), static_cast<uint32_t>(rng() % 3), rng);
  for (uint32_t s = 81; s <= 4200; s += s < 600 ? 37 : (s < 2000 ? 311 : 1009)) {
    CheckSquare(s, Pattern::Random, 0, 0, rng);
    CheckSquare(s + 1, Pattern::AllOnes, 1, 0, rng);
    CheckSquare(s + 2, Pattern::Runs, 0, 1, rng);
  }
}

// The partial sum of the first `rows` rows of the schoolbook square.
void PartialRows(mpz_t out, const Field& operand, uint32_t s, uint32_t rows) {
  mpz_set_ui(out, 0);
  Mpz upper, term;
  for (uint32_t i = 0; i < rows; ++i) {
    // row i adds a_i 2^(32 i) * (a_i 2^(32 i) + 2 sum_{j>i} a_j 2^(32 j))
    mpz_set_ui(upper.v, 0);
    for (uint32_t j = s; j-- > i + 1;) {
      mpz_mul_2exp(upper.v, upper.v, 32);
      mpz_add_ui(upper.v, upper.v, operand[1 + j]);
    }
    mpz_mul_2exp(upper.v, upper.v, 32 * (i + 1) + 1);
    mpz_set_ui(term.v, operand[1 + i]);
    mpz_mul_2exp(term.v, term.v, 32 * i);
    mpz_add(upper.v, upper.v, term.v);
    mpz_mul(term.v, upper.v, term.v);
    mpz_add(out, out, term.v);
  }
}

TEST_P(SquareClassic, CancellationLeavesTheRowsDoneAndRestoresTheLength) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  struct Case {
    uint32_t s, requestAt, value;
  };
  // Requests at odd and even polls (the two polls of one 64-bit row), on odd and even sizes.
  const Case cases[] = {{9, 1, 10},  {9, 2, 9},   {9, 5, 1},   {9, 8, 10}, {9, 9, 10},
                        {12, 3, 10}, {12, 4, 10}, {12, 12, 9}, {1, 1, 10}, {37, 20, 10}};
  for (const Case& c : cases) {
    Field operand = MakeField(c.s + 2);
    supporttest::Fill(operand.data(), c.s, Pattern::AllOnes, rng);
    if (c.s > 3) supporttest::Fill(operand.data(), c.s, Pattern::Random, rng);
    Field result = MakeField(2 * c.s, 2);
    g_polls = 0;
    g_requestAt = c.requestAt;
    g_requestValue = c.value;
    RunStatus = RunGoOn;
    uint32_t status = 99;
    ZelSquareClassic(&status, result.data(), operand.data());
    EXPECT_EQ(status, c.value) << "s " << c.s << " poll " << c.requestAt;
    EXPECT_EQ(operand[0], c.s + 2);
    EXPECT_EQ(g_polls, c.requestAt);
    Mpz want, got(result.data());
    PartialRows(want.v, operand, c.s, c.requestAt - 1);
    EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << "s " << c.s << " poll " << c.requestAt;
    EXPECT_TRUE(supporttest::CanariesIntact(result));
  }
  // A request already standing before the run stops it at the first poll.
  g_requestAt = 0;
  RunStatus = RunCancel;
  Field operand = F({3, 4}), result = MakeField(4);
  uint32_t status = 99;
  ZelSquareClassic(&status, result.data(), operand.data());
  EXPECT_EQ(status, RunCancel);
  EXPECT_EQ(result, MakeField(4));
}

}  // namespace
