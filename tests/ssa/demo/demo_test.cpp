// The two SSA demonstrations, read back from the log: the parameter lines, the dumps under their
// labels, SquareSSA = SquareClassic (action 6) and equal reduced squares (action 7), both checked
// against GMP; one demonstration at a time; a cancel during a classic squaring.
#include "ssa/demo/demo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/page_block.h"
#include "base/process_state.h"
#include "support/gmp_oracle.h"
#include "support/log_lines.h"
#include "zel/zel.h"

namespace {

using Lines = std::vector<std::string>;

// Sets the bit just above the input and subtracts one, which leaves `bits` ones. The number needs
// room for bits + 1 bits for a moment: with 928 bits, which fill 29 words exactly, bit 928 falls
// in a further word.
void AllOnesInput(uint32_t* input, uint32_t bits) {  // 2^bits - 1
  ZelSetSmall(input, 0);
  ZelSetBit(input, bits);
  ZelDecrement(input);
}

// The dump under `label` as a GMP number; fails the test when it is missing.
void DumpValue(const Lines& lines, const char* label, mpz_t out) {
  // A failed ASSERT returns from this function only. The caller goes on with `out` not set from
  // the log, so its later comparisons may fail as well.
  const std::string digits = supporttest::DumpDigits(lines, label);
  ASSERT_FALSE(digits.empty()) << "no dump \"" << label << "\"";
  ASSERT_EQ(mpz_set_str(out, digits.c_str(), 10), 0);
}

// The message texts and values of the parameter block (after the second separator).
std::vector<std::pair<std::string, std::string>> ParameterLines(const Lines& lines) {
  std::vector<std::pair<std::string, std::string>> params;
  for (size_t i = 4; i < lines.size() && i < 10; ++i)
    params.emplace_back(supporttest::MessageText(lines[i]), supporttest::ValueField(lines[i]));
  return params;
}

// Only the input size and the bits per element differ between the demonstrations. The fixed values
// fit together: D = 2^5 = 32, and with modulus 2^64 + 1 the root 2^4 has order 32, since (2^4)^16
// = 2^64 = -1.
std::vector<std::pair<std::string, std::string>> ExpectedParameters(uint32_t bits, uint32_t content) {
  return {{"Input (# bits)", std::to_string(bits)},
          {"k =", "5"},
          {"D (number of elements in container) =", "32"},
          {"Element size (# bits) =", "64"},
          {"root of unity in exponent for 2 (g) =", "4"},
          {"Start-content (# bits) per element =", std::to_string(content)}};
}

// The log as a list of its lines with each dump reduced to its label and its continuation lines
// left out: the order of the header, the parameter block, the dumps and their separators.
std::vector<std::string> Outline(const Lines& lines) {
  // The expected outlines use these same spellings. A line that matches none of them is
  // represented by its token instead.
  static const char* const labels[] = {"modulus =",
                                       "modulusN =",
                                       "ContZel =",
                                       "input =",
                                       "SquareClassic =",
                                       "SquareSSA =",
                                       "SquareSSA_mod_modulusN =",
                                       "SquareClassic_mod_modulusN ="};
  std::vector<std::string> outline;
  for (const std::string& line : lines) {
    if (line.compare(0, 4, "    ") == 0) continue;  // a dump's continuation line
    std::string token = supporttest::Token(line);
    for (const char* label : labels) {
      const std::string name = std::string(label) + " ";
      // A label starts at column 9, after the line's prefix. Lines reaching this point must have
      // at least nine characters, because compare throws when the start lies past the end of the
      // string.
      if (line.compare(9, name.size(), name) == 0) token = label;
    }
    outline.push_back(token);
  }
  return outline;
}

std::vector<std::string> ExpectedOutline(const char* action, const char* title,
                                         std::vector<const char*> dumps) {
  std::vector<std::string> outline = {"-", action, title, "-"};
  // Only the texts are used here, so the zeros passed for the values do not matter. The values are
  // checked through ParameterLines.
  for (const auto& [text, value] : ExpectedParameters(0, 0)) outline.push_back(text);
  outline.push_back("-");
  for (const char* dump : dumps) {
    outline.push_back(dump);
    outline.push_back("-");
  }
  return outline;
}

uint32_t g_polls = 0;
// 0 means no cancel: the count is raised before it is compared, so the first poll is already
// number 1.
uint32_t g_cancelAtPoll = 0;
uint32_t g_nestedLines = 0;

// Writes the status at one poll only, so the cancel has to last without being requested again.
void CancelAtPoll(uint32_t*, uint32_t* runStatus) {
  if (++g_polls == g_cancelAtPoll) *runStatus = RunCancel;
}

// A second demonstration requested while one runs (as a menu command dispatched by a poll).
void StartSecondDemonstration(uint32_t*, uint32_t*) {
  // Only the first poll starts the nested actions. Were one of them wrongly accepted, its own
  // polls would come back here and must not start more.
  if (++g_polls != 1) return;
  // The mark separates what the refused actions write from the lines of the running demonstration.
  const uint32_t mark = supporttest::LogMark();
  Action7();
  Action6();
  g_nestedLines = static_cast<uint32_t>(supporttest::LogLinesSince(mark).size());
}

class Demonstrations : public ::testing::Test {
 protected:
  // The run status and the poll counters are globals, so a cancel in an earlier test would
  // otherwise carry over. The count of page blocks is taken as a baseline, so that TearDown
  // reports only blocks this test left behind.
  void SetUp() override {
    supporttest::StartMemoryLog();
    RunStatus = RunGoOn;
    g_polls = 0;
    g_cancelAtPoll = 0;
    blocksBefore_ = PageBlocksOutstanding();
  }
  // Removes the input source and the poll, which would otherwise stay in force for the next test,
  // and checks that the demonstration ended and gave back its memory, also after a cancel.
  void TearDown() override {
    SetDemoInputSource(nullptr);
    SetCancellationPoll(nullptr);
    RunStatus = RunGoOn;
    EXPECT_FALSE(DemonstrationRunning());
    EXPECT_EQ(PageBlocksOutstanding(), blocksBefore_) << "a page block was not released";
  }
  // Returns only the lines this action wrote, so one test can run several demonstrations and check
  // each log by itself.
  static Lines Run(void (*action)()) {
    const uint32_t mark = supporttest::LogMark();
    action();
    return supporttest::LogLinesSince(mark);
  }
  size_t blocksBefore_ = 0;
};

void CheckAction6(const Lines& lines) {
  // Must be an ASSERT: the next statement forms an iterator four lines in, which a shorter log
  // does not have.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(supporttest::Tokens(Lines(lines.begin(), lines.begin() + 4)),
            (std::vector<std::string>{"-", "Action 6:", "Test SSA C++ acyclic convolution", "-"}));
  // 432 bits at 27 per element fill 16 of the 32 elements. The square then has at most 31
  // coefficients, so nothing wraps around in the cyclic transform.
  EXPECT_EQ(ParameterLines(lines), ExpectedParameters(432, 27));
  EXPECT_EQ(Outline(lines),
            ExpectedOutline("Action 6:", "Test SSA C++ acyclic convolution",
                            {"modulus =", "ContZel =", "input =", "SquareClassic =", "SquareSSA ="}));
  supporttest::Mpz modulus, contZel, input, classic, ssa, expected;
  DumpValue(lines, "modulus = %", modulus.v);
  DumpValue(lines, "ContZel = %", contZel.v);
  DumpValue(lines, "input = %", input.v);
  DumpValue(lines, "SquareClassic = %", classic.v);
  DumpValue(lines, "SquareSSA = %", ssa.v);
  // The inputs are random, so a failure from here on has to print the one that caused it.
  SCOPED_TRACE("input " + input.Hex());
  mpz_ui_pow_ui(expected.v, 2, 64);
  mpz_add_ui(expected.v, expected.v, 1);
  EXPECT_EQ(mpz_cmp(modulus.v, expected.v), 0);
  EXPECT_EQ(mpz_cmp_ui(contZel.v, 1u << 27), 0);
  // Exactly 432 bits: the input's top bit must be set, also when it is random.
  EXPECT_EQ(mpz_sizeinbase(input.v, 2), 432u);
  mpz_mul(expected.v, input.v, input.v);
  EXPECT_EQ(mpz_cmp(classic.v, expected.v), 0);
  // The classic square has just been checked against GMP, so this equality proves the SSA result
  // too.
  EXPECT_EQ(mpz_cmp(ssa.v, classic.v), 0) << "SquareSSA differs from SquareClassic";
  EXPECT_EQ(supporttest::Token(lines.back()), "-");
}

