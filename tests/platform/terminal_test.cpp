// The terminal back-end in a real terminal: tmux runs the fixture program, keys go in with
// send-keys, the screen comes out with capture-pane. Also: an idle program uses no processor time
// (its CPU time over a second of waiting), the status line is drawn at once on the last row, and the
// terminal is restored after SIGTERM and after a normal end. The tmux tests are skipped when tmux is
// missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

bool HaveTmux() {
  return system("tmux -V > /dev/null 2>&1") == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// User plus system CPU time of a process, in clock ticks.
long CpuTicks(int pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

class Tmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed: the real-terminal test is skipped";
    char pattern[] = "/tmp/quadrel-terminal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // A server of its own for each test: the one the test before stopped may still be going away.
    socket_ = "quadrel-test-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    if (dir_.empty()) return;
    TmuxCommand("kill-server");
    Shell("rm -rf " + dir_);
  }
  std::string TmuxCommand(const std::string& args) {
    return Shell("env -u TMUX tmux -L " + socket_ + " -f /dev/null " + args);
  }
  // Starts the fixture in a fresh 100 x 30 terminal; after it ends the pane records its exit status
  // and terminal modes and stays open.
  void StartFixture() {
    std::string inner = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + std::string(QUADREL_TERMINAL_FIXTURE) + " " +
                        dir_ + "/pid; echo fixture-ended-\\$?; stty -a > " + dir_ + "/stty; sleep 60";
    TmuxCommand("-u new-session -d -x 100 -y 30 \"sh -c '" + inner + "'\"");
    ASSERT_TRUE(WaitFor("Fixture ready")) << Screen();
    pid_ = std::stoi(ReadFile(dir_ + "/pid"));
  }
  std::string Screen() { return TmuxCommand("capture-pane -p"); }
  // Waits up to 30 s: on a machine busy with parallel test programs the fixture's start (and each
  // tmux call that reads the screen) can take many times its usual tenth of a second.
  bool WaitFor(const std::string& text, bool present = true) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      if ((Screen().find(text) != std::string::npos) == present) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }
  void Keys(const std::string& keys) { TmuxCommand("send-keys " + keys); }
  // Mouse reports as the terminal sends them (ESC [ M, button, column, row; 0-based cells + 33):
  // button 0 pressed, 32 + 0 moved with the button held, 3 released.
  void Mouse(int button, int col, int row) {
    char bytes[64];
    snprintf(bytes, sizeof bytes, "1b 5b 4d %02x %02x %02x", 32 + button, 33 + col, 33 + row);
    TmuxCommand(std::string("send-keys -H ") + bytes);
  }
  void Click(int col, int row) {
    Mouse(0, col, row);
    Mouse(3, col, row);
  }
  void ExpectRestored() {
    ASSERT_TRUE(WaitFor("fixture-ended")) << Screen();
    std::string flags = TmuxCommand("display-message -p '#{alternate_on} #{cursor_flag} #{mouse_any_flag}'");
    EXPECT_EQ(flags, "0 1 0\n") << "alternate screen off, cursor shown, mouse reporting off";
    for (int i = 0; i < 100 && ReadFile(dir_ + "/stty").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string modes = ReadFile(dir_ + "/stty");
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
  }

  std::string dir_, socket_;
  int pid_ = 0;
};

TEST_F(Tmux, KeysDriveMenusViewerAndDialogAndSigtermRestoresTheTerminal) {
  StartFixture();
  EXPECT_NE(Screen().find(" File  Help"), std::string::npos) << Screen();

  // An idle program sits in its wait: about no processor time over a second.
  long before = CpuTicks(pid_);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long after = CpuTicks(pid_);
  EXPECT_LE(after - before, 2) << "the idle program used " << (after - before) << " ticks in 1 s";

  Keys("F10");
  ASSERT_TRUE(WaitFor("Grayed entry")) << Screen();
  EXPECT_NE(Screen().find("│ Open viewer"), std::string::npos) << Screen();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("viewer line 0")) << Screen();
  Keys("PageDown");
  ASSERT_TRUE(WaitFor("viewer line 0 ", false)) << Screen();
  EXPECT_NE(Screen().find("viewer line 20"), std::string::npos) << Screen();

  // F6 gives the focus to the main window, which then gets the keys; F4 on the viewer closes it.
  Keys("F6");
  Keys("a");
  ASSERT_TRUE(WaitFor("last key: 65")) << Screen();
  Keys("F6");
  Keys("F4");
  ASSERT_TRUE(WaitFor("viewer line", false)) << Screen();

  // Alt+H opens Help; Enter opens the dialog, Escape closes it.
  Keys("M-h");
  ASSERT_TRUE(WaitFor("About")) << Screen();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Fixture dialog")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("Fixture dialog", false)) << Screen();

  // A terminal smaller than the window: the menu bar stays, the bottom of the client area is shown
  // instead of its top, and the menus still open.
  EXPECT_NE(Screen().find("bottom line"), std::string::npos) << Screen();
  TmuxCommand("resize-window -x 60 -y 12");
  ASSERT_TRUE(WaitFor("Fixture ready", false)) << Screen();
  EXPECT_NE(Screen().find("bottom line"), std::string::npos) << Screen();
  Keys("F10");
  ASSERT_TRUE(WaitFor("Open viewer")) << Screen();
  EXPECT_NE(Screen().find(" File  Help"), std::string::npos) << Screen();
  Keys("Escape");

  // SIGTERM closes the main window: the fixture's loop ends and it gives 128 + 15.
  kill(pid_, SIGTERM);
  ExpectRestored();
  EXPECT_NE(Screen().find("fixture-ended-143"), std::string::npos) << "the fixture ended on SIGTERM\n"
                                                                   << Screen();
}

