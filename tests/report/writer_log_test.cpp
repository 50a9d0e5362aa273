// The reader on lines made by the log writer itself: cycle lines in the three languages with both
// separators, read back from the memory ring; a ring that wrapped, read in slot order with its
// marker record between the newest and the oldest lines; and two logs whose processor blocks name
// different processors, which never share a plot.
#include <gtest/gtest.h>

#include <cstring>

#include "base/cpuid.h"
#include "base/local_time.h"
#include "base/page_block.h"
#include "log/log.h"
#include "log/log_testing.h"
#include "report/report.h"
#include "report/report_fixture.h"

namespace {

LocalTime FixedTime() {
  return {2014, 4, 15, 14, 2, 11};
}

void SetLanguage(uint32_t language) {
  CurrentLanguage = language;
  GroupSeparator = language == LanguageEnglish ? ',' : '.';
}

// Fills the size slot of a cycle message in all three blocks, then logs the count: as a timed
// runner does after its run.
void LogCycles(uint8_t message, uint32_t bits, uint64_t cycles) {
  char slot[13];
  GroupedNumberField(bits, slot);
  for (uint32_t language : {LanguageEnglish, LanguageDutch, LanguageGerman})
    std::memcpy(CatalogueRecord(language, message) + 1 + 5, slot, 13);
  LogWriter(message, static_cast<uint32_t>(cycles), static_cast<uint32_t>(cycles >> 32));
}

class WriterLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogForTesting();
    SetLocalTimeSource(FixedTime);
    RequestMemoryLogging();
    StartLogging();
    ASSERT_NE(MemoryLogArea(), nullptr);
  }
  void TearDown() override {
    ResetLogForTesting();
    SetLocalTimeSource(nullptr);
  }
  // The ring's slots in slot order, as the log viewer shows them.
  static std::string RingImage() {
    uint32_t slots = MemoryLogWrapped() ? MemoryLogSlots : MemoryLogLineCount();
    return std::string(reinterpret_cast<const char*>(MemoryLogArea()), size_t{slots} * LogLineBytes);
  }
};

struct Method4 {
  uint8_t message;
  Method method;
} const Messages[] = {{26, Method::Classic}, {28, Method::Karatsuba}, {29, Method::Toom3}, {27, Method::Ssa}};

TEST_F(WriterLog, CycleLinesOfEveryLanguageAndSeparatorReadBack) {
  struct Figure {
    uint32_t bits;
    uint64_t cycles;
  } const figures[] = {{0, 0}, {101, 4294967296u}, {1048576, 12345678901u}, {4294967295u, UINT64_MAX}};
  struct Language {
    uint32_t code;
    uint8_t header;  // "Action 4:", "Action 3:", "Action 5:" in the language
  } const languages[] = {{LanguageEnglish, 51}, {LanguageDutch, 50}, {LanguageGerman, 52}};

  std::vector<CycleFigure> expected;
  for (const Language& l : languages) {
    SetLanguage(l.code);
    LogWriter(16, 0);  // the language change line
    LogWriter(31, 0);
    LogWriter(l.header, 0);
    LogWriter(93, 0);
    LogWriter(31, 0);
    for (const Figure& f : figures) {
      LogWriter(31, 0);
      for (const Method4& m : Messages) {
        LogCycles(m.message, f.bits, f.cycles);
        expected.push_back({l.header - 47u, f.bits, {m.method, 0}, f.cycles});
      }
      LogWriter(40, 0);  // a mismatch line between the cycle lines
    }
  }
  std::string ring = RingImage();
  ASSERT_NE(ring.find("1,048,576 bits"), std::string::npos);
  ASSERT_NE(ring.find("1.048.576 bits"), std::string::npos);
  ASSERT_NE(ring.find("18.446.744.073.709.551.615"), std::string::npos);

  LogFigures read;
  ASSERT_EQ(ReadLog(ring.data(), ring.size(), &read), ReadResult::Ok);
  ASSERT_EQ(read.figures.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(read.figures[i].action, expected[i].action) << "figure " << i;
    EXPECT_EQ(read.figures[i].bits, expected[i].bits) << "figure " << i;
    EXPECT_EQ(read.figures[i].series.method, expected[i].series.method) << "figure " << i;
    EXPECT_EQ(read.figures[i].cycles, expected[i].cycles) << "figure " << i;
  }
  EXPECT_EQ(read.actions, (std::vector<uint32_t>{3, 4, 5}));
  EXPECT_EQ(read.malformedCycleLines.count, 0u);
}

TEST_F(WriterLog, WrappedRingReadsAroundItsMarker) {
  // Line 0 is "Storage logging enabeled"; line i > 0 is a cycle line of i bits. With 500 lines
  // beyond the ring's 12,786 the newest lines fill slots 0-499 and the marker takes slot 500.
  SetLanguage(LanguageEnglish);
  const uint32_t total = MemoryLogSlots + 500;
  for (uint32_t i = 1; i < total; ++i) {
    const Method4& m = Messages[i % 4];
    LogCycles(m.message, i, 1000 + i);
  }
  ASSERT_TRUE(MemoryLogWrapped());
  std::string ring = RingImage();
  const std::string marker = std::string(24, ' ') + "W R A P P E D     A R O U N D";
  ASSERT_EQ(ring.find(marker), size_t{500} * LogLineBytes);

  std::vector<uint32_t> expectedBits;
  for (uint32_t slot = 0; slot < MemoryLogSlots; ++slot) {
    if (slot == 500) continue;
    uint32_t line = slot < 500 ? slot + MemoryLogSlots : slot;
    expectedBits.push_back(line);
  }
  LogFigures read;
  ASSERT_EQ(ReadLog(ring.data(), ring.size(), &read), ReadResult::Ok);
  ASSERT_EQ(read.figures.size(), expectedBits.size());
  for (size_t i = 0; i < expectedBits.size(); ++i) {
    ASSERT_EQ(read.figures[i].bits, expectedBits[i]) << "figure " << i;
    ASSERT_EQ(read.figures[i].cycles, 1000u + expectedBits[i]) << "figure " << i;
    ASSERT_EQ(read.figures[i].series.method, Messages[expectedBits[i] % 4].method) << "figure " << i;
  }
  EXPECT_EQ(read.malformedCycleLines.count, 0u);
}

