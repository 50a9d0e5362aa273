// The report on a disk log written by the real start of logging, processor report and actions:
// action 4 in English, a short action 3 in Dutch and a short action 5 in German, all in one file:
// every figure read, one plot and one summary line per action, --action's choice.
#include <cpuid.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "actions/actions.h"
#include "actions/schedules.h"
#include "base/local_time.h"
#include "base/process_state.h"
#include "log/log.h"
#include "log/log_testing.h"
#include "report/report.h"
#include "report/report_fixture.h"

namespace {

// A clock that moves on one second at every reading, so that the processor report's wait for two
// changes of the second passes at once.
uint32_t g_ticks = 0;
LocalTime TickingClock() {
  uint32_t t = g_ticks++;
  return {2014, 4, 15, 14, static_cast<uint16_t>(2 + t / 60 % 50), static_cast<uint16_t>(t % 60)};
}

void SetLanguage(uint32_t language) {
  CurrentLanguage = language;
  GroupSeparator = language == LanguageEnglish ? ',' : '.';
  LogWriter(16, 0);
}

std::string CpuidVendor() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return "";
  char vendor[13] = {};
  std::memcpy(vendor, &ebx, 4), std::memcpy(vendor + 4, &edx, 4), std::memcpy(vendor + 8, &ecx, 4);
  return vendor;
}

TEST(ActionLog, ThreeActionsInThreeLanguagesReadFromTheDiskLog) {
  TempDir dir;
  std::string home = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  ResetLogForTesting();
  SetLocalTimeSource(TickingClock);
  RequestMemoryLogging();
  RequestDiskLogging();
  StartLogging();
  ReportProcessor();
  RunStatus = RunGoOn;
  Action4();
  EXPECT_EQ(CalcReturnCode, SquareDone);
  SetLanguage(LanguageDutch);
  const uint32_t shortA[] = {64, 256, 1024, 0};
  ComparisonAction(3, shortA);
  EXPECT_EQ(CalcReturnCode, SquareDone);
  SetLanguage(LanguageGerman);
  const uint32_t shortC[] = {64, 128, 0};
  OptimalKAction(shortC);
  EXPECT_EQ(CalcReturnCode, SquareDone);
  EndLogging();
  ResetLogForTesting();
  SetLocalTimeSource(nullptr);
  ASSERT_EQ(chdir(home.c_str()), 0);

  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    if (entry.path().extension() == ".LOG") log = ReadFileBytes(entry.path().string());
  ASSERT_FALSE(log.empty()) << "no disk log in " << dir.path;
  ASSERT_EQ(log.size() % 82, 0u);

  LogFigures read;
  ASSERT_EQ(ReadLog(log.data(), log.size(), &read), ReadResult::Ok);
  EXPECT_EQ(read.actions, (std::vector<uint32_t>{3, 4, 5}));
  EXPECT_EQ(read.malformedCycleLines.count, 0u);

  // Action 4 squares every size of its schedule with all four methods, in their order.
  const Method order[] = {Method::Classic, Method::Karatsuba, Method::Toom3, Method::Ssa};
  size_t i = 0;
  for (const uint32_t* size = ScheduleB; *size; ++size) {
    for (Method m : order) {
      ASSERT_LT(i, read.figures.size());
      EXPECT_EQ(read.figures[i].action, 4u) << "figure " << i;
      EXPECT_EQ(read.figures[i].bits, *size) << "figure " << i;
      EXPECT_EQ(read.figures[i].series.method, m) << "figure " << i;
      EXPECT_GT(read.figures[i].cycles, 0u) << "figure " << i;
      ++i;
    }
  }
  for (const uint32_t* size = shortA; *size; ++size) {
    for (Method m : order) {
      ASSERT_LT(i, read.figures.size());
      EXPECT_EQ(read.figures[i].action, 3u) << "figure " << i;
      EXPECT_EQ(read.figures[i].bits, *size) << "figure " << i;
      EXPECT_EQ(read.figures[i].series.method, m) << "figure " << i;
      ++i;
    }
  }
  for (const uint32_t* size = shortC; *size; ++size) {
    ASSERT_LT(i, read.figures.size());
    EXPECT_EQ(read.figures[i].action, 5u) << "figure " << i;
    EXPECT_EQ(read.figures[i].bits, *size) << "figure " << i;
    EXPECT_EQ(read.figures[i].series.method, Method::Ssa) << "figure " << i;
    ++i;
  }
  EXPECT_EQ(i, read.figures.size());

  // One plot and one summary line per action, in the order of the actions.
  std::vector<LogFigures> sources = {read};
  MarkSuspects(&sources);
  Report report = MakeReport(sources, {});
  PlotContent content = ReadPlot(SvgText(report));
  ASSERT_TRUE(content.wellFormed) << content.error;
  ASSERT_EQ(content.plots.size(), 3u);
  const char* const titles[] = {"Squaring cycles: Action 3: Test 4 algorithms with random input",
                                "Squaring cycles: Action 4: Test 4 algorithms midsize input random",
                                "Squaring cycles: Action 5: Test SSA with optimal value of k & Sel"};
  const size_t points[] = {3, 140, 2};
  for (size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(content.plots[p].title, titles[p]);
    EXPECT_EQ(MeetingTexts(content.plots[p]), "") << titles[p];
    for (const auto& [name, series] : content.plots[p].series) EXPECT_EQ(series.size(), points[p]) << name;
    EXPECT_TRUE(content.plots[p].series.begin()->second[0].suspect) << "the first run is cold";
  }
  EXPECT_EQ(content.plots[2].series.size(), 1u);
  std::string summary = SummaryText(report);
  EXPECT_EQ(summary.rfind("action 3: ", 0), 0u) << summary;
  EXPECT_NE(summary.find("\naction 4: "), std::string::npos) << summary;
  // Action 5 runs SSA alone; its first size is cold, so it is the fastest from its second.
  EXPECT_NE(summary.find("\naction 5: SSA fastest from 128 bits\n"), std::string::npos) << summary;
  Report chosen = MakeReport(sources, {5, 3});
  ASSERT_EQ(chosen.plots.size(), 2u);
  EXPECT_EQ(chosen.plots[0].action, 3u);
  EXPECT_EQ(chosen.plots[1].action, 5u);

  // The processor block names the processor the test runs on.
  std::string vendor = CpuidVendor();
  if (!vendor.empty()) {
    EXPECT_EQ(read.processor.vendor, vendor);
    EXPECT_EQ(read.processor.family.size(), 3u);
    EXPECT_EQ(read.processor.family.back(), 'H');
    EXPECT_FALSE(read.processor.cyclesPerSecond.empty());
  }
}

}  // namespace