TEST_F(Tmux, TheMouseWorksMenusDialogButtonsScrollBarAndFrame) {
  StartFixture();
  Click(9, 1);  // " Help " on the menu bar
  ASSERT_TRUE(WaitFor("About")) << Screen();
  Click(10, 3);  // its entry "About"
  ASSERT_TRUE(WaitFor("Fixture dialog")) << Screen();
  int okRow = -1, okCol = -1, row = 0;
  std::istringstream lines(Screen());
  for (std::string line; std::getline(lines, line); ++row)
    if (size_t at = line.find("[    OK    ]"); at != std::string::npos) {
      okRow = row;
      okCol = 0;  // count the cells before it: UTF-8 bytes that start a character
      for (size_t i = 0; i < at; ++i) okCol += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    }
  ASSERT_GE(okRow, 0) << Screen();
  Click(okCol + 1, okRow);
  ASSERT_TRUE(WaitFor("Fixture dialog", false)) << Screen();

  // The viewer: 50 x 16 cells at column 30, row 6; its scroll bar is column 78, rows 7 to 20.
  Click(3, 1);  // " File "
  ASSERT_TRUE(WaitFor("Open viewer")) << Screen();
  Click(5, 3);
  ASSERT_TRUE(WaitFor("viewer line 12")) << Screen();
  Click(78, 20);  // the down arrow
  ASSERT_TRUE(WaitFor("viewer line 0 ", false)) << Screen();
  EXPECT_NE(Screen().find("viewer line 13"), std::string::npos) << Screen();
  Mouse(0, 40, 21);  // drag the lower frame down by four rows
  Mouse(32, 40, 23);
  Mouse(32, 40, 25);
  Mouse(3, 40, 25);
  ASSERT_TRUE(WaitFor("viewer line 17")) << Screen();
  Mouse(0, 78, 8);  // the thumb, dragged to the bottom of the track
  Mouse(32, 78, 15);
  Mouse(32, 78, 23);
  Mouse(3, 78, 23);
  ASSERT_TRUE(WaitFor("viewer line 99")) << Screen();
  kill(pid_, SIGTERM);
  ExpectRestored();
}

std::vector<std::string> ScreenRows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

TEST_F(Tmux, TheStatusLineIsTheLastRowDrawnAtOnceAndCutAtTheEdge) {
  const std::string status = "Fixture status line: F10 Menu  b Busy  0123456789 0123456789 0123456789 end";
  StartFixture();
  ASSERT_TRUE(WaitFor(status)) << Screen();
  std::vector<std::string> rows = ScreenRows(Screen());
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[29], status);
  EXPECT_NE(rows[28].find("bottom line"), std::string::npos) << "the maximized window ends above it";

  // b keeps the fixture busy for 2 s without a look at the queue: the new status is on the screen
  // at once, while the main window's repaint waits for the end of the work.
  Keys("b");
  ASSERT_TRUE(WaitFor("Busy without polls")) << Screen();
  EXPECT_EQ(Screen().find("last key: 66"), std::string::npos) << Screen();
  ASSERT_TRUE(WaitFor("last key: 66")) << Screen();
  ASSERT_TRUE(WaitFor(status)) << Screen();

  // A narrow terminal cuts the line; nothing runs on to another row.
  TmuxCommand("resize-window -x 60 -y 12");
  ASSERT_TRUE(WaitFor(status, false)) << Screen();
  rows = ScreenRows(Screen());
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[11], status.substr(0, 60));
  EXPECT_EQ(Screen().find("end"), std::string::npos) << Screen();
  // A text that waits for the next screen update comes with it.
  Keys("d");
  ASSERT_TRUE(WaitFor("Drawn with the next update")) << Screen();
  kill(pid_, SIGTERM);
  ExpectRestored();
}

TEST_F(Tmux, TheExitCommandEndsNormallyWithTheTerminalRestored) {
  StartFixture();
  Keys("F10");
  ASSERT_TRUE(WaitFor("Exit")) << Screen();
  Keys("Up");  // wraps round to "Exit"
  Keys("Enter");
  ExpectRestored();
  EXPECT_NE(Screen().find("fixture-ended-0"), std::string::npos) << Screen();
}

TEST(Headless, AnIdleProgramWaitingForItsScriptUsesNoProcessorTime) {
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(input[0], 0);
    close(input[1]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(QUADREL_TERMINAL_FIXTURE, QUADREL_TERMINAL_FIXTURE, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long after = CpuTicks(pid);
  EXPECT_LE(after - before, 2) << "the waiting program used " << (after - before) << " ticks in 1 s";
  // The end of the script closes the main window: a normal end with exit code 0.
  ASSERT_EQ(write(input[1], "1\n3\n", 4), 4);
  close(input[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
