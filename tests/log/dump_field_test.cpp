// Field dumps against GMP's decimal conversion, and their layout over log lines.
#include <cstring>
#include <random>

#include "base/page_block.h"
#include "log_fixture.h"
#include "support/gmp_oracle.h"

namespace logtest {
namespace {

using supporttest::MakeField;
using supporttest::Mpz;

// The fixed clock's time as it stands in columns 0-7 of a label line. Lines that only carry on a
// number have no stamp.
const std::string T = "09:05:07";

// GMP's decimal digits of the field, grouped by three with `separator`.
std::string Grouped(const uint32_t* field, char separator) {
  // With a null buffer GMP allocates the string itself, by default with malloc, which is why it is
  // released with free below.
  Mpz v(field);
  char* raw = mpz_get_str(nullptr, 10, v.v);
  std::string digits(raw);
  std::free(raw);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before a digit when the count of digits still to come, this one included,
    // is a multiple of three. For 1000 that holds at i = 1, giving "1,000"; the test on i keeps
    // 100 from starting with a separator.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

// The number as the dump's lines show it: the digits at the end of the first line that holds
// any, then columns 4-75 of each continuation line. Checks the layout rules on the way.
std::string NumberFromLines(const std::vector<std::string>& lines, size_t labelLine, int labelChars) {
  // Continuation lines must be full, 72 characters each, so the first piece takes the remainder:
  // 133 characters split into 61 and 72. A short continuation line would bring spaces into the
  // result and fail the caller's comparison.
  std::string number;
  for (size_t i = labelLine; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    EXPECT_EQ(line.substr(76), "    ");
    // The second line counts as the number's first line only while nothing has been collected,
    // which is the case of a label standing alone.
    if (i == labelLine || (i == labelLine + 1 && number.empty())) {
      // Searches back from column 75, where the number ends. When the label is alone, column 75 is
      // itself a space, so start becomes 76 and the piece taken is empty.
      const size_t start = line.find_last_of(' ', 75) + 1;
      if (i == labelLine) {
        // The label starts in column 9 and at least three spaces must follow it. With an
        // 11-character label the number may start in column 23 at the earliest.
        EXPECT_GE(start, static_cast<size_t>(9 + labelChars + 3));
      } else {
        EXPECT_EQ(line.substr(0, start), std::string(start, ' '));
      }
      number += line.substr(start, 76 - start);
    } else {
      EXPECT_EQ(line.substr(0, 4), "    ") << "continuation line " << i;
      EXPECT_NE(line[4], ' ');
      number += line.substr(4, 72);
    }
  }
  return number;
}

class DumpTest : public LogTest {
 protected:
  // The base set-up has to come first, since it resets the log that StartMemoryLog then switches
  // on. Starting the log stores a line of its own, so dumps do not begin at slot 0.
  void SetUp() override {
    LogTest::SetUp();
    StartMemoryLog();
  }
  // Dumps the field and returns the lines it stored.
  std::vector<std::string> Dump(const char* label, uint32_t* field) {
    // Remembers where the new lines begin. This relies on the ring not having wrapped, because
    // Lines reads the slots in plain order from 0.
    const uint32_t first = MemoryLogLineCount();
    const size_t blocks = PageBlocksOutstanding();
    DumpField(label, field);
    EXPECT_EQ(PageBlocksOutstanding(), blocks) << "page blocks not released";
    const std::vector<std::string> all = Lines();
    return std::vector<std::string>(all.begin() + first, all.end());
  }
};

// Writes the two globals directly; they must change together, as the separator is not derived from
// the language at the time of a dump.
void SetSeparator(uint32_t language) {
  CurrentLanguage = language;
  GroupSeparator = language == LanguageEnglish ? ',' : '.';
}

TEST_F(DumpTest, SmallValuesEndInColumn75) {
  // Element 0 is the number of limbs and the limbs follow, lowest first: {2, 0, 1} is 2^32, or
  // 4,294,967,296. A field with no limbs shows as 0.
  struct {
    std::vector<uint32_t> field;
    uint32_t language;
    const char* shown;
  } cases[] = {
      {{0}, LanguageEnglish, "0"},
      {{5, 0, 0, 0, 0, 0}, LanguageEnglish, "0"},
      {{1, 7}, LanguageEnglish, "7"},
      {{1, 1000}, LanguageEnglish, "1,000"},
      {{1, 1000}, LanguageDutch, "1.000"},
      {{1, 1000}, LanguageGerman, "1.000"},
      {{4, 1000, 0, 0, 0}, LanguageEnglish, "1,000"},  // leading zero limbs change nothing
      {{1, 999}, LanguageEnglish, "999"},
      {{1, 100}, LanguageEnglish, "100"},
      {{1, 10}, LanguageEnglish, "10"},
      {{1, 100000}, LanguageEnglish, "100,000"},
      {{1, 10000}, LanguageEnglish, "10,000"},
      {{2, 0, 1}, LanguageEnglish, "4,294,967,296"},
  };
  for (auto& c : cases) {
    SetSeparator(c.language);
    const std::vector<std::string> lines = Dump("x = %", c.field.data());
    ASSERT_EQ(lines.size(), 1u) << c.shown;
    // The last character belongs in column 75, so the start is 76 minus the length: "1,000" starts
    // in column 71.
    EXPECT_EQ(lines[0], Line({{0, T}, {9, "x ="}, {76 - static_cast<int>(std::strlen(c.shown)), c.shown}}));
  }
}

TEST_F(DumpTest, HundredDigitsUnderAShortLabel) {
  // 10^99 + 12345: 100 digits, 133 characters, r = 61 beside a 3-character label.
  Mpz v;
  // The value needs 329 bits, hence 11 limbs. Its 33 separators bring it to 133 characters; one
  // full line of 72 leaves 61, which is exactly the room beside a label of three (64 - 3).
  mpz_ui_pow_ui(v.v, 10, 99);
  mpz_add_ui(v.v, v.v, 12345);
  std::vector<uint32_t> field = MakeField(11);
  supporttest::FromMpz(field.data(), v.v);
  const std::string number = Grouped(field.data(), ',');
  ASSERT_EQ(number.size(), 133u);
  const std::vector<std::string> lines = Dump("abc%", field.data());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], Line({{0, T}, {9, "abc"}, {15, number.substr(0, 61)}}));
  EXPECT_EQ(lines[1], Line({{4, number.substr(61)}}));
  // The cut is made by character count and not by group, so a line may open with a separator.
  EXPECT_EQ(lines[1].substr(4, 1), ",");
}

TEST_F(DumpTest, ThirtyDigitsUnderALongLabelGetALineOfTheirOwn) {
  Mpz v;
  // 7 * 10^29 has 30 digits and 9 separators, 39 characters, so on a line of its own it starts in
  // column 76 - 39 = 37.
  mpz_ui_pow_ui(v.v, 10, 29);
  mpz_mul_ui(v.v, v.v, 7);
  std::vector<uint32_t> field = MakeField(4);
  supporttest::FromMpz(field.data(), v.v);
  const std::string number = Grouped(field.data(), ',');
  ASSERT_EQ(number.size(), 39u);
  // A label of 30 characters: 39 > 64 - 30.
  const std::vector<std::string> lines = Dump("SquareClassic_mod_modulusN_x = %", field.data());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], Line({{0, T}, {9, "SquareClassic_mod_modulusN_x ="}}));
  EXPECT_EQ(lines[1], Line({{37, number}}));
}

