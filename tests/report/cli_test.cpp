// The quadrel-report program: bad inputs (devices, FIFOs and huge files too, in bounded memory),
// the rules for its one output file (replaced whole or not at all, never an input), --action and
// --summary, usage errors and the help text. Each case runs the program in a directory of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "quadrel_texts.h"
#include "report/report.h"
#include "report/report_fixture.h"

namespace {

const std::string Program = QUADREL_REPORT_PROGRAM;

std::string GoodLog() {
  return LogLine("Storage logging enabeled") + ActionHeader("Action 4:") + SeparatorLine() +
         CycleLine(101, Method::Classic, 2314) + CycleLine(101, Method::Karatsuba, 2456) +
         CycleLine(101, Method::Toom3, 3001) + CycleLine(101, Method::Ssa, 99999) + SeparatorLine();
}

// Puts `text` into an 82-byte line from column `column` on.
std::string Patched80(std::string line, size_t column, const std::string& text) {
  line.replace(column, text.size(), text);
  return line;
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
  const std::string csv = CsvText(MakeReportOf({log}).sources);

  RunResult r = RunProgram({Program, "--csv", "-o", "table.csv", "04151402.LOG"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileBytes(dir.File("table.csv")), csv);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++files;
  EXPECT_EQ(files, 2u);  // the log and the table, no temporary file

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
  ASSERT_EQ(plot.plots.size(), 1u);
  EXPECT_EQ(plot.plots[0].series.size(), 4u);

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
      {Program, "--action", "9", "A.LOG"},
      {Program, "--action", "8", "A.LOG"},
      {Program, "-a", "0", "A.LOG"},
      {Program, "--action", "A.LOG"},
      {Program, "--action=", "A.LOG"},
      {Program, "--csv", "--summary", "A.LOG"},
  };
  for (const auto& args : usage) {
    RunResult r = RunProgram(args, dir.path);
    EXPECT_EQ(r.status, 64) << args.back();
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(FileExists(dir.File("x.svg")));
  }
  RunResult r = RunProgram({Program, "--action", "8", "A.LOG"}, dir.path);
  EXPECT_EQ(r.err, "quadrel-report: '8' is not an action number (1 to 7) (see quadrel-report --help)\n");
  // Actions 6 and 7 are actions too, without cycle lines.
  r = RunProgram({Program, "--action", "6", "--csv", "A.LOG"}, dir.path);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quadrel-report: no cycle line of action 6 in the log given\n");
  r = RunProgram({Program, "--version"}, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Quadrel Report Version " QUADREL_VERSION "\n");
  EXPECT_EQ(r.err, "");

  // A log whose name begins with '-' after "--".
  WriteFileBytes(dir.File("-B.LOG"), GoodLog());
  EXPECT_EQ(RunProgram({Program, "--csv", "--", "-B.LOG"}, dir.path).status, 0);

  RunResult help = RunProgram({Program, "--help"}, dir.path);
  EXPECT_EQ(help.status, 0);
  for (const char* part : {"--csv", "-o", "--force", "--action", "--summary", "--version", "1 to 7",
                           "standard output", "action,bits,method,cycles,suspect", "classic", "Karatsuba",
                           "Toom-3", "SSA", "W R A P P E D     A R O U N D", "Exit status", "64"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
}

// Skipped lines are warned of, one warning for each kind; a file named twice is read once.
TEST(ReportProgram, WarnsOfSkippedLinesAndReadsAFileNamedTwiceOnce) {
  TempDir dir;
  const std::string cycle = CycleLine(201, Method::Classic, 5000);
  WriteFileBytes(dir.File("A.LOG"), GoodLog() + cycle.substr(0, 81) + cycle + cycle.substr(0, 40) +
                                        cycle.substr(41) + LogLine("SSA runs on 300 threads") +
                                        Patched80(cycle, 14, "5,000,000,000"));
  RunResult r = RunProgram({Program, "--csv", "A.LOG"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.err,
      "quadrel-report: A.LOG: 3 damaged cycle lines skipped (the first is line 10)\n"
      "quadrel-report: A.LOG: 1 cycle line of an input of 2^32 bits or more (no size Quadrel logs) "
      "skipped (the first is line 13)\n"
      "quadrel-report: A.LOG: 1 damaged thread line (a count above 256) skipped (the first is line 12)\n");
  const std::string once = r.out;
  EXPECT_EQ(Lines(once), 5u) << once;

  ASSERT_EQ(link(dir.File("A.LOG").c_str(), dir.File("B.LOG").c_str()), 0);
  r = RunProgram({Program, "--csv", "A.LOG", "./A.LOG", "B.LOG"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, once);
  EXPECT_NE(r.err.find("quadrel-report: ./A.LOG: the same file as A.LOG, read once\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("quadrel-report: B.LOG: the same file as A.LOG, read once\n"), std::string::npos)
      << r.err;

  // Nothing but sizes the program never logs: no cycle line to report, and the message says why.
  WriteFileBytes(dir.File("HUGE.LOG"),
                 LogLine("Storage logging enabeled") + Patched80(cycle, 14, "9,999,999,999"));
  r = RunProgram({Program, "--csv", "HUGE.LOG"}, dir.path);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("2^32 bits or more"), std::string::npos) << r.err;
}

// A log of `lines` cycle lines over many sizes, whose plot takes a while to write.
std::string LargeLog(size_t lines) {
  std::string log = LogLine("Storage logging enabeled") + ActionHeader("Action 4:");
  log.reserve(log.size() + 82 * lines);
  for (size_t i = 0; i < lines; ++i)
    log += CycleLine(static_cast<uint32_t>(100 + i / 4), static_cast<Method>(i % 4), 1000 + 7 * i);
  return log;
}

// The temporary files of the output in a directory.
std::vector<std::string> Temporaries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory))
    if (e.path().filename().string().rfind(".quadrel-report-", 0) == 0) names.push_back(e.path().filename());
  return names;
}

// SIGINT, SIGTERM or SIGHUP while the plot is written: the temporary file goes, the program dies
// of the signal, and no output is made. A temporary file that SIGKILL left is removed by the next
// run for the same output once it is older than that run and no one holds it.
TEST(ReportProgram, AnInterruptedWriteLeavesNothingBehind) {
  TempDir dir;
  WriteFileBytes(dir.File("BIG.LOG"), LargeLog(300000));
  auto interrupt = [&](int signal) {
    const std::string path = dir.File("plot.svg");
    pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      if (chdir(dir.path.c_str()) != 0) _exit(126);
      execl(Program.c_str(), Program.c_str(), "-o", "plot.svg", "BIG.LOG", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Stopped as soon as its temporary file is there, so that the signal lands during the write.
    bool seen = false;
    for (int i = 0; i < 20000 && !seen; ++i) {
      seen = !Temporaries(dir.path).empty();
      if (!seen) usleep(500);
    }
    kill(pid, SIGSTOP);
    seen = !Temporaries(dir.path).empty();
    kill(pid, signal);
    kill(pid, SIGCONT);
    int status = 0;
    waitpid(pid, &status, 0);
    return std::make_pair(seen, status);
  };
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    auto [seen, status] = interrupt(signal);
    ASSERT_TRUE(seen) << "the program ended before its temporary file was seen";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(Temporaries(dir.path), std::vector<std::string>{});
    EXPECT_FALSE(FileExists(dir.File("plot.svg")));
  }

  // SIGKILL leaves it; a later run for the same output removes it, not those of other outputs nor
  // one that a live run holds.
  auto [seen, status] = interrupt(SIGKILL);
  ASSERT_TRUE(seen);
  std::vector<std::string> left = Temporaries(dir.path);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(".quadrel-report-plot.svg-", 0), 0u) << left[0];
  const std::string other = dir.File(".quadrel-report-other.svg-Ab12Cd");
  const std::string held = dir.File(".quadrel-report-plot.svg-Held00");
  WriteFileBytes(other, "x");
  WriteFileBytes(held, "x");
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const std::string& name : {dir.File(left[0]), other, held})
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), past, 0), 0);
  const int holder = open(held.c_str(), O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  WriteFileBytes(dir.File("SMALL.LOG"), GoodLog());
  RunResult r = RunProgram({Program, "-o", "plot.svg", "SMALL.LOG"}, dir.path);
  close(holder);
  EXPECT_EQ(r.status, 0) << r.err;
  left = Temporaries(dir.path);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".quadrel-report-other.svg-Ab12Cd",
                                            ".quadrel-report-plot.svg-Held00"}));
}