void CheckAction7(const Lines& lines) {
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(supporttest::Tokens(Lines(lines.begin(), lines.begin() + 4)),
            (std::vector<std::string>{"-", "Action 7:", "Test SSA C++ negacyclic convolution", "-"}));
  // 928 bits at 29 per element fill all 32 elements, so the product wraps around. Going past
  // element 31 means a factor of 2^928, which is -1 modulo 2^928 + 1, and that is the sign change
  // of the negacyclic convolution.
  EXPECT_EQ(ParameterLines(lines), ExpectedParameters(928, 29));
  EXPECT_EQ(Outline(lines),
            ExpectedOutline("Action 7:", "Test SSA C++ negacyclic convolution",
                            {"modulus =", "modulusN =", "ContZel =", "input =", "SquareClassic =",
                             "SquareSSA =", "SquareSSA_mod_modulusN =", "SquareClassic_mod_modulusN ="}));
  supporttest::Mpz modulus, modulusN, contZel, input, classic, ssa, ssaMod, classicMod, expected;
  DumpValue(lines, "modulus = %", modulus.v);
  DumpValue(lines, "modulusN = %", modulusN.v);
  DumpValue(lines, "ContZel = %", contZel.v);
  DumpValue(lines, "input = %", input.v);
  DumpValue(lines, "SquareClassic = %", classic.v);
  DumpValue(lines, "SquareSSA = %", ssa.v);
  DumpValue(lines, "SquareSSA_mod_modulusN = %", ssaMod.v);
  DumpValue(lines, "SquareClassic_mod_modulusN = %", classicMod.v);
  SCOPED_TRACE("input " + input.Hex());
  mpz_ui_pow_ui(expected.v, 2, 64);
  mpz_add_ui(expected.v, expected.v, 1);
  EXPECT_EQ(mpz_cmp(modulus.v, expected.v), 0);
  EXPECT_EQ(mpz_cmp_ui(contZel.v, 1u << 29), 0);
  mpz_ui_pow_ui(expected.v, 2, 928);
  mpz_add_ui(expected.v, expected.v, 1);
  EXPECT_EQ(mpz_cmp(modulusN.v, expected.v), 0);
  EXPECT_EQ(mpz_sizeinbase(input.v, 2), 928u);
  mpz_mul(expected.v, input.v, input.v);
  EXPECT_EQ(mpz_cmp(classic.v, expected.v), 0);
  mpz_mod(expected.v, expected.v, modulusN.v);
  EXPECT_EQ(mpz_cmp(classicMod.v, expected.v), 0);
  EXPECT_EQ(mpz_cmp(ssaMod.v, classicMod.v), 0) << "the reduced squares differ";
  mpz_mod(ssa.v, ssa.v, modulusN.v);  // the unreduced, biased sum is the same residue
  // Unlike in action 6, the dumped SquareSSA need not be the square itself, so it is compared only
  // after reduction.
  EXPECT_EQ(mpz_cmp(ssa.v, ssaMod.v), 0);
  EXPECT_EQ(supporttest::Token(lines.back()), "-");
}