TEST_F(DumpTest, NumberBesideTheLabelOnlyWhenItLeavesThreeSpaces) {
  // 27 digits are 35 characters: they fit beside a label of 29 characters (35 <= 64 - 29), not
  // beside one of 30.
  Mpz v;
  mpz_ui_pow_ui(v.v, 10, 26);
  std::vector<uint32_t> field = MakeField(3);
  supporttest::FromMpz(field.data(), v.v);
  const std::string number = Grouped(field.data(), ',');
  ASSERT_EQ(number.size(), 35u);
  std::vector<std::string> lines = Dump("Number_of_cycles_per_second = %", field.data());
  // The label ends in column 37 and the number starts in column 41, leaving exactly three spaces.
  // One more label character would leave two, so the second dump moves the number down, still
  // ending in column 75.
  EXPECT_EQ(lines,
            (std::vector<std::string>{Line({{0, T}, {9, "Number_of_cycles_per_second ="}, {41, number}})}));
  lines = Dump("Number_of_cycles_per_second_ = %", field.data());
  EXPECT_EQ(lines, (std::vector<std::string>{Line({{0, T}, {9, "Number_of_cycles_per_second_ ="}}),
                                             Line({{41, number}})}));
}

// The dump stores its label in English record 1 even while Dutch is current. The second label is
// shorter on purpose: without clearing the whole text, the tail of the first would remain after
// "input =".
TEST_F(DumpTest, LabelStaysInEnglishRecordOneAndIsReplacedWhole) {
  uint32_t field[2] = {1, 5};
  CurrentLanguage = LanguageDutch;
  Dump("SquareClassic_mod_modulusN = %", field);
  Dump("input = %", field);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CatalogueRecord(LanguageEnglish, 1)) + 1, 38),
            "input =" + std::string(31, ' '));
  EXPECT_EQ(CatalogueRecord(LanguageDutch, 1)[1], ' ');
}

