// The command loop and the cancellation poll, driven through the whole program: what each way out
// leaves behind, what a command chosen during a computation does, and the two cases where a code
// left by an earlier action must not undo a pending quit or exit.
#include <algorithm>
#include <cerrno>
#include <vector>

#include "program_fixture.h"
#include "support/filling_disk.h"

namespace shelltest {
namespace {

const std::string kCancelled = "Calculation cancelled";
const std::string kSeparator = "-------------------------------------------------------------------";

// Which runs the actions made and the code each left (the run observer sees every timed run).
struct RunRecord {
  uint8_t cycleMessage;
  uint32_t code;
};
std::vector<RunRecord> g_runs;
void RecordRun(uint8_t cycleMessage) {
  g_runs.push_back({cycleMessage, CalcReturnCode});
}

class CommandLoopTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    g_runs.clear();
  }
};

TEST_F(CommandLoopTest, StartUpWritesTheOpeningLinesInOrderAndTheFileHoldsTheSameLines) {
  const ProgramRun run = Run("");
  EXPECT_EQ(run.exitCode, 0);  // end of input closes the main window
  const std::vector<std::string> texts = run.Texts();
  ASSERT_GE(texts.size(), 8u);
  EXPECT_EQ(texts[0], "Storage logging enabeled");
  EXPECT_EQ(texts[1], "Disk logging enabeled");
  EXPECT_EQ(texts[2], "Set language to English");
  EXPECT_EQ(texts[3], kSeparator);  // the processor block opens with a separator
  EXPECT_EQ(texts[4], "Processor information:");
  const int version = run.Find("Quadrel Program Version 3.0");
  ASSERT_GT(version, run.Find("Number_of_cycles_per_second"));
  EXPECT_EQ(texts[version - 1], kSeparator);  // the processor block's closing separator
  EXPECT_EQ(texts[version + 1].rfind("Date", 0), 0u);
  EXPECT_NE(texts[version + 1].find("04/15/2014"), std::string::npos);
  EXPECT_EQ(texts[version + 2], kSeparator);
  EXPECT_EQ(texts.back(), "Logging disabled");
  EXPECT_EQ(static_cast<int>(texts.size()), version + 4);

  // The log file holds the same lines, as 82-byte Windows-1252 lines ending in CR LF.
  const std::string file = LogFile();
  ASSERT_EQ(file.size(), 82 * run.log.size());
  for (size_t i = 0; i < run.log.size(); ++i) {
    std::string line = file.substr(82 * i, 80);
    EXPECT_EQ(file.substr(82 * i + 80, 2), "\r\n");
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_EQ(line, run.log[i]) << "line " << i;
  }
}

TEST_F(CommandLoopTest, ClosingTheMainWindowEndsTheProgramWithExitCodeZero) {
  const ProgramRun run = Run("close main\n130\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.Find("Wijzig taal"), -1);  // nothing after the close is taken
  EXPECT_EQ(run.Texts().back(), "Logging disabled");
}

// Closed during a computation that polls, the main window's quit stops the run at that poll: the
// classic run of action 4's first size ends with the quit's code and nothing runs after it.
TEST_F(CommandLoopTest, ClosingTheMainWindowDuringACancellableRunStopsIt) {
  SetRunObserver(RecordRun);
  const ProgramRun run = Run("poll 2 close main\n114\n");
  ASSERT_EQ(g_runs.size(), 1u);
  EXPECT_EQ(g_runs[0].cycleMessage, MsgClassicCycles);
  EXPECT_EQ(g_runs[0].code, 1u);
  EXPECT_EQ(run.Find("Input"), -1) << "no cycle line";
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.Texts().back(), "Logging disabled");
}

