// The timed runners: one cycle line with the size grouped in the current separator, the slot of
// the message refilled in all three language blocks, and no line after a failed classic or SSA run.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "actions/actions.h"
#include "base/process_state.h"
#include "ssa/ssa.h"
#include "support/gmp_oracle.h"
#include "support/log_lines.h"

namespace {

struct RunnerCase {
  const char* name;
  void (*runner)();
  uint8_t message;
  const char* letter;
  bool logsFailure;
};

const RunnerCase kRunners[] = {
    {"classic", ClassicRunner, MsgClassicCycles, "C", false},
    {"Karatsuba", KaratsubaRunner, MsgKaratsubaCycles, "K", true},
    {"Toom-3", Toom3Runner, MsgToom3Cycles, "T", true},
    {"SSA", SsaRunner, MsgSsaCycles, "S", false},
};

std::string SlotText(uint32_t language, uint8_t message) {
  return std::string(reinterpret_cast<const char*>(CatalogueRecord(language, message)) + 1 + 5, 13);
}

class Runners : public ::testing::Test {
 protected:
  void SetUp() override {
    supporttest::StartMemoryLog();
    RunStatus = RunGoOn;
    CalcReturnCode = 0;
    SsaK = SsaSel = 0;
  }
  void TearDown() override {
    ResetLogForTesting();  // back to English and the catalogue's own texts
    InputField = ProductField = nullptr;
  }
  // An input of `limbs` random limbs (seeded) and a product field of twice its length.
  void MakeFields(uint32_t limbs, uint64_t seed) {
    input_ = supporttest::MakeField(limbs, 4);
    product_ = supporttest::MakeField(2 * limbs, 4);
    std::mt19937_64 rng(seed);
    supporttest::Fill(input_.data(), limbs, supporttest::Pattern::Random, rng);
    InputField = input_.data();
    ProductField = product_.data();
  }
  std::vector<uint32_t> input_, product_;
};

TEST_F(Runners, EachSquaresAndLogsOneCycleLineWithTheSize) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const RunnerCase& c : kRunners) {
    SCOPED_TRACE(c.name);
    MakeFields(300, seed);
    InputBits = 9600;
    const uint32_t mark = supporttest::LogMark();
    c.runner();
    EXPECT_EQ(CalcReturnCode, SquareDone);
    const auto lines = supporttest::LogLinesSince(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(supporttest::Token(lines[0]), std::string(c.letter) + "9600");
    EXPECT_EQ(lines[0].substr(9, 18), "Input        9,600");
    EXPECT_NE(supporttest::Digits(lines[0].substr(47, 29)), "");  // a cycle count is printed
    supporttest::Mpz in(input_.data()), out(product_.data()), sq;
    mpz_mul(sq.v, in.v, in.v);
    EXPECT_EQ(mpz_cmp(sq.v, out.v), 0);
    EXPECT_TRUE(supporttest::CanariesIntact(product_));
  }
}

TEST_F(Runners, ClassicAndSsaWriteNoLineAfterAFailureKaratsubaAndToomDo) {
  for (const RunnerCase& c : kRunners) {
    SCOPED_TRACE(c.name);
    input_ = supporttest::MakeField(4);  // value 0: every entry refuses it
    product_ = supporttest::MakeField(8);
    InputField = input_.data();
    ProductField = product_.data();
    InputBits = 128;
    const uint32_t mark = supporttest::LogMark();
    c.runner();
    EXPECT_NE(CalcReturnCode, SquareDone);
    EXPECT_EQ(supporttest::LogLinesSince(mark).size(), c.logsFailure ? 1u : 0u);
  }
}

TEST_F(Runners, SlotIsRefilledInAllLanguagesWithTheCurrentSeparator) {
  MakeFields(4, 1);
  InputBits = 1048576;
  CurrentLanguage = LanguageDutch;
  GroupSeparator = '.';
  uint32_t mark = supporttest::LogMark();
  ClassicRunner();
  auto lines = supporttest::LogLinesSince(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(9, 38), "Input    1.048.576 bits ClassicCycles:");
  for (uint32_t language : {LanguageEnglish, LanguageDutch, LanguageGerman})
    EXPECT_EQ(SlotText(language, MsgClassicCycles), "    1.048.576") << language;

  // Back in English the next line shows ","; a size of 0 is twelve blanks and the digit 0.
  CurrentLanguage = LanguageEnglish;
  GroupSeparator = ',';
  InputBits = 0;
  mark = supporttest::LogMark();
  SsaRunner();
  lines = supporttest::LogLinesSince(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(9, 38), "Input            0 bits     SSACycles:");
  for (uint32_t language : {LanguageEnglish, LanguageDutch, LanguageGerman})
    EXPECT_EQ(SlotText(language, MsgSsaCycles), "            0") << language;
  InputBits = 4294967295u;
  mark = supporttest::LogMark();
  Toom3Runner();
  lines = supporttest::LogLinesSince(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(9, 38), "Input4,294,967,295 bits    ToomCycles:");
}

// The SSA runner hands the routine 16 * SsaSel + SsaK. At 11,776 bits a forced k = 1 gives elements
// of 768 limbs, which reach the inner level: the automatic inner size runs, an inner k of 9 (512
// pieces do not divide 768 limbs) is refused with code 12 and no line. A forced k = 9 gives elements
// of 8 limbs, which never reach the inner level, so an inner k of 1 is ignored there.
TEST_F(Runners, SsaRunnerPassesSixteenSelPlusK) {
  struct Case {
    uint32_t k, sel, code;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {1, 9, SsaStatusKSelRejected}, {9, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("SsaK " + std::to_string(c.k) + ", SsaSel " + std::to_string(c.sel));
    input_ = supporttest::MakeField(368, 4);
    product_ = supporttest::MakeField(2 * 368, 4);
    std::mt19937_64 rng(1);
    supporttest::Fill(input_.data(), 368, supporttest::Pattern::AllOnes, rng);
    InputField = input_.data();
    ProductField = product_.data();
    InputBits = 11776;
    ASSERT_EQ(ChooseSsaParameters(11776, 1).ModDW, 768u);
    ASSERT_EQ(ChooseSsaParameters(11776, 9).ModDW, 8u);
    SsaK = c.k;
    SsaSel = c.sel;
    const uint32_t mark = supporttest::LogMark();
    SsaRunner();
    EXPECT_EQ(CalcReturnCode, c.code);
    EXPECT_EQ(supporttest::LogLinesSince(mark).size(), c.code == 0 ? 1u : 0u);
    if (c.code == 0) {
      supporttest::Mpz in(input_.data()), out(product_.data()), sq;
      mpz_mul(sq.v, in.v, in.v);
      EXPECT_EQ(mpz_cmp(sq.v, out.v), 0);
    }
  }
}

}  // namespace