// The sizes lie around the lengths where the conversion changes. Ten limbs of ones are 2^320 - 1,
// about 2.1 * 10^96 and so 97 digits; twelve give 116 digits.
TEST_F(DumpTest, MatchesGmpAcrossTheChunkBoundaries) {
  struct {
    const char* name;
    uint32_t limbs;
    supporttest::Pattern pattern;
  } cases[] = {
      {"10 limbs all ones", 10, supporttest::Pattern::AllOnes},
      {"12 limbs all ones", 12, supporttest::Pattern::AllOnes},
      {"13 limbs top bit", 13, supporttest::Pattern::TopBitOnly},
      {"13 limbs all ones", 13, supporttest::Pattern::AllOnes},
      {"16 limbs runs", 16, supporttest::Pattern::Runs},
      {"26 limbs random", 26, supporttest::Pattern::Random},
      {"40 limbs all ones", 40, supporttest::Pattern::AllOnes},
      {"333 limbs random", 333, supporttest::Pattern::Random},
  };
  const uint64_t seed = supporttest::TestSeed();
  // The seed is printed with a failure, so that the same random fields can be made again.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (const auto& c : cases) {
    for (uint32_t language : {LanguageEnglish, LanguageGerman}) {
      SCOPED_TRACE(c.name);
      SetSeparator(language);
      std::vector<uint32_t> field = MakeField(c.limbs + 2);  // two leading zero limbs
      supporttest::Fill(field.data(), c.limbs, c.pattern, rng);
      const std::vector<std::string> lines = Dump("SquareSSA = %", field.data());
      // 11 is the length of "SquareSSA =", without the space and percent sign that end the label
      // argument.
      EXPECT_EQ(NumberFromLines(lines, 0, 11), Grouped(field.data(), GroupSeparator));
    }
  }
}

TEST_F(DumpTest, PowersOfTenAtTheChunkSize) {
  // 10^96 - 1 (96 digits, 10 limbs) goes by groups of 1,000 alone; 10^96 and 10^192 + 1 hold
  // chunks printed with their leading zeros.
  for (unsigned power : {96u, 97u, 115u, 116u, 192u}) {
    // One below and one above each power gives a run of nines and a run of zeros ending in 1, the
    // values where a lost carry or dropped leading zeros in a chunk would show. 10^115 still fits
    // in 12 limbs, while 10^116 needs 13.
    for (int delta : {-1, 0, 1}) {
      Mpz v;
      mpz_ui_pow_ui(v.v, 10, power);
      if (delta < 0) mpz_sub_ui(v.v, v.v, 1);
      if (delta > 0) mpz_add_ui(v.v, v.v, 1);
      // 25 limbs are more than the largest value needs (10^192 + 1 takes 20), so these fields have
      // leading zero limbs too.
      std::vector<uint32_t> field = MakeField(25);
      supporttest::FromMpz(field.data(), v.v);
      SCOPED_TRACE("10^" + std::to_string(power) + " + " + std::to_string(delta));
      EXPECT_EQ(NumberFromLines(Dump("modulus = %", field.data()), 0, 9), Grouped(field.data(), ','));
    }
  }
}

TEST_F(DumpTest, RandomValuesUpTo100000Digits) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  std::vector<uint32_t> sizes = {1, 2, 3, 11, 12, 14, 25, 100, 1000, 10381};  // 10,381 limbs: 100,000 digits
  for (int i = 0; i < 6; ++i) sizes.push_back(1 + static_cast<uint32_t>(rng() % 3000));
  for (uint32_t limbs : sizes) {
    SCOPED_TRACE("limbs " + std::to_string(limbs));
    const uint32_t language = rng() % 2 ? LanguageEnglish : LanguageDutch;
    SetSeparator(language);
    std::vector<uint32_t> field = MakeField(limbs);
    supporttest::Fill(field.data(), limbs, supporttest::Pattern::Random, rng);
    // DumpField gets a pointer it could write through; the copy proves that the conversion leaves
    // the caller's number as it was.
    std::vector<uint32_t> before = field;
    const std::vector<std::string> lines = Dump("SquareClassic = %", field.data());
    EXPECT_EQ(field, before) << "the field changed";
    EXPECT_EQ(NumberFromLines(lines, 0, 15), Grouped(field.data(), GroupSeparator));
  }
}

