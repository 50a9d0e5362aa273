// The report on logs made by the program itself, run headless (its standard input a script of
// menu commands) in a directory of its own: action 4, the two demonstrations, and a Dutch run.
// Skipped with a message when the program is not built in this build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "report/report.h"
#include "report/report_fixture.h"

namespace {

const std::string Quadrel = QUADREL_PROGRAM;
const std::string Report = QUADREL_REPORT_PROGRAM;

class ProgramLog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FileExists(Quadrel))
      GTEST_SKIP() << Quadrel
                   << " is not built in this build folder: the tests on program-made logs are skipped";
  }
  // Runs the program on `commands` and returns the name of the log it wrote in the directory.
  std::string Run(const std::string& commands) {
    RunResult r = RunProgram({Quadrel}, dir.path, commands);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string name;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      if (entry.path().extension() == ".LOG") name = entry.path().filename().string();
    EXPECT_FALSE(name.empty()) << "no log file after the commands " << commands;
    return name;
  }
  TempDir dir;
};

// Action 4 squares each size of its schedule with the four methods in order.
void ExpectActionFour(const std::string& csv) {
  std::string expected = "action,bits,method,cycles\n";
  const char* const methods[] = {"classic", "Karatsuba", "Toom-3", "SSA"};
  size_t at = csv.find('\n') + 1;
  ASSERT_EQ(csv.substr(0, at), expected);
  for (uint32_t j = 1; j <= 140; ++j) {
    uint32_t bits = j == 99 ? 9900 : 100 * j + 1;
    for (const char* method : methods) {
      std::string prefix = "4," + std::to_string(bits) + "," + method + ",";
      size_t end = csv.find('\n', at);
      ASSERT_NE(end, std::string::npos) << "rows end before " << prefix;
      std::string row = csv.substr(at, end - at);
      ASSERT_EQ(row.substr(0, prefix.size()), prefix);
      ASSERT_GT(row.size(), prefix.size()) << row;
      at = end + 1;
    }
  }
  EXPECT_EQ(at, csv.size());
}

TEST_F(ProgramLog, ActionFourGivesTheTableAndThePlot) {
  std::string log = Run("114\n");
  RunResult csv = RunProgram({Report, "--csv", log}, dir.path);
  ASSERT_EQ(csv.status, 0) << csv.err;
  ExpectActionFour(csv.out);

  RunResult svg = RunProgram({Report, log}, dir.path);
  ASSERT_EQ(svg.status, 0) << svg.err;
  PlotContent plot = ReadPlot(svg.out);
  ASSERT_TRUE(plot.wellFormed) << plot.error;
  std::string bytes = ReadFileBytes(dir.File(log));
  LogFigures read;
  ASSERT_EQ(ReadLog(bytes.data(), bytes.size(), &read), ReadResult::Ok);
  ASSERT_EQ(plot.series.size(), 4u);
  for (int m = 0; m < MethodCount; ++m) {
    Method method = static_cast<Method>(m);
    EXPECT_EQ(plot.series[MethodName(method)], PointsOf(read.figures, method)) << MethodName(method);
    EXPECT_EQ(plot.series[MethodName(method)].size(), 140u);
  }
  EXPECT_EQ(plot.title, "Squaring cycles: Action 4: Test 4 algorithms midsize input random");
  EXPECT_FALSE(read.processor.vendor.empty());
  EXPECT_EQ(plot.subtitle.rfind(read.processor.vendor, 0), 0u) << plot.subtitle;
}

TEST_F(ProgramLog, TheDemonstrationsAloneLogNoCycles) {
  std::string log = Run("116\n119\n");
  RunResult r = RunProgram({Report, "-o", "plot.svg", log}, dir.path);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("without cycle lines"), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(dir.File("plot.svg")));
}

TEST_F(ProgramLog, DemonstrationsBeforeActionFourLeaveOnlyItsRows) {
  std::string log = Run("116\n119\n114\n");
  RunResult csv = RunProgram({Report, "--csv", log}, dir.path);
  ASSERT_EQ(csv.status, 0) << csv.err;
  ExpectActionFour(csv.out);
}

TEST_F(ProgramLog, DutchRunReadsTheSameAsEnglish) {
  std::string log = Run("130\n114\n");
  std::string bytes = ReadFileBytes(dir.File(log));
  ASSERT_NE(bytes.find("Actie 4:"), std::string::npos);
  ASSERT_NE(bytes.find("14.001 bits"), std::string::npos);  // the sizes grouped with "."
  RunResult csv = RunProgram({Report, "--csv", log}, dir.path);
  ASSERT_EQ(csv.status, 0) << csv.err;
  ExpectActionFour(csv.out);
}

}  // namespace
