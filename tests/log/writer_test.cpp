// Line formats of the log writer, byte for byte, with the clock fixed at 09:05:07 on 15 April 2014.
#include <cstring>

#include "log_fixture.h"

namespace logtest {
namespace {

// One row of the format table: the language and the arguments for one LogWriter call, with the 80
// characters the line must hold. value and valueHigh are the low and high half of one 64-bit
// number, which the cycles rows use: low 3755744309 and high 2 make 2 * 2^32 + 3755744309 =
// 12,345,678,901.
struct LineCase {
  const char* name;
  uint32_t language;
  uint8_t message;
  uint32_t value;
  uint32_t valueHigh;
  std::string expected;
};

// T and Cycles must stay above the table: namespace objects of one source file are constructed in
// the order of their definitions, and the rows copy both strings.
const std::string T = "09:05:07";
const std::string Cycles = "Input  xxx.xxx.xxx bits ClassicCycles:";

// A number ends in column 75, so its text starts at 76 minus its length: "1,234" has 5 characters
// and starts at 71. A minus sign follows the digits in column 76 and does not shift them, which is
// why "5-" still starts at 75. In the rows for the low 8 bits the higher bits are dropped before
// the sign is taken: 0x1FF gives 0xFF, which is -1, and 0x17F gives 0x7F, which is 127.
const LineCase kLineCases[] = {
    {"zero", LanguageEnglish, 65, 0, 0, Line({{0, T}, {9, "k ="}, {75, "0"}})},
    {"one group", LanguageEnglish, 65, 1234, 0, Line({{0, T}, {9, "k ="}, {71, "1,234"}})},
    {"thousand separators only where digits lead", LanguageEnglish, 65, 1000000, 0,
     Line({{0, T}, {9, "k ="}, {67, "1,000,000"}})},
    {"widest English", LanguageEnglish, 65, 4294967295u, 0,
     Line({{0, T}, {9, "k ="}, {63, "4,294,967,295"}})},
    {"widest Dutch", LanguageDutch, 65, 4294967295u, 0, Line({{0, T}, {9, "k ="}, {63, "4.294.967.295"}})},
    {"signed 32-bit negative", LanguageEnglish, 10, static_cast<uint32_t>(-5), 0,
     Line({{0, T}, {9, "Negatief"}, {75, "5-"}})},
    {"signed 32-bit most negative", LanguageEnglish, 10, 0x80000000u, 0,
     Line({{0, T}, {9, "Negatief"}, {63, "2,147,483,648-"}})},
    {"signed 32-bit positive", LanguageEnglish, 10, 0x7FFFFFFFu, 0,
     Line({{0, T}, {9, "Negatief"}, {63, "2,147,483,647"}})},
    {"signed low 8 bits of 0x1FF", LanguageEnglish, 30, 0x1FF, 0,
     Line({{0, T}, {9, "Twiddle factor number"}, {75, "1-"}})},
    {"signed low 8 bits of 0x180", LanguageEnglish, 30, 0x180, 0,
     Line({{0, T}, {9, "Twiddle factor number"}, {73, "128-"}})},
    {"signed low 8 bits of 0x17F", LanguageEnglish, 30, 0x17F, 0,
     Line({{0, T}, {9, "Twiddle factor number"}, {73, "127"}})},
    // German record 2 has 0x0E: the low 8 bits win over 16 and 32 bits.
    {"8 bits before 16 and 32", LanguageGerman, 2, 0x1234, 0,
     Line({{0, T},
           {9,
            "Er\xF6"
            "ffnen von Eingabe-file gescheitert"},
           {74, "52"}})},
    {"no value flag ignores the value", LanguageEnglish, 12, 999, 0,
     Line({{0, T}, {9, "Storage logging enabeled"}})},
    {"cycles 0", LanguageEnglish, 26, 0, 0, Line({{0, T}, {9, Cycles}, {75, "0"}})},
    {"cycles 2^32", LanguageEnglish, 26, 0, 1, Line({{0, T}, {9, Cycles}, {63, "4,294,967,296"}})},
    {"cycles 12,345,678,901", LanguageEnglish, 26, 3755744309u, 2,
     Line({{0, T}, {9, Cycles}, {62, "12,345,678,901"}})},
    {"cycles 2^64 - 1 reach column 50", LanguageEnglish, 26, 0xFFFFFFFFu, 0xFFFFFFFFu,
     Line({{0, T}, {9, Cycles}, {50, "18,446,744,073,709,551,615"}})},
    {"cycles Dutch", LanguageDutch, 26, 3755744309u, 2, Line({{0, T}, {9, Cycles}, {62, "12.345.678.901"}})},
    {"date English", LanguageEnglish, 17, 0, 0, Line({{0, T}, {9, "Date"}, {38, "04/15/2014"}})},
    {"date Dutch", LanguageDutch, 17, 0, 0, Line({{0, T}, {9, "Datum:"}, {38, "15-04-2014"}})},
    {"date German", LanguageGerman, 17, 0, 0, Line({{0, T}, {9, "Datum:"}, {38, "15-04-2014"}})},
    {"dashed rule", LanguageEnglish, 31, 0, 0, Line({{0, T}, {9, std::string(67, '-')}})},
    {"blank text with a value", LanguageGerman, 56, 7, 0, Line({{0, T}, {75, "7"}})},
    {"blank text without a value", LanguageGerman, 62, 7, 0, Line({{0, T}})},
    {"unknown language reads English", 99, 12, 0, 0, Line({{0, T}, {9, "Storage logging enabeled"}})},
};

// Joins the log fixture to the table, so each row runs as a test of its own with a newly built
// fixture.
class LineFormat : public LogTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineFormat, IsByteExact) {
  const LineCase& c = GetParam();
  // The start itself logs a line into slot 0, so the line under test is in slot 1 and the count is
  // 2.
  StartMemoryLog();
  CurrentLanguage = c.language;
  // The separator is a global of its own beside the language, so the test sets both. Language 99
  // falls back to the English texts and gets the comma too.
  GroupSeparator = c.language == LanguageEnglish || c.language == 99 ? ',' : '.';
  LogWriter(c.message, c.value, c.valueHigh);
  ASSERT_EQ(MemoryLogLineCount(), 2u);
  EXPECT_EQ(Slot(1), c.expected);
  // Slot 1 starts at byte 82: 80 characters of text, then CR and LF, which the comparison above
  // does not cover.
  const uint8_t* slot = MemoryLogArea() + 82;
  EXPECT_EQ(slot[80], '\r');
  EXPECT_EQ(slot[81], '\n');
}

// GoogleTest takes only letters, digits and underscores in a parameter name, so the other
// characters become underscores: "cycles 2^32" turns into "cycles_2_32". Two rows whose names
// differ only in such characters would collide.
INSTANTIATE_TEST_SUITE_P(All, LineFormat, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// The extension message with its count in the text, in each language; ordinary messages and
// numbers past the extension are no count lines.
TEST_F(LogTest, CountLinesCarryTheirCountInTheText) {
  StartMemoryLog();
  LogWriterCount(MsgSsaThreads, 16);
  CurrentLanguage = LanguageDutch;
  LogWriterCount(MsgSsaThreads, 7);
  CurrentLanguage = LanguageGerman;
  LogWriterCount(MsgSsaThreads, 256);
  // This call and the next two must add no line; one that did would shift the slots checked below
  // and raise the count above 7.
  LogWriterCount(13, 5);
  LogWriterCount(MsgSsaThreads + ExtensionMessageCount, 5);
  LogWriter(MsgSsaThreads, 5);  // the ordinary writer keeps to the 96 messages
  // Counts of four digits and more are grouped as the log groups its numbers.
  GroupSeparator = '.';
  // German is still the current language here, so this line takes the German text with the point
  // as separator.
  LogWriterCount(MsgSsaThreadsFrom, 2'097'152);
  CurrentLanguage = LanguageEnglish;
  GroupSeparator = ',';
  LogWriterCount(MsgSsaThreadsFrom, 4'294'967'295u);
  LogWriterCount(MsgSsaThreadsFrom, 999);
  ASSERT_EQ(MemoryLogLineCount(), 7u);
  EXPECT_EQ(Slot(1), Line({{0, T}, {9, "SSA runs on 16 threads"}}));
  EXPECT_EQ(Slot(2), Line({{0, T}, {9, "SSA draait op 7 threads"}}));
  EXPECT_EQ(Slot(3), Line({{0, T}, {9, "SSA l\xE4uft auf 256 Threads"}}));
  EXPECT_EQ(Slot(4), Line({{0, T}, {9, "SSA auf Threads ab 2.097.152 Bits"}}));
  EXPECT_EQ(Slot(5), Line({{0, T}, {9, "SSA on threads from 4,294,967,295 bits"}}));
  EXPECT_EQ(Slot(6), Line({{0, T}, {9, "SSA on threads from 999 bits"}}));
}

// The widest 32-bit value has 10 digits and 3 separators, which fill the 13 characters exactly.
TEST_F(LogTest, GroupedNumberFieldFollowsTheSeparator) {
  struct {
    uint32_t value;
    char separator;
    const char* field;
  } cases[] = {
      {0, ',', "            0"},           {7, ',', "            7"},
      {999, ',', "          999"},         {1000, '.', "        1.000"},
      {1234, ',', "        1,234"},        {1000000000, ',', "1,000,000,000"},
      {4294967295u, ',', "4,294,967,295"}, {4294967295u, '.', "4.294.967.295"},
  };
  for (const auto& c : cases) {
    GroupSeparator = c.separator;
    char out[13];
    GroupedNumberField(c.value, out);
    // The field has no terminating zero, so the string is built with its length.
    EXPECT_EQ(std::string(out, 13), c.field) << c.value;
  }
}

TEST_F(LogTest, TimeHasLeadingZerosAndTheHourRunsTo23) {
  StartMemoryLog();
  // The fields run year, month, day, hour, minute, second. Single-digit month and day show the
  // zero padding in the date as well.
  g_now = {2009, 1, 2, 23, 0, 59};
  LogWriter(17, 0);
  EXPECT_EQ(Slot(1), Line({{0, "23:00:59"}, {9, "Date"}, {38, "01/02/2009"}}));
}

TEST_F(LogTest, LanguageChangeAffectsOnlyLaterLines) {
  StartMemoryLog();
  LogWriter(13, 0);
  CurrentLanguage = LanguageDutch;
  LogWriter(13, 0);
  CurrentLanguage = LanguageGerman;
  LogWriter(13, 0);
  // The slots are read only after both language changes, which shows that stored lines keep the
  // language they were written in.
  EXPECT_EQ(Slot(1), Line({{0, T}, {9, "Logging disabled"}}));
  EXPECT_EQ(Slot(2), Line({{0, T}, {9, "Logging beeindigd"}}));
  EXPECT_EQ(Slot(3), Line({{0, T}, {9, "Logging geended"}}));
}

TEST_F(LogTest, MessageOneIsAlwaysTheEnglishLabelRecord) {
  StartMemoryLog();
  // The text starts one byte into the record. Only the English record is changed, so finding
  // "label" while German is current proves which record was read.
  std::memcpy(CatalogueRecord(LanguageEnglish, 1) + 1, "label", 5);
  CurrentLanguage = LanguageGerman;
  LogWriter(1, 0);
  EXPECT_EQ(Slot(1), Line({{0, T}, {9, "label"}}));
}

TEST_F(LogTest, FilledTemplateIsLoggedInPlace) {
  StartMemoryLog();
  char size[13];
  GroupedNumberField(123456, size);
  // The 13 characters go in at text offset 5, right after "Input". All three records are filled,
  // so the line shows the size whichever language is current.
  for (uint32_t language : {LanguageEnglish, LanguageDutch, LanguageGerman})
    std::memcpy(CatalogueRecord(language, 27) + 1 + 5, size, 13);
  CurrentLanguage = LanguageDutch;
  // The size was grouped when it was filled in and is logged as it stands; 77 goes separately into
  // the number column.
  LogWriter(27, 77);
  EXPECT_EQ(Slot(1), Line({{0, T}, {9, "Input      123,456 bits     SSACycles:"}, {74, "77"}}));
}

// A line written from inside the repaint (while the writer is still busy) is dropped.
int g_repaints = 0;
// The counter proves that the hook ran; without it, a hook that was never called would look the
// same as a dropped line.
void RepaintThatLogs() {
  ++g_repaints;
  LogWriter(18, 0);
}

TEST_F(LogTest, NestedCallWhileBusyIsDropped) {
  StartMemoryLog();
  g_repaints = 0;
  // Set after the start, so the start's own line is not counted.
  SetLogRepaintHook(RepaintThatLogs);
  LogWriter(13, 0);
  // The second call shows that the writer is free again after the first: both lines are stored,
  // and with the start line the count is 3.
  LogWriter(13, 0);
  EXPECT_EQ(g_repaints, 2);
  ASSERT_EQ(MemoryLogLineCount(), 3u);
  EXPECT_EQ(Slot(1), Line({{0, T}, {9, "Logging disabled"}}));
  EXPECT_EQ(Slot(2), Line({{0, T}, {9, "Logging disabled"}}));
}

TEST_F(LogTest, DumpLayoutFromAGivenText) {
  // A hand-made DumpText: "   12,345" (d = 6) beside a blank label; a text of spaces only
  // leaves the label line alone.
  StartMemoryLog();
  // Only the address of count is passed on, so the characters must follow it directly in memory.
  struct {
    uint32_t count;
    char chars[12];
  } text = {9, "   12,345  "};
  // The count of 9 ends the text after "12,345"; the two blanks behind it are not part of it. The
  // 6 characters fill columns 70 to 75, where the other numbers end too.
  LogWriterDump(1, &text.count);
  text.count = 3;
  LogWriterDump(1, &text.count);
  ASSERT_EQ(MemoryLogLineCount(), 3u);
  EXPECT_EQ(Slot(1), Line({{0, T}, {70, "12,345"}}));
  EXPECT_EQ(Slot(2), Line({{0, T}}));
}

}  // namespace
}  // namespace logtest
