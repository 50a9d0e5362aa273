// The quadrel-report program: bad inputs, the rules for its one output file, usage errors and the
// help text. Each case runs the program in a directory of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "report/report.h"
#include "report/report_fixture.h"

namespace {

const std::string Program = QUADREL_REPORT_PROGRAM;

std::string GoodLog() {
  return LogLine("Storage logging enabeled") + ActionHeader("Action 4:") + SeparatorLine() +
         CycleLine(101, Method::Classic, 2314) + CycleLine(101, Method::Karatsuba, 2456) +
         CycleLine(101, Method::Toom3, 3001) + CycleLine(101, Method::Ssa, 99999) + SeparatorLine();
}

size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ReportProgram, BadInputGetsOneMessageStatusTwoAndNoOutput) {
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;  // written unless `missing`
    bool missing;
    const char* message;  // part of the one line on standard error
  } cases[] = {
      {"empty", "EMPTY.LOG", "", false, "empty"},
      {"not a log", "notes.txt", "Dear diary,\nno cycles today.\n", false, "not a Quadrel log"},
      {"a log without cycle lines", "04151402.LOG",
       LogLine("Storage logging enabeled") + ActionHeader("Action 6:") + LogLine("Logging disabled"), false,
       "without cycle lines"},
      {"missing", "ABSENT.LOG", "", true, "cannot read"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (!c.missing) WriteFileBytes(dir.File(c.file), c.bytes);
    // As the only input, and after a good one: either way nothing is written.
    WriteFileBytes(dir.File("GOOD.LOG"), GoodLog());
    for (std::vector<std::string> args : {std::vector<std::string>{Program, "-o", "out.svg", c.file},
                                          std::vector<std::string>{Program, "--csv", "GOOD.LOG", c.file}}) {
      RunResult r = RunProgram(args, dir.path);
      EXPECT_EQ(r.status, 2) << c.what;
      EXPECT_EQ(Lines(r.err), 1u) << c.what << ": " << r.err;
      EXPECT_NE(r.err.find(c.file), std::string::npos) << c.what << ": " << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
      EXPECT_EQ(r.out, "") << c.what;
      EXPECT_FALSE(FileExists(dir.File("out.svg"))) << c.what;
    }
  }
  TempDir dir;
  RunResult r = RunProgram({Program, dir.path}, dir.path);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("directory"), std::string::npos) << r.err;
}

TEST(ReportProgram, WritesOnlyTheFileAskedForAndReplacesOnlyWithForce) {
  TempDir dir;
  WriteFileBytes(dir.File("04151402.LOG"), GoodLog());
  std::string log = GoodLog();
  LogFigures read;
  ASSERT_EQ(ReadLog(log.data(), log.size(), &read), ReadResult::Ok);
  const std::string csv = WriteCsv({read});

  RunResult r = RunProgram({Program, "--csv", "-o", "table.csv", "04151402.LOG"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileBytes(dir.File("table.csv")), csv);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++files;
  EXPECT_EQ(files, 2u);  // the log and the table

  // An existing file stays as it is without --force.
  WriteFileBytes(dir.File("plot.svg"), "keep me");
  r = RunProgram({Program, "-o", "plot.svg", "04151402.LOG"}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(dir.File("plot.svg")), "keep me");

  r = RunProgram({Program, "--force", "--output=plot.svg", "04151402.LOG"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  PlotContent plot = ReadPlot(ReadFileBytes(dir.File("plot.svg")));
  EXPECT_TRUE(plot.wellFormed) << plot.error;
  EXPECT_EQ(plot.series.size(), 4u);

  // Without -o the output goes to standard output.
  r = RunProgram({Program, "--csv", "04151402.LOG"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, csv);

  // An output that cannot be created or written.
  struct Unwritable {
    std::vector<std::string> args;
  } const unwritable[] = {
      {{Program, "-o", "no/such/folder/plot.svg", "04151402.LOG"}},
      {{Program, "--force", "-o", ".", "04151402.LOG"}},  // a directory
  };
  for (const Unwritable& u : unwritable) {
    r = RunProgram(u.args, dir.path);
    EXPECT_EQ(r.status, 1) << u.args[u.args.size() - 2];
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
  }
  if (FileExists("/dev/full")) {  // a write that fails after the file is open
    r = RunProgram({Program, "--force", "-o", "/dev/full", "04151402.LOG"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
  }
}

TEST(ReportProgram, UsageErrorsAndHelp) {
  TempDir dir;
  WriteFileBytes(dir.File("A.LOG"), GoodLog());
  const std::vector<std::string> usage[] = {
      {Program},
      {Program, "--svg", "A.LOG"},
      {Program, "A.LOG", "-o"},
      {Program, "--force", "A.LOG"},
      {Program, "-o", "x.svg", "-o", "y.svg", "A.LOG"},
      {Program, "-o", "x.svg"},
  };
  for (const auto& args : usage) {
    RunResult r = RunProgram(args, dir.path);
    EXPECT_EQ(r.status, 64) << args.back();
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(FileExists(dir.File("x.svg")));
  }
  // A log whose name begins with '-' after "--".
  WriteFileBytes(dir.File("-B.LOG"), GoodLog());
  EXPECT_EQ(RunProgram({Program, "--csv", "--", "-B.LOG"}, dir.path).status, 0);

  RunResult help = RunProgram({Program, "--help"}, dir.path);
  EXPECT_EQ(help.status, 0);
  for (const char* part : {"--csv", "-o", "--force", "action,bits,method,cycles", "classic", "Karatsuba",
                           "Toom-3", "SSA", "W R A P P E D     A R O U N D", "Exit status", "64"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
}

}  // namespace
