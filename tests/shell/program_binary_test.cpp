// The program binary itself, started as a user starts it: with a script on a pipe (the headless
// back-end), and in a real terminal under tmux. Each test works in a temporary directory of its own,
// where the program writes its log file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quadrel_texts.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of a log file, Windows-1252 turned into UTF-8 (only the letters the catalogue uses
// beyond ASCII occur), trailing blanks cut.
std::vector<std::string> LogFileLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t at = 0; at + 82 <= bytes.size(); at += 82) {
    std::string line;
    for (size_t i = 0; i < 80; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[at + i]);
      if (c < 0x80) {
        line += static_cast<char>(c);
      } else {
        line += static_cast<char>(0xC0 | (c >> 6));
        line += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

fs::path OnlyLogFile(const fs::path& dir) {
  fs::path found;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".LOG") {
      found = entry.path();
      ++count;
    }
  }
  EXPECT_EQ(count, 1);
  return found;
}

class ProgramBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quadrel_binary_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program in `cwd` with `script` on standard input and `options` on its command line;
  // returns its exit code (-1 when it died of a signal). `redirections` replaces the usual ones of
  // standard output and error.
  int RunScript(const std::string& script, const fs::path& cwd, const std::string& redirections = "",
                const std::string& options = "") {
    std::ofstream(dir_ / "script") << script;
    const std::string command =
        "cd '" + cwd.string() + "' && '" QUADREL_BINARY "' " + options + " < '" + (dir_ / "script").string() +
        "' " +
        (redirections.empty() ? "> '" + (dir_ / "out").string() + "' 2> '" + (dir_ / "err").string() + "'"
                              : redirections);
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

TEST_F(ProgramBinaryTest, AScriptedRunEchoesEveryLogLineAsUtf8) {
  // Action 3, cancelled at its 40th poll; German, so that a line with a letter beyond ASCII comes.
  const int code = RunScript("poll 40 117\n113\n132\n", dir_);
  EXPECT_EQ(code, 0);  // end of input closes the main window
  const std::vector<std::string> out = Lines(ReadText(dir_ / "out"));
  const std::vector<std::string> file = LogFileLines(ReadText(OnlyLogFile(dir_)));
  EXPECT_EQ(out, file);
  ASSERT_GE(out.size(), 3u);
  EXPECT_NE(out[out.size() - 2].find("Sprache \xC3\xA4ndert in Deutsch"), std::string::npos);
  EXPECT_NE(out.back().find("Logging geended"), std::string::npos);
  bool action3 = false;
  for (const std::string& line : out) action3 |= line.find("Action 3:") != std::string::npos;
  EXPECT_TRUE(action3);
  EXPECT_EQ(ReadText(dir_ / "err"),
            "quadrel: log written to " + OnlyLogFile(dir_).filename().string() + "\n");
}

TEST_F(ProgramBinaryTest, ADirectoryWhereNoFileCanBeMadeKeepsTheLogInMemoryAndSaysSo) {
  // Nothing can be created in /proc, not even by root.
  const int code = RunScript("117\n", "/proc");
  EXPECT_EQ(code, 0);
  const std::string out = ReadText(dir_ / "out");
  EXPECT_NE(out.find("Disk-logging fails"), std::string::npos);
  EXPECT_NE(out.find("Calculation cancelled"), std::string::npos);
  const std::string err = ReadText(dir_ / "err");
  EXPECT_EQ(err.rfind("quadrel: no log file: ", 0), 0u) << err;
  EXPECT_NE(err.find(" could not be created ("), std::string::npos) << err;
  EXPECT_NE(err.find("); the lines were kept in memory only\n"), std::string::npos) << err;
}

// Every core: action 5's log says how many threads SSA runs on, right after the header lines, and
// from which size; the action is cancelled at the 3,000th poll, and the program goes on to its end.
TEST_F(ProgramBinaryTest, WithThreadsAllActionFiveLogsTheThreadCount) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const int cores = CPU_COUNT(&set);
  EXPECT_EQ(RunScript("poll 3000 117\n115\n", dir_, "", "--threads all"), 0);
  const std::vector<std::string> out = Lines(ReadText(dir_ / "out"));
  size_t at = 0;
  while (at < out.size() && out[at].find("Test SSA with optimal value of k & Sel") == std::string::npos) ++at;
  ASSERT_LT(at + 2, out.size());
  EXPECT_NE(out[at + 1].find("-----"), std::string::npos);
  if (cores > 1) {
    EXPECT_EQ(out[at + 2].substr(9), "SSA runs on " + std::to_string(cores) + " threads");
    ASSERT_LT(at + 3, out.size());
    EXPECT_EQ(out[at + 3].substr(9), "SSA on threads from 2,031,616 bits");  // its first size that large
  } else
    EXPECT_EQ(out[at + 2].find("SSA runs on"), std::string::npos);
  EXPECT_NE(out.back().find("Logging disabled"), std::string::npos);
  EXPECT_EQ(ReadText(dir_ / "err"),
            "quadrel: log written to " + OnlyLogFile(dir_).filename().string() + "\n");
}