TEST_F(Demonstrations, Action6SquareSsaEqualsSquareClassic) {
  for (int run = 0; run < 3; ++run) CheckAction6(Run(Action6));  // fresh random inputs each run
  SetDemoInputSource(AllOnesInput);
  // All ones gives the largest coefficients: the middle one adds 16 products of (2^27 - 1)^2,
  // which stays below 2^58 and so below the modulus 2^64 + 1.
  CheckAction6(Run(Action6));
}

TEST_F(Demonstrations, Action7ReducedSquaresAreEqual) {
  for (int run = 0; run < 3; ++run) CheckAction7(Run(Action7));
  SetDemoInputSource(AllOnesInput);  // 2^928 - 1 has negative coefficients
  // With a = 2^29 - 1 in each element, coefficient 0 has one positive product and 31 that wrapped
  // around with a minus sign: a^2 - 31a^2 = -30a^2.
  CheckAction7(Run(Action7));
}

TEST_F(Demonstrations, ASecondDemonstrationIsRefusedWhileOneRuns) {
  SetCancellationPoll(StartSecondDemonstration);
  const Lines lines = Run(Action6);
  EXPECT_EQ(g_nestedLines, 0u) << "the refused demonstration wrote lines";
  // The outer demonstration must also be undisturbed: its log has to be complete and its squares
  // right.
  CheckAction6(lines);
  SetCancellationPoll(nullptr);
  CheckAction7(Run(Action7));  // and afterwards the next one runs
}

TEST_F(Demonstrations, CancelDuringAClassicSquaringEndsTheDemonstration) {
  // Poll 1 is the first row of the input's squaring; 432 bits make 14 rows, so poll 20 falls in
  // the pointwise squares.
  struct Case {
    void (*action)();
    uint32_t poll;
    const char* lastDump;
    const char* missingDump;
  };
  // 928 bits make 29 rows of 32 bits, so in action 7 poll 40 also falls after the input's classic
  // squaring, which is why that dump is there and the SSA one is not.
  const Case cases[] = {{Action6, 1, "input = %", "SquareClassic = %"},
                        {Action6, 20, "SquareClassic = %", "SquareSSA = %"},
                        {Action7, 1, "input = %", "SquareClassic = %"},
                        {Action7, 40, "SquareClassic = %", "SquareSSA = %"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.missingDump) + " at poll " + std::to_string(c.poll));
    // Polls are counted from the start of each case, and the status is set back because the cancel
    // of the previous case is still in it.
    g_polls = 0;
    g_cancelAtPoll = c.poll;
    RunStatus = RunGoOn;
    SetCancellationPoll(CancelAtPoll);
    const Lines lines = Run(c.action);
    EXPECT_FALSE(supporttest::DumpDigits(lines, c.lastDump).empty());
    EXPECT_TRUE(supporttest::DumpDigits(lines, c.missingDump).empty());
    // The dump's own separator, then the closing separator.
    ASSERT_GE(lines.size(), 2u);
    // A run that reaches its end closes with a single separator after its last dump, so two in a
    // row are the trace of a cancel.
    EXPECT_EQ(supporttest::Token(lines[lines.size() - 1]), "-");
    EXPECT_EQ(supporttest::Token(lines[lines.size() - 2]), "-");
    EXPECT_FALSE(DemonstrationRunning());
  }
  SetCancellationPoll(nullptr);
  RunStatus = RunGoOn;
  // A cancelled demonstration must leave nothing behind that stops or spoils the next one.
  CheckAction6(Run(Action6));
}

}  // namespace