TEST(ReportProgram, InputsThatAreNoRegularFilesOrHugeAreRefusedInBoundedMemory) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo.LOG").c_str(), 0600), 0);
  // A sparse file of 1 GiB of zeros, and one that begins with a log line: the first is refused
  // after its first line, the second is read through in the same small memory.
  for (const char* name : {"zeros.LOG", "huge.LOG"}) {
    int fd = open(dir.File(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    if (std::string(name) == "huge.LOG") {
      std::string start = GoodLog();
      ASSERT_EQ(write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    }
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
    close(fd);
  }
  // 64 MiB of address space is far below the file sizes; 20 s of processor time is far above
  // what reading takes (a hang is stopped by the run's own limit).
  // AddressSanitizer reserves terabytes of address space for itself, so there only the time is
  // bounded and the memory bound is the ordinary build's to check.
#if defined(__SANITIZE_ADDRESS__)
  const std::vector<Limit> limits = {{RLIMIT_CPU, 20}};
#else
  const std::vector<Limit> limits = {{RLIMIT_AS, uint64_t{64} << 20}, {RLIMIT_CPU, 20}};
#endif
  struct Case {
    std::string file;
    int status;
    const char* message;
  } const cases[] = {
      {"/dev/zero", 2, "not a regular file"},
      {"fifo.LOG", 2, "not a regular file"},
      {"zeros.LOG", 2, "not a Quadrel log"},
      {"huge.LOG", 0, ""},
  };
  for (const Case& c : cases) {
    RunResult r = RunProgram({Program, "--csv", "-o", "out.csv", c.file}, dir.path, "", limits);
    EXPECT_EQ(r.status, c.status) << c.file << ": " << r.err;
    if (c.status != 0) {
      EXPECT_EQ(Lines(r.err), 1u) << c.file << ": " << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << ": " << r.err;
      EXPECT_FALSE(FileExists(dir.File("out.csv"))) << c.file;
    } else {
      EXPECT_EQ(Lines(ReadFileBytes(dir.File("out.csv"))), 5u);
      std::remove(dir.File("out.csv").c_str());
    }
  }
}

TEST(ReportProgram, AnOutputIsReplacedWholeOrNotAtAllAndNeverAnInput) {
  TempDir dir;
  WriteFileBytes(dir.File("IN.LOG"), GoodLog());
  const std::string log = GoodLog();
  auto onlyFiles = [&](std::vector<std::string> expected) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    return names == expected;
  };

  // A write that fails part way (a file size limit, its signal at the system's default): the
  // program takes it as a full disk, the old file stays, and so does nothing else.
  WriteFileBytes(dir.File("plot.svg"), "keep me");
  RunResult r =
      RunProgram({Program, "--force", "-o", "plot.svg", "IN.LOG"}, dir.path, "", {{RLIMIT_FSIZE, 4096}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write plot.svg: File too large"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(dir.File("plot.svg")), "keep me");
  EXPECT_TRUE(onlyFiles({"IN.LOG", "plot.svg"}));

  // The output may not be an input, by its name, another name or a link to it, --force or not.
  ASSERT_EQ(link(dir.File("IN.LOG").c_str(), dir.File("SAME.LOG").c_str()), 0);
  ASSERT_EQ(symlink("IN.LOG", dir.File("to-in.svg").c_str()), 0);
  for (const char* target : {"IN.LOG", "./IN.LOG", "SAME.LOG", "to-in.svg"}) {
    for (bool force : {false, true}) {
      std::vector<std::string> args = {Program, "-o", target, "IN.LOG"};
      if (force) args.insert(args.begin() + 1, "--force");
      r = RunProgram(args, dir.path);
      EXPECT_EQ(r.status, 1) << target;
      EXPECT_NE(r.err.find("one of the inputs"), std::string::npos) << target << ": " << r.err;
      EXPECT_EQ(ReadFileBytes(dir.File("IN.LOG")), log) << target;
    }
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("to-in.svg")));

  // A dangling link is a file that exists: refused without --force; with it the link itself is
  // replaced, and nothing is created where it pointed.
  ASSERT_EQ(symlink("elsewhere/gone.svg", dir.File("dangling.svg").c_str()), 0);
  r = RunProgram({Program, "-o", "dangling.svg", "IN.LOG"}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling.svg")));
  r = RunProgram({Program, "--force", "-o", "dangling.svg", "IN.LOG"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::is_symlink(dir.File("dangling.svg")));
  EXPECT_TRUE(ReadPlot(ReadFileBytes(dir.File("dangling.svg"))).wellFormed);
  EXPECT_FALSE(FileExists(dir.File("elsewhere")));

  // A replaced file gets the usual permissions, not those of a private temporary file.
  struct stat st;
  ASSERT_EQ(stat(dir.File("dangling.svg").c_str(), &st), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  EXPECT_TRUE(onlyFiles({"IN.LOG", "SAME.LOG", "plot.svg", "to-in.svg", "dangling.svg"}));
}

TEST(ReportProgram, ActionsAskedForAndTheSummary) {
  TempDir dir;
  std::string log = GoodLog() + ActionHeader("Action 5:") + CycleLine(64, Method::Ssa, 5000) +
                    CycleLine(64, Method::Ssa, 5100) + CycleLine(128, Method::Ssa, 6000);
  WriteFileBytes(dir.File("A.LOG"), log);
  RunResult r = RunProgram({Program, "--summary", "A.LOG"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "action 4: classic never fastest; Karatsuba never fastest; Toom-3 never fastest; SSA never fastest\n"
      "action 5: SSA fastest from 64 bits\n");

  r = RunProgram({Program, "--action", "5", "--csv", "A.LOG"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "action,bits,method,cycles,suspect\n5,64,SSA,5000,1\n5,64,SSA,5100,0\n5,128,SSA,6000,0\n");

  // The plot to a file and the summary to standard output at once; -a and --action= are the same.
  r = RunProgram({Program, "-a", "4", "--action=5", "-s", "-o", "both.svg", "A.LOG"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), 2u) << r.out;
  PlotContent plot = ReadPlot(ReadFileBytes(dir.File("both.svg")));
  ASSERT_TRUE(plot.wellFormed) << plot.error;
  EXPECT_EQ(plot.plots.size(), 2u);

  // An action without cycle lines in the logs given is bad input.
  r = RunProgram({Program, "--action", "3", "-o", "none.svg", "A.LOG"}, dir.path);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(Lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("action 3"), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(dir.File("none.svg")));
}

}  // namespace