TEST_F(ProgramBinaryTest, OptionsAnswerAsLinuxProgramsDo) {
  struct Case {
    const char* options;
    int code;
    const char* out;  // the start of standard output
    const char* err;  // all of standard error
  };
  const Case cases[] = {
      {"--help", 0, "Usage: quadrel [-t N | --threads N] [--log FILE]\n", ""},
      {"-h", 0, "Usage: quadrel", ""},
      {"--version", 0, "Quadrel Program Version " QUADREL_VERSION "\n", ""},
      {"--bogus", 64, "", "quadrel: unrecognized option '--bogus'\n"},
      {"foo.txt", 64, "", "quadrel: unexpected argument 'foo.txt'\n"},
      {"-t 2 foo.txt", 64, "", "quadrel: unexpected argument 'foo.txt'\n"},
      {"-", 64, "", "quadrel: unexpected argument '-'\n"},
      {"-t 0", 64, "", "quadrel: invalid thread count '0' (expected 1 to 256 or all)\n"},
      {"-t0", 64, "", "quadrel: invalid thread count '0' (expected 1 to 256 or all)\n"},
      {"-t 257", 64, "", "quadrel: invalid thread count '257' (expected 1 to 256 or all)\n"},
      {"-t=2", 64, "", "quadrel: invalid thread count '=2' (expected 1 to 256 or all)\n"},
      {"--threads=two", 64, "", "quadrel: invalid thread count 'two' (expected 1 to 256 or all)\n"},
      {"--threads=", 64, "", "quadrel: invalid thread count '' (expected 1 to 256 or all)\n"},
      {"-t", 64, "", "quadrel: option '-t' needs a thread count (1 to 256 or all)\n"},
      {"--threads", 64, "", "quadrel: option '--threads' needs a thread count (1 to 256 or all)\n"},
      {"--log", 64, "", "quadrel: option '--log' needs a file name\n"},
      {"--log=", 64, "", "quadrel: option '--log' needs a file name\n"},
      {"--log ''", 64, "", "quadrel: option '--log' needs a file name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(RunScript("", dir_, "", c.options), c.code);
    EXPECT_EQ(ReadText(dir_ / "out").rfind(c.out, 0), 0u) << ReadText(dir_ / "out");
    EXPECT_EQ(ReadText(dir_ / "err"), c.err);
  }
  // Nothing ran: no log file was made.
  for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_NE(entry.path().extension(), ".LOG");

  // -t2 and -tall are -t 2 and -t all: the program runs (and says so on standard error at its end).
  for (const char* options : {"-t2", "-tall", "--threads=3 -t 1"}) {
    SCOPED_TRACE(options);
    const fs::path run = dir_ / "run";
    fs::remove_all(run);
    fs::create_directories(run);
    EXPECT_EQ(RunScript("117\n", run, "", options), 0);
    EXPECT_EQ(ReadText(dir_ / "err").rfind("quadrel: log written to ", 0), 0u) << ReadText(dir_ / "err");
  }

  // --help tells the exit statuses, the log's place and the headless script, in the words the
  // README gives for them.
  EXPECT_EQ(RunScript("", dir_, "", "--help"), 0);
  const std::string help = ReadText(dir_ / "out");
  const std::string statuses = ReadText(QUADREL_SOURCE_DIR "/docs/exit-statuses.txt");
  ASSERT_FALSE(statuses.empty());
  EXPECT_NE(help.find("Exit status:\n" + statuses), std::string::npos) << help;
  EXPECT_NE(ReadText(QUADREL_SOURCE_DIR "/README.md").find(statuses), std::string::npos)
      << "the README's exit statuses are not those of docs/exit-statuses.txt";
  for (const char* words : {"MMDDhhmm.LOG", "script of input events", "--log FILE"})
    EXPECT_NE(help.find(words), std::string::npos) << words;
}

// A log line's text after its time.
std::string Text(const std::string& line) {
  return line.size() > 9 ? line.substr(9) : std::string();
}

// Whether bytes are whole log lines only: 82 bytes each, the time in front, CR LF at the end.
::testing::AssertionResult WholeLogLines(const std::string& bytes) {
  if (bytes.empty() || bytes.size() % 82 != 0)
    return ::testing::AssertionFailure() << bytes.size() << " bytes, not a whole number of lines";
  for (size_t at = 0; at < bytes.size(); at += 82) {
    if (bytes[at + 2] != ':' || bytes[at + 5] != ':' || bytes.compare(at + 80, 2, "\r\n") != 0)
      return ::testing::AssertionFailure() << "line " << at / 82 << " is torn: " << bytes.substr(at, 82);
  }
  return ::testing::AssertionSuccess();
}

// Started with standard descriptors closed, the program must not take one of their numbers for the
// log file: neither the echo nor a script note may land in it.
TEST_F(ProgramBinaryTest, ClosedStandardDescriptorsDoNotBecomeTheLogFile) {
  const std::string err = "2> '" + (dir_ / "err").string() + "'";
  const std::string out = "> '" + (dir_ / "out").string() + "'";
  for (const std::string& redirections : std::vector<std::string>{">&- " + err, out + " 2>&-", ">&- 2>&-"}) {
    SCOPED_TRACE(redirections);
    fs::remove_all(dir_ / "run");
    fs::create_directories(dir_ / "run");
    EXPECT_EQ(RunScript("frobnicate\n117\n", dir_ / "run", redirections), 0);
    const std::string log = ReadText(OnlyLogFile(dir_ / "run"));
    EXPECT_TRUE(WholeLogLines(log));
    EXPECT_EQ(log.find("script line"), std::string::npos);
    EXPECT_NE(log.find("Calculation cancelled"), std::string::npos);
  }
}

// A file size limit of 32 KiB, its signal left at the system's default (which would end the
// program in the middle of a line): the program takes it as a full disk. The log file keeps whole
// lines only, the echo goes on with "Write to disk fails" and the error number (27, EFBIG), and the
// program says at its end which file failed and why.
TEST_F(ProgramBinaryTest, AFullDiskLeavesWholeLinesAndANoteOnStandardError) {
  std::ofstream(dir_ / "script") << "114\n";
  // The limit is the program's alone: its echo goes through a pipe to a file without one.
  const std::string command = "cd '" + dir_.string() +
                              "' && trap - XFSZ && (ulimit -f 32 && exec '" QUADREL_BINARY
                              "' < script 2> err) | cat > out; exit \\${PIPESTATUS[0]}";
  const int status = std::system(("bash -c \"" + command + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const fs::path log = OnlyLogFile(dir_);
  const std::string bytes = ReadText(log);
  EXPECT_TRUE(WholeLogLines(bytes));
  EXPECT_EQ(bytes.size(), 32768 / 82 * 82);
  const std::vector<std::string> out = Lines(ReadText(dir_ / "out"));
  const auto failed = std::find_if(out.begin(), out.end(), [](const std::string& line) {
    return line.find("Write to disk fails") != std::string::npos;
  });
  ASSERT_NE(failed, out.end());
  EXPECT_EQ(failed->substr(failed->size() - 3), " 27") << *failed;
  // Right after the line that met the limit, which the memory log and the echo still have; the echo
  // ends as after any end.
  EXPECT_EQ(static_cast<size_t>(failed - out.begin()), bytes.size() / 82 + 1);
  EXPECT_EQ(Text(out.back()), "Logging disabled");
  const std::string err = ReadText(dir_ / "err");
  EXPECT_EQ(err, "quadrel: log file " + log.filename().string() +
                     " cut short (File too large): it holds whole lines up to there, the lines after it were "
                     "kept in the memory log only\n");

  // The note after the run goes to a reader that went away: no death by SIGPIPE at the very end.
  fs::remove(log);
  const std::string piped = "cd '" + dir_.string() +
                            "' && trap - XFSZ && ulimit -f 32 && '" QUADREL_BINARY
                            "' < script 2>&1 | head -1 > /dev/null; exit \\${PIPESTATUS[0]}";
  const int pipedStatus = std::system(("bash -c \"" + piped + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(pipedStatus));
  EXPECT_EQ(WEXITSTATUS(pipedStatus), 0);
}

// The program started in the test directory with its script on a pipe that stays open until
// CloseScript (or with the file `input` as its standard input), standard output and error to
// files; its lines can be watched while it runs.
class RunningProgram {
 public:
  explicit RunningProgram(const fs::path& dir, const char* input = nullptr) : dir_(dir) {
    int in[2];
    EXPECT_EQ(pipe(in), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(input ? open(input, O_RDONLY) : in[0], 0);
      const int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      close(in[0]);
      close(in[1]);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execl(QUADREL_BINARY, QUADREL_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    script_ = in[1];
  }
  ~RunningProgram() {
    CloseScript();
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void Send(const std::string& lines) {
    EXPECT_EQ(write(script_, lines.data(), lines.size()), ssize_t(lines.size()));
  }
  void CloseScript() {
    if (script_ >= 0) close(script_), script_ = -1;
  }
  // Waits up to `seconds` for `text` in the echoed log.
  bool WaitFor(const std::string& text, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (ReadText(dir_ / "out").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void Signal(int signal) { kill(pid_, signal); }
  // The peak resident memory so far, in KiB.
  long PeakKiB() const {
    const std::string status = ReadText("/proc/" + std::to_string(pid_) + "/status");
    const size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
  }
  std::string Errors() const { return ReadText(dir_ / "err"); }
  // The exit status (-1 - n after death by signal n), waiting up to 20 s.
  int Status() {
    for (int i = 0; i < 4000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1 - WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1000;
  }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  int script_ = -1;
  bool reaped_ = false;
};

bool IsSeparator(const std::string& line) {
  return line.find("----------") != std::string::npos;
}

// The file that --log names, created new: two runs in one minute keep both logs when each names
// its own, and an existing file is never touched. The last line on standard error says where the
// log went, or why there is no file (its other forms: tests/shell/command_loop_test.cpp).
TEST_F(ProgramBinaryTest, LogNamesTheLogFileAndTheEndLineSaysWhereItWent) {
  std::ofstream(dir_ / "existing.log") << "keep me";
  struct Case {
    const char* options;
    const char* err;      // all of standard error
    const char* written;  // the file that holds the log, or nullptr
  };
  const Case cases[] = {
      {"--log first.log", "quadrel: log written to first.log\n", "first.log"},
      {"--log=second.log", "quadrel: log written to second.log\n", "second.log"},
      {"--log existing.log",
       "quadrel: no log file: existing.log could not be created (File exists: an existing file is never "
       "touched); the lines were kept in memory only\n",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(RunScript("117\n", dir_, "", c.options), 0);
    EXPECT_EQ(ReadText(dir_ / "err"), c.err);
    const std::string out = ReadText(dir_ / "out");
    EXPECT_EQ(out.find("Disk-logging fails") != std::string::npos, c.written == nullptr) << out;
    if (c.written) {
      const std::string bytes = ReadText(dir_ / c.written);
      EXPECT_TRUE(WholeLogLines(bytes));
      EXPECT_EQ(LogFileLines(bytes), Lines(out));
    }
  }
  EXPECT_TRUE(fs::exists(dir_ / "first.log"));
  EXPECT_TRUE(fs::exists(dir_ / "second.log"));
  EXPECT_EQ(ReadText(dir_ / "existing.log"), "keep me");
  for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_NE(entry.path().extension(), ".LOG");
}

// SIGTERM and SIGINT count as closing the main window: the running action ends at its next poll
// with its closing separator, the log closes with its last line, and the status is 128 + n. The same
// while the program waits for its next script line. The action is action 3, whose schedule takes
// minutes: signalled once its first cycle line is out, it can only have been cut.
TEST_F(ProgramBinaryTest, AnEndSignalClosesTheLogAsANormalEndWouldAndGives128PlusItsNumber) {
  struct Case {
    int signal;
    bool duringAction;
  };
  for (const Case c : {Case{SIGTERM, true}, Case{SIGINT, true}, Case{SIGHUP, false}, Case{SIGTERM, false}}) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.duringAction ? " during action 3" : " while waiting"));
    const fs::path run = dir_ / std::to_string(c.signal + 100 * c.duringAction);
    fs::create_directories(run);
    RunningProgram program(run);
    if (c.duringAction) {
      program.Send("113\n");
      ASSERT_TRUE(program.WaitFor("ClassicCycles"));
    } else {
      program.Send("117\n");
      ASSERT_TRUE(program.WaitFor("Calculation cancelled"));
    }
    program.Signal(c.signal);
    EXPECT_EQ(program.Status(), 128 + c.signal);
    const std::string bytes = ReadText(OnlyLogFile(run));
    EXPECT_TRUE(WholeLogLines(bytes));
    const std::vector<std::string> file = LogFileLines(bytes);
    ASSERT_GE(file.size(), 3u);
    EXPECT_EQ(Text(file.back()), "Logging disabled");
    if (c.duringAction) {
      EXPECT_TRUE(IsSeparator(file[file.size() - 2])) << file[file.size() - 2];
      // Cut: the schedule's last size (3,037,000,480 bits) was never reached.
      for (const std::string& line : file) EXPECT_EQ(line.find("3,037,000,480 bits"), std::string::npos);
    }
    EXPECT_EQ(Lines(ReadText(run / "out")), file);
  }
}

// Under little memory (a limit on the address space) the program either runs, with every log line
// echoed even when the memory log or a dump's storage cannot be had, or stops with one line and
// status 3: it never aborts or crashes. Below some limit the system cannot even load the program
// (status 127 from the loader, before any of it runs); the band above it, where the program starts
// but cannot have the memory it needs, is found at run time: its place and width are the machine's.
TEST_F(ProgramBinaryTest, UnderLittleMemoryTheProgramRunsOrStopsWithOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot start in so small an address space";
#endif
  std::ofstream(dir_ / "script") << "117\n";
  struct Result {
    int code;
    std::string err;
    std::vector<std::string> out;
  };
  auto runAt = [&](int kib) {
    const fs::path run = dir_ / std::to_string(kib);
    fs::create_directories(run);
    const std::string command = "cd '" + run.string() + "' && ulimit -v " + std::to_string(kib) +
                                " && '" QUADREL_BINARY "' < ../script > out 2> err";
    const int status = std::system(("bash -c \"" + command + "\"").c_str());
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(run / "err"),
             Lines(ReadText(run / "out"))};
    fs::remove_all(run);
    return r;
  };
  // The least limit at which the program starts at all, to 4 KiB: upwards in steps of 64 KiB (a
  // limit below it fails at once), then halving the step.
  int fails = 4096, loads = fails;
  ASSERT_EQ(runAt(fails).code, 127);
  while (loads < 32768 && runAt(loads += 64).code == 127) fails = loads;
  ASSERT_LT(loads, 32768) << "not loaded with 32 MiB";
  while (loads - fails > 4) {
    const int middle = (fails + loads) / 2;
    (runAt(middle).code == 127 ? fails : loads) = middle;
  }
  // From there up: status 3 and its one line, until the program runs; then it runs also where the
  // memory log fits beside it.
  int band = 0, runsAt = 0;
  std::vector<Result> ran;
  for (int kib = loads; kib < 16384 && runsAt == 0; kib += 16) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    Result r = runAt(kib);
    if (r.code == 3) {
      ++band;
      EXPECT_EQ(r.err, "quadrel: not enough memory for the program itself; it stops.\n");
      continue;
    }
    ASSERT_EQ(r.code, 0) << r.err;
    runsAt = kib;
    ran.push_back(std::move(r));
  }
  ASSERT_GT(runsAt, 0);
  ran.push_back(runAt(runsAt + 2048));
  for (const Result& r : ran) {
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(Text(r.out.back()), "Logging disabled");
    bool cancelled = false, clock = false;
    for (const std::string& line : r.out) {
      cancelled |= Text(line) == "Calculation cancelled";
      clock |= Text(line).rfind("Number_of_cycles_per_second =", 0) == 0;  // with its figure or a note
    }
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(clock);
  }
  std::printf("the loader fails at %d KiB; status 3 from %d KiB in %d steps of 16 KiB; runs at %d KiB\n",
              fails, loads, band, runsAt);
  if (band == 0)
    GTEST_SKIP() << "no band here: the loader fails (127) at " << fails << " KiB and the program runs at "
                 << loads << " KiB; the death test covers status 3";
}

// A script line that never ends (/dev/zero) is read in bounded memory and gets its note at once;
// the program still answers a signal.
TEST_F(ProgramBinaryTest, AnEndlessScriptLineIsReadInBoundedMemory) {
  RunningProgram program(dir_, "/dev/zero");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (program.Errors().empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(program.Errors(), "script line 1: longer than 4,096 bytes; skipped\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // gigabytes of zeros meanwhile
  const long peak = program.PeakKiB();
  EXPECT_GT(peak, 0);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(peak, 256 * 1024);  // the sanitizer's own memory on top
#else
  EXPECT_LT(peak, 64 * 1024);
#endif
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Status(), 128 + SIGTERM);
  EXPECT_EQ(Text(LogFileLines(ReadText(OnlyLogFile(dir_))).back()), "Logging disabled");
}

// A second signal ends the program at once: the handler writes the prepared last line itself, and
// nothing else comes (an action ended by the first would still write its closing separator). Both
// signals wait while the program is stopped, so that the second is taken before the program could
// act on the first.
TEST_F(ProgramBinaryTest, ASecondSignalEndsAtOnceWithTheLastLineWritten) {
  RunningProgram program(dir_);
  program.Send("113\n");
  ASSERT_TRUE(program.WaitFor("ClassicCycles"));
  program.Signal(SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const size_t linesWhenStopped = LogFileLines(ReadText(OnlyLogFile(dir_))).size();
  program.Signal(SIGTERM);
  program.Signal(SIGINT);
  program.Signal(SIGCONT);
  const int status = program.Status();
  EXPECT_TRUE(status == 128 + SIGTERM || status == 128 + SIGINT) << status;
  const std::string bytes = ReadText(OnlyLogFile(dir_));
  EXPECT_TRUE(WholeLogLines(bytes));
  const std::vector<std::string> file = LogFileLines(bytes);
  ASSERT_EQ(file.size(), linesWhenStopped + 1);
  EXPECT_EQ(Text(file.back()), "Logging disabled");
  EXPECT_EQ(file.back().substr(0, 8), file[file.size() - 2].substr(0, 8)) << "the time of the line before";
}

// A reader that stops early (`| head -1`) does not end the program: the echo stops, the log file is
// complete.
TEST_F(ProgramBinaryTest, AReaderThatGoesAwayStopsTheEchoNotTheRun) {
  std::ofstream(dir_ / "script") << "114\n";
  const std::string command = "cd '" + dir_.string() +
                              "' && '" QUADREL_BINARY
                              "' < script 2> err | head -1 > out; exit \\${PIPESTATUS[0]}";
  const int status = std::system(("bash -c \"" + command + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadText(dir_ / "out").find("Storage logging enabeled"), std::string::npos);
  const std::string bytes = ReadText(OnlyLogFile(dir_));
  EXPECT_TRUE(WholeLogLines(bytes));
  const std::vector<std::string> file = LogFileLines(bytes);
  ASSERT_GE(file.size(), 3u);
  EXPECT_EQ(Text(file.back()), "Logging disabled");
  EXPECT_TRUE(IsSeparator(file[file.size() - 2]));  // action 4 ran to its end
  EXPECT_EQ(ReadText(dir_ / "err"),
            "quadrel: log written to " + OnlyLogFile(dir_).filename().string() + "\n");
}

// A terminal session under tmux: the keys a user presses, the screen they see.
class TerminalSession {
 public:
  // `tag` tells apart the sessions that one test starts one after another: each has a server of its
  // own, since the one before may still be going away. With `shell` the pane runs an interactive
  // shell with job control instead, for the test to type in.
  TerminalSession(const fs::path& dir, const std::string& tag = "", int columns = 132, bool shell = false)
      : socket_("quadrel_test_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + tag) {
    Tmux("new-session -d -s q -x " + std::to_string(columns) + " -y 50 -c '" + dir.string() + "' " +
         (shell ? std::string("'bash --norc --noprofile -i'")
                : std::string("\"'" QUADREL_BINARY "'; echo QUADREL-ENDED \\$?; sleep 60\"")));
  }
  // Types a line into the shell and presses Enter.
  void Type(const std::string& line) {
    Tmux("send-keys -t q -l \"" + line + "\"");
    Tmux("send-keys -t q Enter");
  }
  ~TerminalSession() { Tmux("kill-server"); }

  void Keys(const std::string& keys) {
    std::stringstream in(keys);
    for (std::string key; in >> key;) {
      Tmux("send-keys -t q " + key);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  }
  std::string Screen() { return Output("capture-pane -t q -p"); }
  // Waits up to `seconds` for `text` to appear on the screen.
  bool WaitFor(const std::string& text, double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The program's process: the child of the pane's shell.
  pid_t ProgramPid() {
    const std::string shell = Output("display-message -p -t q '#{pane_pid}'");
    std::string children = ReadText("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                                    std::to_string(std::stoi(shell)) + "/children");
    return children.empty() ? 0 : std::stoi(children);
  }
  std::string Output(const std::string& arguments) {
    std::string text;
    if (FILE* p = popen(("env -u TMUX tmux -L " + socket_ + " " + arguments + " 2>/dev/null").c_str(), "r")) {
      char buffer[4096];
      size_t got;
      while ((got = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, got);
      pclose(p);
    }
    return text;
  }

 private:
  void Tmux(const std::string& arguments) {
    std::system(("env -u TMUX tmux -L " + socket_ + " " + arguments + " > /dev/null 2>&1").c_str());
  }
  std::string socket_;
};

// Processor time (user + system) of a process, in clock ticks.
long CpuTicks(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream in(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

TEST_F(ProgramBinaryTest, InARealTerminalTheMenusViewersAndExitWork) {
  if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TerminalSession tmux(dir_);
  ASSERT_TRUE(tmux.WaitFor("Date")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitFor("-------------------------------------------------------------------\n\n"));

  // An idle program uses no processor time.
  const pid_t pid = tmux.ProgramPid();
  ASSERT_GT(pid, 0);
  const long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LE(CpuTicks(pid) - before, 5) << "ticks used in one idle second";

  // The Action menu by keyboard; action 6 is its sixth entry.
  tmux.Keys("F10");
  ASSERT_TRUE(tmux.WaitFor("Test SSA C++ with acyclic convolution")) << tmux.Screen();
  tmux.Keys("Down Down Down Down Down Enter");
  ASSERT_TRUE(tmux.WaitFor("SquareSSA")) << tmux.Screen();

  // Action 3 runs for long; the menu answers meanwhile and its Cancel ends the run.
  tmux.Keys("F10 Down Down Enter");
  ASSERT_TRUE(tmux.WaitFor("ClassicCycles")) << tmux.Screen();
  tmux.Keys("F10");
  ASSERT_TRUE(tmux.WaitFor("Cancel calculation")) << tmux.Screen();
  tmux.Keys("Up Up Enter");  // from the first entry up past Exit and the separator to Cancel

  // The log viewer: Program Log, Show Log; Page Down scrolls it.
  tmux.Keys("F10 Right Right Down Enter");
  ASSERT_TRUE(tmux.WaitFor("Log info")) << tmux.Screen();
  const std::string top = tmux.Screen();
  EXPECT_NE(top.find("Storage logging enabeled"), std::string::npos);
  tmux.Keys("PageDown");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_NE(tmux.Screen(), top);

  // Dutch (position 0 of the English language popup), then Exit (the last entry: Up from the top).
  tmux.Keys("F10 Right Enter");
  ASSERT_TRUE(tmux.WaitFor("Selecteer 'Actie' en maak een keus")) << tmux.Screen();
  tmux.Keys("F10 Up Enter");
  ASSERT_TRUE(tmux.WaitFor("QUADREL-ENDED")) << tmux.Screen();

  // The terminal is back as it was: the program's screen is gone, the shell's line is there.
  const std::string after = tmux.Screen();
  EXPECT_EQ(after.find("Quadrel Program"), std::string::npos) << after;
  EXPECT_NE(after.find("QUADREL-ENDED 118"), std::string::npos) << after;
  EXPECT_EQ(tmux.Output("display-message -p -t q '#{alternate_on}'"), "0\n");

  // The log file in the current directory holds the same lines.
  const std::vector<std::string> file = LogFileLines(ReadText(OnlyLogFile(dir_)));
  std::string all;
  for (const std::string& line : file) all += line + "\n";
  for (const char* text :
       {"Action 6:", "SquareSSA", "Action 3:", "Wijzig taal in Nederlands", "Berekening afgebroken"}) {
    EXPECT_NE(all.find(text), std::string::npos) << text;
  }
  ASSERT_FALSE(file.empty());
  EXPECT_NE(file.back().find("Logging beeindigd"), std::string::npos);
  // Action 3 ended after the cancel with its closing separator, and the program went on.
  const size_t action3 = all.find("Action 3:");
  EXPECT_LT(action3, all.find("Wijzig taal in Nederlands"));
  EXPECT_EQ(all.find("Calculation cancelled"), std::string::npos);
}

// In a real terminal, Ctrl+C (SIGINT) and SIGTERM during an action close the program as its main
// window's close would: the log ends with "Logging disabled", the terminal is restored and the
// status is 130 or 143. Action 3, since action 4 is over before keys sent through tmux land.
TEST_F(ProgramBinaryTest, InARealTerminalCtrlCAndSigtermEndTheRunInOrder) {
  if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  for (const bool ctrlC : {true, false}) {
    SCOPED_TRACE(ctrlC ? "Ctrl+C" : "SIGTERM");
    const fs::path run = dir_ / (ctrlC ? "int" : "term");
    fs::create_directories(run);
    TerminalSession tmux(run, ctrlC ? "_int" : "_term");
    ASSERT_TRUE(tmux.WaitFor("Date", 20)) << tmux.Screen();
    tmux.Keys("F10 Down Down Enter");
    ASSERT_TRUE(tmux.WaitFor("ClassicCycles", 20)) << tmux.Screen();
    if (ctrlC) {
      tmux.Keys("C-c");
    } else {
      const pid_t pid = tmux.ProgramPid();
      ASSERT_GT(pid, 0);
      kill(pid, SIGTERM);
    }
    ASSERT_TRUE(tmux.WaitFor("QUADREL-ENDED")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find(ctrlC ? "QUADREL-ENDED 130" : "QUADREL-ENDED 143"), std::string::npos)
        << tmux.Screen();
    EXPECT_EQ(tmux.Output("display-message -p -t q '#{alternate_on}'"), "0\n");
    const std::string bytes = ReadText(OnlyLogFile(run));
    EXPECT_TRUE(WholeLogLines(bytes));
    const std::vector<std::string> file = LogFileLines(bytes);
    ASSERT_GE(file.size(), 3u);
    EXPECT_EQ(Text(file.back()), "Logging disabled");
    EXPECT_TRUE(IsSeparator(file[file.size() - 2]));
  }
}

// The terminal window closed (the tmux session killed: SIGHUP) during an action: the program still
// closes its log as after a normal end.
// Ctrl+Z during a run gives the shell its terminal back; `fg` sets every mode of the start again and
// draws the screen anew, so that the keys read as before: F10 Up Enter chooses Exit.
TEST_F(ProgramBinaryTest, InARealTerminalCtrlZAndFgKeepTheKeys) {
  if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TerminalSession tmux(dir_, "_z", 132, true);
  tmux.Type("'" QUADREL_BINARY "'");
  ASSERT_TRUE(tmux.WaitFor("Date", 20)) << tmux.Screen();
  tmux.Keys("F10 Down Down Enter");
  ASSERT_TRUE(tmux.WaitFor("ClassicCycles", 20)) << tmux.Screen();
  const std::string modes =
      "display-message -p -t q '#{alternate_on} #{keypad_cursor_flag} #{mouse_any_flag}'";
  EXPECT_EQ(tmux.Output(modes), "1 1 1\n");
  tmux.Keys("C-z");
  ASSERT_TRUE(tmux.WaitFor("Stopped")) << tmux.Screen();
  EXPECT_EQ(tmux.Output(modes), "0 0 0\n") << "the shell's terminal";
  tmux.Type("fg");
  ASSERT_TRUE(tmux.WaitFor("Action 3:")) << "the screen drawn again: " << tmux.Screen();
  EXPECT_EQ(tmux.Output(modes), "1 1 1\n");
  tmux.Keys("F10 Up Enter");
  ASSERT_TRUE(tmux.WaitFor("log written to", 20)) << tmux.Screen();
  tmux.Type("echo QUADREL-ENDED \\$?");
  EXPECT_TRUE(tmux.WaitFor("QUADREL-ENDED 118")) << tmux.Screen();
}

TEST_F(ProgramBinaryTest, InARealTerminalClosingTheTerminalClosesTheLog) {
  if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TerminalSession tmux(dir_);
  ASSERT_TRUE(tmux.WaitFor("Date")) << tmux.Screen();
  tmux.Keys("F10 Down Down Enter");
  ASSERT_TRUE(tmux.WaitFor("ClassicCycles", 20)) << tmux.Screen();
  tmux.Output("kill-session -t q");
  std::vector<std::string> file;
  for (int i = 0; i < 200; ++i) {
    file = LogFileLines(ReadText(OnlyLogFile(dir_)));
    if (!file.empty() && Text(file.back()) == "Logging disabled") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GE(file.size(), 3u);
  EXPECT_EQ(Text(file.back()), "Logging disabled");
  EXPECT_TRUE(IsSeparator(file[file.size() - 2]));
  EXPECT_TRUE(WholeLogLines(ReadText(OnlyLogFile(dir_))));
}

// The screen's last row, the status line.
std::string LastRow(const std::string& screen) {
  const std::vector<std::string> rows = Lines(screen);
  return rows.empty() ? "" : rows.back();
}

bool AllDigits(const std::string& text, const char* also = "") {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && !std::strchr(also, c)) return false;
  return true;
}

// Elapsed "m:ss" as seconds, or -1.
int Seconds(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.size() != colon + 3 || !AllDigits(text.substr(0, colon)) ||
      !AllDigits(text.substr(colon + 1)))
    return -1;
  return 60 * std::stoi(text.substr(0, colon)) + std::stoi(text.substr(colon + 1));
}

// A status row during action 3: "Action 3: m:ss | <size> bits | <method> | <menu label>".
struct RunningRow {
  int seconds = -1;
  std::string size, method;
};
bool ParseRunning(const std::string& row, RunningRow* out) {
  std::vector<std::string> parts;
  for (size_t at = 0;;) {
    const size_t bar = row.find(" | ", at);
    parts.push_back(row.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
    if (bar == std::string::npos) break;
    at = bar + 3;
  }
  if (parts.size() != 4 || parts[0].rfind("Action 3: ", 0) != 0 ||
      parts[3] != "Test 4 algorithms  with random input")
    return false;
  out->seconds = Seconds(parts[0].substr(10));
  const size_t bits = parts[1].find(" bits");
  out->size = parts[1].substr(0, bits);
  out->method = parts[2];
  return out->seconds >= 0 && bits != std::string::npos && bits + 5 == parts[1].size() &&
         AllDigits(out->size, ",") &&
         (out->method == "Classic" || out->method == "Karatsuba" ||
          out->method == "Toom-3 (cannot be interrupted)" || out->method == "SSA");
}

TEST_F(ProgramBinaryTest, InARealTerminalTheStatusLineSaysWhatRunsAndTheKeys) {
  if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TerminalSession tmux(dir_);
  // The clock is measured before anything else shows.
  EXPECT_TRUE(tmux.WaitFor("Measuring the processor clock\xE2\x80\xA6\n", 5)) << tmux.Screen();
  const std::string keys = "F10 Menu  Alt+A Action  F1 Help";
  ASSERT_TRUE(tmux.WaitFor(keys + "\n")) << tmux.Screen();
  EXPECT_EQ(Lines(tmux.Screen()).size(), 50u);
  EXPECT_EQ(LastRow(tmux.Screen()), keys);

  // Action 3: its number, elapsed time, size, method and label; the time grows.
  tmux.Keys("F10 Down Down Enter");
  RunningRow m;
  std::string row;
  int firstSeconds = -1, seconds = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end && (firstSeconds < 0 || seconds <= firstSeconds)) {
    row = LastRow(tmux.Screen());
    if (ParseRunning(row, &m)) {
      seconds = m.seconds;
      if (firstSeconds < 0) firstSeconds = seconds;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_GE(firstSeconds, 0) << row;
  EXPECT_GT(seconds, firstSeconds) << row;

  // A large Toom-3 run: the row says so while it runs, before its cycle line is written.
  std::string toomSize;
  const auto end2 = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (std::chrono::steady_clock::now() < end2 && toomSize.empty()) {
    const std::string screen = tmux.Screen();
    row = LastRow(screen);
    if (ParseRunning(row, &m) && m.method.rfind("Toom-3", 0) == 0 && m.size.size() >= 9) {
      toomSize = m.size;  // 1,000,000 bits or more
      for (const std::string& line : Lines(screen))
        EXPECT_FALSE(line.find(" " + toomSize + " bits") != std::string::npos &&
                     line.find("ToomCycles") != std::string::npos)
            << line;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(toomSize.empty()) << "no large Toom-3 run seen; last row: " << row;

  // Cancel calculation: the row says what ended and how.
  tmux.Keys("F10 Up Up Enter");
  ASSERT_TRUE(tmux.WaitFor("Action 3: Calculation cancelled after ", 120)) << tmux.Screen();
  const std::string ended = LastRow(tmux.Screen());
  const std::string cancelled = "Action 3: Calculation cancelled after ";
  const size_t bar = ended.find(" | ");
  EXPECT_EQ(ended.rfind(cancelled, 0), 0u) << ended;
  ASSERT_NE(bar, std::string::npos) << ended;
  EXPECT_GE(Seconds(ended.substr(cancelled.size(), bar - cancelled.size())), 0) << ended;
  EXPECT_EQ(ended.substr(bar), " | Test 4 algorithms  with random input");

  // At 80 x 24 the row is cut at the edge, not wrapped.
  ASSERT_GT(ended.size(), 80u);
  tmux.Output("resize-window -t q -x 80 -y 24");
  std::vector<std::string> rows;
  for (int i = 0; i < 50 && rows.size() != 24; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rows = Lines(tmux.Screen());
  }
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[23], ended.substr(0, 80));
  EXPECT_NE(rows[1].find("Action"), std::string::npos) << "the menu bar stays in view: " << rows[1];
  tmux.Keys("F10 Up Enter");  // Exit program
  ASSERT_TRUE(tmux.WaitFor("QUADREL-ENDED")) << tmux.Screen();
}

// Waits up to `seconds` for the status row to begin with `start`; returns the row.
std::string WaitForRow(TerminalSession& tmux, const std::string& start, double seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::string row;
  while (std::chrono::steady_clock::now() < end) {
    row = LastRow(tmux.Screen());
    if (row.rfind(start, 0) == 0) return row;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return row;
}

// In a real terminal, in English, German and Dutch: after an action ends by itself the status line
// says so, what its comparisons found and that Cancel calculation enables the actions again, and
// every word of its own, in the ended notice and in the keys, is in the current language.
TEST_F(ProgramBinaryTest, InARealTerminalTheStatusLineSpeaksOneLanguage) {
  if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TerminalSession tmux(dir_, "", 200);
  const char* const english[] = {"finished after", " after ",  "cancelled",   "(cannot be interrupted)",
                                 "compared",       "equal",    "differed",    "enables the actions",
                                 " Menu ",         " Action ", "Next window", "Close viewer"};
  auto expectNoEnglish = [&](const std::string& row) {
    for (const char* word : english) EXPECT_EQ(row.find(word), std::string::npos) << word << " in " << row;
  };
  ASSERT_EQ(WaitForRow(tmux, "F10 Menu  Alt+A Action  F1 Help", 20), "F10 Menu  Alt+A Action  F1 Help");

  // English: action 4 to its end (140 sizes, three products compared at each).
  tmux.Keys("F10 Down Down Down Enter");
  std::string row = WaitForRow(tmux, "Action 4: finished after ");
  EXPECT_NE(row.find(", 420 products compared, all equal | Cancel calculation enables the actions | Test 4 "
                     "algorithms with midsize random input"),
            std::string::npos)
      << row;
  tmux.Keys("F10 Up Up Enter");  // Cancel calculation
  EXPECT_EQ(WaitForRow(tmux, "F10 "), "F10 Menu  Alt+A Action  F1 Help");

  // German (the second entry of the English language menu): action 4 again, then a key.
  tmux.Keys("F10 Right Down Enter");
  EXPECT_EQ(WaitForRow(tmux, "F10 Men\xC3\xBC"), "F10 Men\xC3\xBC  Alt+A Aktion  F1 Hilfe");
  tmux.Keys("F10 Down Down Down Enter");
  row = WaitForRow(tmux, "Aktion 4: beendet nach ");
  EXPECT_NE(
      row.find(", 420 Produkte verglichen, alle gleich | Berechnung absagen gibt die Aktionen wieder frei "
               "| Test 4 Algorithmus mit beschr\xC3\xA4nkte random Input"),
      std::string::npos)
      << row;
  expectNoEnglish(row);
  tmux.Keys("F10 Up Up Enter");  // Berechnung absagen
  EXPECT_EQ(WaitForRow(tmux, "F10 "), "F10 Men\xC3\xBC  Alt+A Aktion  F1 Hilfe");

  // Dutch (the first entry of the German language menu): action 3, cancelled while it runs.
  tmux.Keys("F10 Right Enter");
  EXPECT_EQ(WaitForRow(tmux, "F10 Menubalk"), "F10 Menubalk  Alt+A Actie  F1 Help");
  tmux.Keys("F10 Down Down Enter");
  ASSERT_TRUE(tmux.WaitFor("KaratCycles", 20)) << tmux.Screen();
  expectNoEnglish(LastRow(tmux.Screen()));
  tmux.Keys("F10 Up Up Enter");  // Annuleer berekening
  row = WaitForRow(tmux, "Actie 3: Berekening afgebroken na ");
  EXPECT_NE(row.find(" | Test 4 algoritmes met random input"), std::string::npos) << row;
  expectNoEnglish(row);
  // The log viewer (Logboek, Toon Logboek): the keys of a viewer, in Dutch ("Help" is the Dutch
  // menu's own title).
  tmux.Keys("F10 Right Right Down Enter");
  row = WaitForRow(tmux, "F10 Menubalk  Alt+A Actie  F6");
  EXPECT_EQ(row, "F10 Menubalk  Alt+A Actie  F6 Volgend venster  F4 Venster sluiten  F1 Help");
  expectNoEnglish(row);
  tmux.Keys("F10 Up Enter");  // Afsluiten
  ASSERT_TRUE(tmux.WaitFor("QUADREL-ENDED 118")) << tmux.Screen();
}

}  // namespace
