// The report on logs made by the program itself, run headless (its standard input a script of
// menu commands) in a directory of its own: action 4, the two demonstrations, and a Dutch run.
// Skipped with a message when the program is not built in this build folder.
#include <gtest/gtest.h>

#include <filesystem>
// g++ 12 warns of a maybe-uninitialized std::function inside its own <regex> at -O2 (a false alarm
// in the library's header, not in this file).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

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
  // Runs the program on `commands` and returns the name of the log it wrote in the directory; what
  // it echoed to standard output is kept in `echo`.
  std::string Run(const std::string& commands) {
    RunResult r = RunProgram({Quadrel}, dir.path, commands);
    EXPECT_EQ(r.status, 0) << r.err;
    echo = r.out;
    std::string name;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      if (entry.path().extension() == ".LOG") name = entry.path().filename().string();
    EXPECT_FALSE(name.empty()) << "no log file after the commands " << commands;
    return name;
  }
  TempDir dir;
  std::string echo;
};

// Action 4 squares each size of its schedule with the four methods in order.
void ExpectActionFour(const std::string& csv) {
  std::string expected = "action,bits,method,cycles,suspect\n";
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
      ASSERT_GT(row.size(), prefix.size() + 2) << row;
      if (j == 1) {
        EXPECT_EQ(row.substr(row.size() - 2), ",1") << "the first runs are cold: " << row;
      }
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
  PlotContent content = ReadPlot(svg.out);
  ASSERT_TRUE(content.wellFormed) << content.error;
  ASSERT_EQ(content.plots.size(), 1u);
  const PlotView& plot = content.plots[0];
  std::string bytes = ReadFileBytes(dir.File(log));
  std::vector<LogFigures> sources(1);
  ASSERT_EQ(ReadLog(bytes.data(), bytes.size(), &sources[0]), ReadResult::Ok);
  MarkSuspects(&sources);
  const LogFigures& read = sources[0];
  ASSERT_EQ(plot.series.size(), 4u);
  for (int m = 0; m < MethodCount; ++m) {
    Method method = static_cast<Method>(m);
    EXPECT_EQ(plot.series.at(MethodName(method)), PointsOf(read.figures, method)) << MethodName(method);
    EXPECT_EQ(plot.series.at(MethodName(method)).size(), 140u);
  }
  EXPECT_EQ(plot.title, "Squaring cycles: Action 4: Test 4 algorithms midsize input random");
  EXPECT_FALSE(read.processor.vendor.empty());
  EXPECT_EQ(plot.subtitle.rfind(read.processor.vendor, 0), 0u) << plot.subtitle;
  EXPECT_EQ(MeetingTexts(plot), "");

  // The summary: one line in its form, each method named, the changes in size order; the plot
  // marks the same changes.
  RunResult summary = RunProgram({Report, "--summary", log}, dir.path);
  ASSERT_EQ(summary.status, 0) << summary.err;
  const std::regex form(
      "action 4: ((classic|Karatsuba|Toom-3|SSA) fastest from [0-9,]+ bits; )*"
      "((classic|Karatsuba|Toom-3|SSA) (fastest from [0-9,]+ bits|never fastest); )*"
      "(classic|Karatsuba|Toom-3|SSA) (fastest from [0-9,]+ bits|never fastest)\n");
  EXPECT_TRUE(std::regex_match(summary.out, form)) << summary.out;
  for (const char* method : {"classic ", "Karatsuba ", "Toom-3 ", "SSA "})
    EXPECT_NE(summary.out.find(method), std::string::npos) << summary.out;
  std::vector<uint32_t> sizes;
  std::smatch m;
  for (std::string rest = summary.out; std::regex_search(rest, m, std::regex("from ([0-9,]+) bits"));
       rest = m.suffix()) {
    std::string digits = m[1];
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    sizes.push_back(static_cast<uint32_t>(std::stoul(digits)));
  }
  ASSERT_FALSE(sizes.empty()) << summary.out;
  EXPECT_GT(sizes[0], 101u) << "the cold first size is never judged: " << summary.out;
  EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end())) << summary.out;
  EXPECT_EQ(plot.crossoverBits, std::vector<uint32_t>(sizes.begin() + 1, sizes.end()));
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

// A Dutch run, then German (a line beyond ASCII in the echo), with screens printed between: the
// log file and the echo on standard output give the same table.
TEST_F(ProgramLog, DutchRunReadsTheSameAsEnglishFromTheFileAndFromTheEcho) {
  std::string log = Run("130\nscreen\n114\nscreen\n132\nscreen\n");
  std::string bytes = ReadFileBytes(dir.File(log));
  ASSERT_NE(bytes.find("Actie 4:"), std::string::npos);
  ASSERT_NE(bytes.find("14.001 bits"), std::string::npos);  // the sizes grouped with "."
  RunResult csv = RunProgram({Report, "--csv", log}, dir.path);
  ASSERT_EQ(csv.status, 0) << csv.err;
  ExpectActionFour(csv.out);

  ASSERT_NE(echo.find("--- screen "), std::string::npos);
  ASSERT_NE(echo.find("Sprache \xC3\xA4ndert in Deutsch"), std::string::npos);
  WriteFileBytes(dir.File("a4.txt"), echo);
  RunResult fromEcho = RunProgram({Report, "--csv", "a4.txt"}, dir.path);
  ASSERT_EQ(fromEcho.status, 0) << fromEcho.err;
  EXPECT_EQ(fromEcho.err, "");
  EXPECT_EQ(fromEcho.out, csv.out);
  EXPECT_EQ(RunProgram({Report, "--summary", "a4.txt"}, dir.path).out,
            RunProgram({Report, "--summary", log}, dir.path).out);
}

}  // namespace