// A processor of the test's choosing: "GenuineIntel" with the signature below, and a cycle
// counter and clock that make the processor report's measurement pass at once.
uint32_t g_signature = 0;
bool Supported() {
  return true;
}
CpuidRegisters Leaf(uint32_t leaf) {
  if (leaf == 0) return {1, 0x756E6547, 0x6C65746E, 0x49656E69};
  if (leaf == 1) return {g_signature, 0, 0, 0};
  return {};
}
const CpuidSource FakeProcessor = {Supported, Leaf};
uint64_t g_readings = 0;
LocalTime SteppingClock() {
  LocalTime t = FixedTime();
  t.second = static_cast<uint16_t>((g_readings++ / 3) % 60);
  return t;
}
uint64_t Counter() {
  return g_readings * 1000000;
}

// A log of that processor begun afresh in a language: the start-up's lines and the processor
// report, page blocks refused meanwhile by `refusal` unless it is nullptr.
void StartLogOf(uint32_t signature, uint32_t language, PageBlockRefusalHook refusal = nullptr) {
  ResetLogForTesting();
  g_signature = signature;
  g_readings = 0;
  SetCpuidSource(&FakeProcessor);
  SetLocalTimeSource(SteppingClock);
  SetReportCycleCounterForTesting(Counter);
  RequestMemoryLogging();
  StartLogging();
  SetLanguage(language);
  SetPageBlockRefusalHook(refusal);
  ReportProcessor();
  SetPageBlockRefusalHook(nullptr);
  SetCpuidSource(nullptr);
  SetReportCycleCounterForTesting(nullptr);
}

TEST_F(WriterLog, LogsOfTwoProcessorsGetPlotsOfTheirOwn) {
  // Model 5 stepping 2 and model 6 stepping 2 of family 6; the same action and sizes in both.
  std::vector<std::string> logs;
  for (uint32_t signature : {0x652u, 0x662u}) {
    StartLogOf(signature, LanguageEnglish);
    LogWriter(31, 0);
    LogWriter(51, 0);  // "Action 4:"
    for (uint32_t bits : {101u, 201u, 301u, 401u}) {
      LogWriter(31, 0);
      for (const Method4& m : Messages)
        LogCycles(m.message, bits, 1000 * bits * (m.method == Method::Classic ? 1 : 3));
    }
    logs.push_back(RingImage());
  }
  MadeReport made = MakeReportOf(logs);
  ASSERT_EQ(made.report.processors.size(), 2u);
  EXPECT_EQ(made.report.processors[0].model, "05H");
  EXPECT_EQ(made.report.processors[1].model, "06H");
  ASSERT_EQ(made.report.plots.size(), 2u);
  EXPECT_EQ(made.report.plots[0].figures.size(), 16u);
  EXPECT_EQ(made.report.plots[1].figures.size(), 16u);
  PlotContent content = ReadPlot(SvgText(made.report));
  ASSERT_TRUE(content.wellFormed) << content.error;
  ASSERT_EQ(content.plots.size(), 2u);
  EXPECT_EQ(content.plots[0].subtitle.rfind("GenuineIntel, family 06H, model 05H, stepping 02H, ", 0), 0u)
      << content.plots[0].subtitle;
  EXPECT_EQ(content.plots[1].subtitle.rfind("GenuineIntel, family 06H, model 06H, stepping 02H, ", 0), 0u)
      << content.plots[1].subtitle;
  const std::string rest =
      "classic fastest from 201 bits; Karatsuba never fastest; Toom-3 never fastest; SSA never fastest\n";
  EXPECT_EQ(SummaryText(made.report),
            "action 4 (GenuineIntel, family 06H, model 05H, stepping 02H): " + rest +
                "action 4 (GenuineIntel, family 06H, model 06H, stepping 02H): " + rest);
}

// The clock line of a program that had no storage to convert the figure carries a note in its
// place: in every language the processor is read, and there is no figure to name. A note that
// would stand in the figure's own columns is no figure either.
bool RefuseEveryBlock(size_t) {
  return true;
}

TEST_F(WriterLog, AClockLineWithoutItsFigureGivesNone) {
  std::vector<std::string> logs;
  for (uint32_t language : {LanguageEnglish, LanguageDutch, LanguageGerman}) {
    StartLogOf(0x652, language, RefuseEveryBlock);
    LogWriter(51, 0);  // "Action 4:"
    LogCycles(26, 101, 2000);
    logs.push_back(RingImage());
  }
  logs.push_back(LogLine("Storage logging enabeled") + LogLine("   Vendor ID =   GenuineIntel") +
                 LogLine("Number_of_cycles_per_second =", "no storage") +
                 CycleLine(101, Method::Classic, 2000));
  for (const std::string& log : logs) {
    LogFigures read;
    ASSERT_EQ(ReadLog(log.data(), log.size(), &read), ReadResult::Ok);
    EXPECT_EQ(read.processor.vendor, "GenuineIntel");
    EXPECT_EQ(read.processor.cyclesPerSecond, "") << log.substr(0, 82 * 12);
    EXPECT_EQ(ProcessorText(read.processor, true).find("cycles per second"), std::string::npos);
  }
}

}  // namespace