TEST_F(CommandLoopTest, CancelWhileIdleWritesOneLineAndTheProgramGoesOn) {
  const ProgramRun run = Run("117\n130\n");
  EXPECT_EQ(run.Count(kCancelled), 1);
  EXPECT_GT(run.Find("Wijzig taal in Nederlands"), run.Find(kCancelled));
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(CommandLoopTest, ExitWhileIdleWritesTheCancelLineAndEnds) {
  const ProgramRun run = Run("118\n117\n130\n");
  const std::vector<std::string> texts = run.Texts();
  EXPECT_EQ(run.Count(kCancelled), 1);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], kCancelled);
  EXPECT_EQ(texts.back(), "Logging disabled");
  // The exit code is the first parameter of the last message taken: the exit command's number.
  EXPECT_EQ(run.exitCode, 118);
  // On every way out the loop leaves RunStatus 1 and no pending command.
  EXPECT_EQ(RunStatus, 1u);
  EXPECT_EQ(CommandCode, 0u);
}

TEST_F(CommandLoopTest, CancellingActionOneDuringItsClassicRunEndsItAndANewActionCanBeChosen) {
  SetRunObserver(RecordRun);
  // The second poll of the program is inside the classic run of action 1's first size.
  const ProgramRun run = Run("poll 2 117\n111\nmenu 0\nscreen\nkey escape\n114\n");
  ASSERT_FALSE(g_runs.empty());
  EXPECT_EQ(g_runs[0].cycleMessage, MsgClassicCycles);
  EXPECT_EQ(g_runs[0].code, 10u);
  // Action 1 ends after its closing separator, with no "Calculation cancelled" line.
  const int header = run.Find("Action 1:");
  ASSERT_GE(header, 0);
  const int action4 = run.Find("Action 4:");
  ASSERT_GT(action4, header);
  EXPECT_EQ(run.Count(kCancelled), 0);
  EXPECT_EQ(run.Find("Input", header), run.Find("Input", action4)) << "action 1 logged a cycle line";
  // The action entries are enabled again, and action 4 runs to its end.
  ASSERT_EQ(run.screens.size(), 1u);
  EXPECT_FALSE(PopupEntryGrayed(run.screens[0], "Test 4 algor. with one 1 rest zero's"));
  EXPECT_FALSE(PopupEntryGrayed(run.screens[0], "Test 4 algorithms with midsize random input"));
  EXPECT_GE(run.Find("Input       14,001 bits     SSACycles:"), 0);
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(CommandLoopTest, ActionEntriesStayGrayedAfterAnActionEndsByItselfUntilCancel) {
  const ProgramRun run =
      Run("114\nmenu 0\nscreen\nkey escape\n113\n"
          "117\nmenu 0\nscreen\nkey escape\n");
  ASSERT_EQ(run.screens.size(), 2u);
  for (const char* entry :
       {"Test 4 algor. with one 1 rest zero's", "Test SSA C++ with negacyclic convolution"}) {
    EXPECT_TRUE(PopupEntryGrayed(run.screens[0], entry)) << entry;
    EXPECT_FALSE(PopupEntryGrayed(run.screens[1], entry)) << entry;
  }
  EXPECT_FALSE(PopupEntryGrayed(run.screens[0], "Cancel calculation"));
  EXPECT_FALSE(PopupEntryGrayed(run.screens[0], "Exit program"));
  EXPECT_NE(run.errors.find("script line 5"), std::string::npos) << "the grayed 113 was taken";
  EXPECT_EQ(run.Find("Action 3:"), -1);
  EXPECT_EQ(run.Count(kCancelled), 1);
}

TEST_F(CommandLoopTest, RefusedWorkStorageEndsTheProgramAfterMessage81) {
  // Only the work blocks are refused; the 1 MiB memory log is granted.
  SetPageBlockRefusalHook([](size_t bytes) { return bytes > MemoryLogBytes; });
  const ProgramRun run = Run("114\n130\n");
  const std::vector<std::string> texts = run.Texts();
  const int refused = run.Find("Insufficient storage, calculation end");
  ASSERT_GE(refused, 0);
  EXPECT_EQ(texts[refused + 1], kSeparator);
  EXPECT_EQ(texts[refused + 2], "Logging disabled");
  EXPECT_EQ(static_cast<int>(texts.size()), refused + 3);
  EXPECT_EQ(run.exitCode, 114);  // the action's command was the last message taken
  EXPECT_EQ(RunStatus, 1u);
  EXPECT_EQ(CommandCode, 0u);
  // The log file is complete up to its last line.
  const std::string file = LogFile();
  EXPECT_NE(file.find("Insufficient storage, calculation end"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 82, 25),
            "09:05:" + file.substr(file.size() - 76, 3) + "Logging disabled");
}

TEST_F(CommandLoopTest, WithoutTheMemoryLogEveryLineStillReachesTheFileAndTheEcho) {
  SetPageBlockRefusalHook([](size_t) { return true; });
  const ProgramRun run = Run("117\n130\n");
  EXPECT_EQ(run.exitCode, 0);
  const std::string file = LogFile();
  ASSERT_EQ(file.size() % 82, 0u);
  ASSERT_GE(file.size(), 82u * 3);
  EXPECT_EQ(file.substr(9, 21), "Disk logging enabeled");  // no "Storage logging enabeled" before it
  EXPECT_NE(file.find("Calculation cancelled"), std::string::npos);
  EXPECT_NE(file.find("Wijzig taal in Nederlands"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 82 + 9, 17), "Logging beeindigd");
  // The headless echo does not read the ring: it has every line of the file.
  ASSERT_EQ(run.log.size(), file.size() / 82);
  EXPECT_EQ(run.log.front().substr(9), "Disk logging enabeled");
  EXPECT_EQ(run.log.back().substr(9), "Logging beeindigd");
}

bool RefuseTheMemoryLog(size_t bytes) {
  return bytes == MemoryLogBytes;
}

// The one line on standard error at the end: where the log went, or why it went nowhere.
TEST_F(CommandLoopTest, TheEndLineSaysWhereTheLogWent) {
  std::filesystem::create_directories("folder");
  std::FILE* existing = std::fopen("existing.log", "wb");
  ASSERT_NE(existing, nullptr);
  std::fputs("keep me", existing);
  std::fclose(existing);
  struct Case {
    const char* firstLog;  // as --log gives it ("": the minute's name)
    const char* script;
    bool memoryRefused;
    bool diskFills;
    const char* endLine;
  };
  const Case cases[] = {
      {"", "117\n", false, false, "quadrel: log written to 04150905.LOG\n"},
      {"named.log", "117\n", false, false, "quadrel: log written to named.log\n"},
      {"folder", "117\n", false, false,
       "quadrel: no log file: folder could not be created (Is a directory); the lines were kept in memory "
       "only\n"},
      {"no/such/folder.log", "117\n", false, false,
       "quadrel: no log file: no/such/folder.log could not be created (No such file or directory); the lines "
       "were kept in memory only\n"},
      // Log on disk after the named file was refused takes the minute's name.
      {"existing.log", "64\n117\n", false, false,
       "quadrel: log written to 04150905.LOG; existing.log could not be created (File exists: an existing "
       "file is never touched)\n"},
      {"", "117\n", true, false,
       "quadrel: log written to 04150905.LOG; the memory log (1 MiB) could not be obtained\n"},
      {"existing.log", "117\n", true, false,
       "quadrel: nothing was logged: existing.log could not be created (File exists: an existing file is "
       "never touched) and the memory log (1 MiB) could not be obtained\n"},
      {"", "117\n", false, true,
       "quadrel: log file 04150905.LOG cut short (No space left on device): it holds whole lines up to "
       "there, the lines after it were kept in the memory log only\n"},
      {"", "117\n", true, true,
       "quadrel: log file 04150905.LOG cut short (No space left on device): it holds whole lines up to "
       "there, the lines after it were kept nowhere (no memory log either)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firstLog) + " " + c.script);
    std::filesystem::remove(kLogFileName);
    std::filesystem::remove("named.log");
    firstLogName_ = c.firstLog;
    SetPageBlockRefusalHook(c.memoryRefused ? RefuseTheMemoryLog : nullptr);
    supporttest::DiskRoom = 3 * LogLineBytes;
    SetDiskFileWriteCall(c.diskFills ? supporttest::FillingDisk : nullptr);
    const ProgramRun run = Run(c.script);
    SetDiskFileWriteCall(nullptr);
    EXPECT_EQ(run.endLine, c.endLine);
    EXPECT_EQ(run.errors, "");
  }
  firstLogName_.clear();
  EXPECT_EQ(ReadFile("existing.log"), "keep me");
}

TEST_F(CommandLoopTest, LogOnDiskWhileIdleChecksAndGraysItAndChangesNothingElse) {
  const ProgramRun run = Run("64\nmenu 2\nscreen\nkey escape\n64\n130\nmenu 2\nscreen\nkey escape\n");
  ASSERT_EQ(run.screens.size(), 2u);
  for (const std::string& screen : run.screens) {
    EXPECT_TRUE(PopupEntryGrayed(screen, &screen == &run.screens[0] ? "Log on disk" : "Logboek op schijf"));
    EXPECT_NE(screen.find("✓"), std::string::npos) << screen;
  }
  EXPECT_NE(run.errors.find("script line 5"), std::string::npos) << "the second 64 was taken";
  EXPECT_EQ(run.Count("Disk logging enabeled"), 1);
  EXPECT_GE(run.Find("Wijzig taal in Nederlands"), 0);  // the program went on
  EXPECT_EQ(std::filesystem::directory_iterator(dir_) != std::filesystem::directory_iterator(), true);
  EXPECT_EQ(LogFile().size(), 82 * run.log.size());
}

TEST_F(CommandLoopTest, ALogFileThatCannotBeCreatedIsReportedAndTheExistingFileIsKept) {
  {
    FILE* f = std::fopen(kLogFileName, "wb");
    std::fputs("someone else's file\n", f);
    std::fclose(f);
  }
  const ProgramRun run = Run("64\n117\n");
  EXPECT_EQ(run.Texts()[1], "Disk-logging fails");
  EXPECT_EQ(run.Count("Disk-logging fails"), 2);  // at start, and again for the log-on-disk command
  EXPECT_EQ(run.Count(kCancelled), 1);
  EXPECT_EQ(LogFile(), "someone else's file\n");
}

// A command handled inside a poll loses its command-loop part: log on disk chosen during a
// demonstration checks and grays the entry but makes no second attempt at the log file, and a
// cancel ends the other demonstration without a "Calculation cancelled" line.
TEST_F(CommandLoopTest, CommandsTakenByADemonstrationsPollLoseTheirLoopPart) {
  {
    FILE* f = std::fopen(kLogFileName, "wb");  // the start-up attempt fails
    std::fclose(f);
  }
  const ProgramRun run = Run("poll 2 64\n116\npoll 2 117\n119\nmenu 2\nscreen\nkey escape\n130\n");
  EXPECT_GE(run.Find("Action 6:"), 0);
  EXPECT_GE(run.Find("Action 7:"), 0);
  EXPECT_EQ(run.Count("Disk-logging fails"), 1);  // only the start-up attempt
  ASSERT_EQ(run.screens.size(), 1u);
  EXPECT_TRUE(PopupEntryGrayed(run.screens[0], "Log on disk"));
  EXPECT_NE(run.screens[0].find("✓"), std::string::npos) << run.screens[0];
  EXPECT_EQ(run.Count(kCancelled), 0);
  EXPECT_GE(run.Find("Wijzig taal in Nederlands"), 0);  // the program went on
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(CommandLoopTest, ALanguageChosenDuringAComputationSwitchesTheSeparatorAtOnce) {
  // The language command arrives at the 40th poll, inside action 4's runs.
  const ProgramRun run = Run("poll 40 130\n114\n");
  const std::vector<std::string> texts = run.Texts();
  const int header = run.Find("Action 4:");
  const int switched = run.Find("Wijzig taal in Nederlands");
  ASSERT_GT(switched, header);
  ASSERT_LT(switched, run.Find("Input       14.001 bits"));
  // Cycle counts of four digits or more: "," before the switch, "." after it.
  int before = 0, after = 0;
  for (int i = header; i < static_cast<int>(texts.size()); ++i) {
    const std::string& t = texts[i];
    if (t.find("Cycles:") == std::string::npos) continue;
    const std::string count = t.substr(t.find_last_of(' ') + 1);
    if (count.size() < 5) continue;
    if (i < switched) {
      EXPECT_NE(count.find(','), std::string::npos) << t;
      ++before;
    } else {
      EXPECT_NE(count.find('.'), std::string::npos) << t;
      EXPECT_EQ(count.find(','), std::string::npos) << t;
      ++after;
    }
  }
  EXPECT_GT(before, 0);
  EXPECT_GT(after, 0);
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(CommandLoopTest, CancellingAnSsaRunEndsActionFiveAndTheProgramGoesOn) {
  SetRunObserver(RecordRun);
  const ProgramRun run = Run("poll 3 117\n115\n130\n");
  ASSERT_FALSE(g_runs.empty());
  EXPECT_EQ(g_runs.back().cycleMessage, MsgSsaCycles);
  EXPECT_EQ(g_runs.back().code, 10u);
  EXPECT_GE(run.Find("Wijzig taal in Nederlands"), 0);
}

// A cancelled action leaves 10 in CalcReturnCode; a demonstration started afterwards whose poll
// takes the quit message (the main window closed meanwhile) must still end the program.
TEST_F(CommandLoopTest, AQuitTakenByADemonstrationIsNotUndoneByAnOldCancelCode) {
  const ProgramRun run = Run("poll 2 117\n111\npoll 2 close main\n116\n117\n");
  EXPECT_EQ(CalcReturnCode, RunCancel);  // the old code was still there
  EXPECT_GE(run.Find("Action 6:"), 0);
  EXPECT_EQ(run.Count(kCancelled), 0);  // the 117 after the demonstration was never taken
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.Texts().back(), "Logging disabled");
}

// The Karatsuba squaring reports any interruption as 10; an exit chosen during it must still end
// the program.
TEST_F(CommandLoopTest, AnExitChosenDuringAKaratsubaRunEndsTheProgram) {
  static bool armed;
  armed = false;
  SetRunObserver([](uint8_t cycleMessage) {
    RecordRun(cycleMessage);
    // Deliver the exit at the first poll after the classic run of the first size at which the
    // Karatsuba squaring polls (halves of 4,096 limbs).
    if (!armed && cycleMessage == MsgClassicCycles && InputBits >= 262144) {
      armed = true;
      PlatformScriptLine("poll 1 118", 0);
    }
  });
  const ProgramRun run = Run("112\n117\n130\n");
  ASSERT_TRUE(armed);
  ASSERT_GE(g_runs.size(), 2u);
  EXPECT_EQ(g_runs.back().cycleMessage, MsgKaratsubaCycles);
  EXPECT_EQ(g_runs.back().code, 10u);
  EXPECT_EQ(run.Count(kCancelled), 1);  // written by the exit command at once
  EXPECT_EQ(run.Find("Wijzig taal"), -1);
  EXPECT_EQ(run.exitCode, 118);  // the exit command was the last message taken
  EXPECT_EQ(run.Texts().back(), "Logging disabled");
}

}  // namespace
}  // namespace shelltest