int g_repaints = 0;
void CountRepaint() {
  ++g_repaints;
}
// True means that the request is refused, whatever its size.
bool RefuseEverything(size_t) {
  return true;
}

TEST_F(DumpTest, RepaintsAfterEveryLineAndOnceMore) {
  uint32_t field[2] = {1, 5};
  g_repaints = 0;
  SetLogRepaintHook(CountRepaint);
  Dump("x = %", field);
  // The value fits on one line: one repaint for that line and one at the end of the dump.
  EXPECT_EQ(g_repaints, 2);
}

// Without storage for the conversion the label line still comes, saying so (in the current
// language) where the number would stand: no line lost in silence, nothing leaks.
TEST_F(DumpTest, WithoutStorageTheLabelLineSaysSoAndNothingLeaks) {
  uint32_t field[2] = {1, 5};
  struct {
    uint32_t language;
    const char* label;
    const char* note;
  } cases[] = {
      {LanguageEnglish, "Number_of_cycles_per_second =", "not shown: insufficient storage"},
      {LanguageDutch, "Aantal_cycles_per_seconde =", "niet getoond: onvoldoende geheugen"},
      {LanguageGerman, "Number_of_cycles_per_second =", "nicht gezeigt: zu wenig Speicher"},
  };
  // Installed after SetUp has started the memory log, so that the refusals meet the dump's own
  // requests and its line can still be stored.
  SetPageBlockRefusalHook(RefuseEverything);
  for (const auto& c : cases) {
    SetSeparator(c.language);
    const std::vector<std::string> lines = Dump((std::string(c.label) + " %").c_str(), field);
    EXPECT_EQ(lines, (std::vector<std::string>{Line(
                         {{0, T}, {9, c.label}, {76 - static_cast<int>(std::strlen(c.note)), c.note}})}));
  }
  // Beside a label that leaves it no room, the note takes a line of its own, as a number would.
  SetSeparator(LanguageEnglish);
  // The label has 35 characters, leaving 64 - 35 = 29 columns for a note of 31. The note therefore
  // moves to the next line, starting in column 76 - 31 = 45.
  const std::vector<std::string> lines = Dump("SquareClassic_mod_modulusN_xxxxxx = %", field);
  // The hook is global, so it is removed before the test ends; later tests would otherwise be
  // refused their storage.
  SetPageBlockRefusalHook(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{Line({{0, T}, {9, "SquareClassic_mod_modulusN_xxxxxx ="}}),
                                             Line({{45, "not shown: insufficient storage"}})}));
}

// The sizes follow 16 + 4 * floor(320 * limbs / 97): 4 limbs give 16 + 4 * 13 = 68. They must
// cover digits and separators; 97 limbs hold at most 935 digits, 1,246 characters when grouped,
// within 1,296. Beyond 3,355,000 limbs the size stops growing, because longer fields are cut to
// that limit.
TEST_F(DumpTest, DumpTextSize) {
  struct {
    uint32_t limbs, bytes;
  } cases[] = {{0, 16}, {1, 28}, {4, 68}, {97, 1296}, {3355000, 44272180}, {3355001, 44272180}};
  for (const auto& c : cases) EXPECT_EQ(DumpTextBytes(c.limbs), c.bytes) << c.limbs;
}

TEST_F(DumpTest, LongerThanTheLimitIsCutAfterMessage19) {
  // 3,355,001 limbs: the top limb is cut, so the value 2^(32 * 3,355,000) + 1,000 shows as 1,000.
  std::vector<uint32_t> field = MakeField(3355001);
  // Element 1 is the lowest limb and the only one besides the top limb that is set, so what
  // remains after the cut is easy to recognise.
  field[1] = 1000;
  field[3355001] = 1;
  std::vector<std::string> lines = Dump("input = %", field.data());
  // The report gives the length before the cut, right-aligned to end in column 75, and comes
  // before the number it concerns.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       Line({{0, T}, {9, "Zel fld truncated; too large to report"}, {63, "    3,355,001"}}),
                       Line({{0, T}, {9, "input ="}, {71, "1,000"}})}));
  // At exactly the limit nothing is cut and nothing is reported.
  field[0] = 3355000;
  // The 1 stored in element 3,355,001 now lies beyond the count, so it must neither show nor cause
  // a report.
  field[3355000] = 0;
  lines = Dump("input = %", field.data());
  EXPECT_EQ(lines, (std::vector<std::string>{Line({{0, T}, {9, "input ="}, {71, "1,000"}})}));
}

}  // namespace
}  // namespace logtest
