// The processor report on given CPUID signatures, with a scripted clock and cycle counter: the
// clock's second moves on every third reading, and the counter reads 1,000,000 times the number
// of clock readings so far, so the measured interval shows where the two counter readings fell.
#include <cstring>

#include "base/cpuid.h"
#include "log_fixture.h"

namespace logtest {
namespace {

uint32_t g_signature = 0;
uint32_t g_highestLeaf = 1;
bool g_hasCpuid = true;
uint64_t g_clockReadings = 0;

bool Supported() {
  return g_hasCpuid;
}
CpuidRegisters Leaf(uint32_t leaf) {
  if (leaf == 0) return {g_highestLeaf, 0x756E6547, 0x6C65746E, 0x49656E69};  // "GenuineIntel"
  if (leaf == 1) return {g_signature, 0, 0, 0};
  return {};
}
const CpuidSource kFakeProcessor = {Supported, Leaf};

LocalTime SteppingClock() {
  LocalTime t = g_now;
  t.second = static_cast<uint16_t>((g_clockReadings++ / 3) % 60);
  return t;
}
uint64_t CounterFromClock() {
  return g_clockReadings * 1000000;
}

class ProcessorReportTest : public LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    g_signature = 0;
    g_highestLeaf = 1;
    g_hasCpuid = true;
    g_clockReadings = 0;
    SetCpuidSource(&kFakeProcessor);
    SetLocalTimeSource(SteppingClock);
    SetReportCycleCounterForTesting(CounterFromClock);
    StartMemoryLog();
  }
  void TearDown() override {
    SetCpuidSource(nullptr);
    LogTest::TearDown();
  }
  // The report's lines without their time stamps.
  std::vector<std::string> Report() {
    const uint32_t first = MemoryLogLineCount();
    ReportProcessor();
    std::vector<std::string> lines;
    for (uint32_t s = first; s < MemoryLogLineCount(); ++s) lines.push_back(Slot(s).substr(8));
    return lines;
  }
};

std::string Text(const std::string& text, int position = 0, const std::string& more = "") {
  return Line({{9, text}, {9 + position, more}}).substr(8);
}
const std::string kRule = Text(std::string(67, '-'));
const std::string kCycles = Line({{9, "Number_of_cycles_per_second ="}, {67, "3,000,000"}}).substr(8);

TEST_F(ProcessorReportTest, FullBlock) {
  g_signature = 0x000306A9;  // family 6, model 10, extended model 3, stepping 9, type 0
  EXPECT_EQ(Report(), (std::vector<std::string>{
                          kRule,
                          Text("Processor information:"),
                          Text("   Vendor ID =", 17, "GenuineIntel"),
                          Text("   Processor Type =", 20, "Original processor"),
                          Text("   Processor Family =", 23, "06H"),
                          Text("   Processor Model  =", 23, "3AH"),
                          Text("   Stepping ID =", 19, "09H"),
                          kCycles,
                          kRule,
                      }));
  // The templates are filled in all three blocks.
  EXPECT_EQ(std::memcmp(CatalogueRecord(LanguageGerman, 20) + 18, "GenuineIntel", 12), 0);
  EXPECT_EQ(std::memcmp(CatalogueRecord(LanguageDutch, 23) + 24, "3AH", 3), 0);
}

TEST_F(ProcessorReportTest, SignatureDecoding) {
  struct {
    uint32_t signature;
    const char* type;
    int typePosition;
    const char* family;
    const char* model;
    const char* stepping;
  } cases[] = {
      {0x00800F12, "Original processor", 20, "17H", "01H", "02H"},  // family 15 + extended family 8
      {0x0F800F12, "Original processor", 20, "17H", "01H", "02H"},  // bits 24-27 are not read
      {0x00830F12, "Original processor", 20, "17H", "31H", "02H"},  // family 15 takes the extended model
      {0x00820543, "Original processor", 20, "05H", "04H", "03H"},  // family 5 ignores both extensions
      {0x000016A9, "Overdriveprocessor", 20, "06H", "0AH", "09H"},
      {0x0000260F, "Dual-processor  ", 21, "06H", "00H", "0FH"},
      {0x000036FF, "Reserved", 21, "06H", "0FH", "0FH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signature);
    ResetLogForTesting();
    SetReportCycleCounterForTesting(CounterFromClock);
    StartMemoryLog();
    g_signature = c.signature;
    const std::vector<std::string> lines = Report();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[3], Text("   Processor Type =", c.typePosition, c.type));
    EXPECT_EQ(lines[4], Text("   Processor Family =", 23, c.family));
    EXPECT_EQ(lines[5], Text("   Processor Model  =", 23, c.model));
    EXPECT_EQ(lines[6], Text("   Stepping ID =", 19, c.stepping));
  }
}

TEST_F(ProcessorReportTest, HighestLeafZeroSkipsTheSignature) {
  g_highestLeaf = 0;
  EXPECT_EQ(Report(), (std::vector<std::string>{kRule, Text("Processor information:"),
                                                Text("   Vendor ID =", 17, "GenuineIntel"), kCycles, kRule}));
}

TEST_F(ProcessorReportTest, NoCpuidGivesOneLine) {
  g_hasCpuid = false;
  EXPECT_EQ(Report(), (std::vector<std::string>{Text("CPUID instruction not supported")}));
}

TEST_F(ProcessorReportTest, DutchLabelAndSeparator) {
  g_highestLeaf = 0;
  CurrentLanguage = LanguageDutch;
  GroupSeparator = '.';
  const std::vector<std::string> lines = Report();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], Line({{9, "Aantal_cycles_per_seconde ="}, {67, "3.000.000"}}).substr(8));
}

TEST_F(ProcessorReportTest, RealProcessorGivesAPlausibleBlock) {
  // The machine's own CPUID and counter; the clock still steps, so only the shape is checked.
  SetCpuidSource(nullptr);
  SetReportCycleCounterForTesting(nullptr);
  const std::vector<std::string> lines = Report();
  ASSERT_TRUE(lines.size() == 9u || lines.size() == 5u || lines.size() == 1u) << lines.size();
  if (lines.size() > 1) {
    EXPECT_EQ(lines.back(), kRule);
  }
}

}  // namespace
}  // namespace logtest
