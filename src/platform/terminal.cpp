// The terminal back-end (ncursesw). The screen is the terminal's columns x 8 by rows x 16 pixels.
// Waiting for input blocks in poll() on standard input and a signal pipe, so an idle program uses
// no processor time; during a computation the queue's look reads the terminal about once a
// millisecond and redraws the screen at most every 40 ms. A new status text draws the last row at
// once.
//
// The terminal is restored on every way out: PlatformShutdown (normal end, also after SIGINT,
// SIGTERM or SIGHUP), an exit without it (atexit), a second such signal (end_signals.cpp), the crash
// signals (the handler restores and dies of the same signal), and a fatal stop through
// PlatformRestoreTerminal. The restoring from a signal handler
// writes precomputed sequences and the saved terminal modes only, both safe there.
//
// Ctrl+Z (SIGTSTP) is ours too: the handler puts the terminal back as the shell had it and stops
// the process; when it goes on (SIGCONT, after `fg`, or after any stop), the main loop sets every
// mode of the start again (the terminal's input modes, the keypad's application mode, the mouse
// reports, the alternate screen, the hidden cursor) and draws the whole screen anew.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/ws_internal.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace ws_own {

namespace {

SCREEN* gScreen = nullptr;
int gSignalPipe[2] = {-1, -1};
termios gSavedModes{};
bool gHaveSavedModes = false;
volatile sig_atomic_t gActive = 0;
char gRestore[512];
size_t gRestoreLength = 0;
bool gButtonDown = false;
int64_t gLastCheckNs = 0, gLastRenderNs = 0;
bool gHangUp = false, gClosedOnHangUp = false;

// SIGINT, SIGTERM and SIGHUP end the program in order (end_signals.cpp); these only restore.
constexpr int kCaughtSignals[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction gPrevious[sizeof(kCaughtSignals) / sizeof(kCaughtSignals[0])];
struct sigaction gPreviousWinch, gPreviousStop, gPreviousContinue;
constexpr mmask_t kMouseEvents =
    BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED | REPORT_MOUSE_POSITION;

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void AppendRestore(const char* s) {
  if (!s || s == reinterpret_cast<const char*>(-1)) return;
  size_t n = std::strlen(s);
  if (gRestoreLength + n >= sizeof(gRestore)) return;
  std::memcpy(gRestore + gRestoreLength, s, n);
  gRestoreLength += n;
}

void OnDeadlySignal(int signal) {
  PlatformRestoreTerminal();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  raise(signal);
}

void OnWinch(int) {
  int saved = errno;
  if (gSignalPipe[1] >= 0) {
    ssize_t ignored = write(gSignalPipe[1], "w", 1);
    (void)ignored;
  }
  errno = saved;
}

// Going on after a stop: the main loop sets the terminal up again ('c' on the pipe).
void OnContinue(int) {
  int saved = errno;
  if (gSignalPipe[1] >= 0) {
    ssize_t ignored = write(gSignalPipe[1], "c", 1);
    (void)ignored;
  }
  errno = saved;
}

// Ctrl+Z: the terminal as the shell had it, then the stop itself (the default action, with this
// signal let through for it); the process goes on here after SIGCONT, with the handler back.
void OnStop(int signal) {
  int saved = errno;
  if (gActive) {
    if (gRestoreLength) {
      ssize_t ignored = write(1, gRestore, gRestoreLength);
      (void)ignored;
    }
    if (gHaveSavedModes) tcsetattr(0, TCSANOW, &gSavedModes);
  }
  struct sigaction dfl {
  }, ours{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, &ours);
  sigset_t let;
  sigemptyset(&let);
  sigaddset(&let, signal);
  sigprocmask(SIG_UNBLOCK, &let, nullptr);
  raise(signal);
  sigaction(signal, &ours, nullptr);
  // Here after SIGCONT, or at once where the system does not stop a process whose group no shell
  // waits on (an orphaned group): either way the terminal is set up again.
  OnContinue(0);
  errno = saved;
}

// Every mode that the start set, set again after a stop, and the whole screen drawn anew.
void Continued() {
  if (!gActive) return;
  reset_prog_mode();
  putp(tigetstr("smcup"));
  keypad(stdscr, TRUE);
  mousemask(0, nullptr);
  mousemask(kMouseEvents, nullptr);
  curs_set(1);
  curs_set(0);
  std::fflush(stdout);
  clearok(curscr, TRUE);
  WsMarkDirty();
}

void AtExitRestore() {
  PlatformRestoreTerminal();
}

void TakeScreenSize() {
  winsize ws{};
  int rows = LINES, cols = COLS;
  if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
    if (rows != LINES || cols != COLS) resizeterm(rows, cols);
  }
  gWs.screenWidth = cols * 8;
  gWs.screenHeight = rows * 16;
}

void Resized() {
  TakeScreenSize();
  clearok(curscr, TRUE);
  WsFitWindowsToScreen();
  WsMarkDirty();
}

// Puts the cells of one screen row into the curses screen.
void PutRow(int row, const WsCell* cells, int cols) {
  for (int c = 0; c < cols; ++c) {
    const WsCell& cell = cells[c];
    attr_t attr = A_NORMAL;
    if (cell.attr & kWsAttrReverse) attr |= A_REVERSE;
    if (cell.attr & kWsAttrDim) attr |= A_DIM;
    if (cell.attr & kWsAttrUnderline) attr |= A_UNDERLINE;
    if (cell.attr & kWsAttrBold) attr |= A_BOLD;
    wchar_t text[2] = {static_cast<wchar_t>(cell.ch), 0};
    cchar_t cc;
    setcchar(&cc, text, attr, 0, nullptr);
    mvwadd_wch(stdscr, row, c, &cc);
  }
}

void Render() {
  int cols = COLS, rows = LINES;
  std::vector<WsCell> cells;
  WsCompose(cells, cols, rows);
  for (int r = 0; r < rows; ++r) PutRow(r, &cells[static_cast<size_t>(r) * cols], cols);
  wnoutrefresh(stdscr);
  doupdate();
  gWs.screenDirty = false;
  gLastRenderNs = NowNs();
}

void Mouse() {
  MEVENT ev;
  while (getmouse(&ev) == OK) {
    if (ev.bstate & BUTTON1_PRESSED) {
      gButtonDown = true;
      WsInputMouse(WsMouse::kPress, ev.x, ev.y);
    } else if (ev.bstate & (BUTTON1_RELEASED | BUTTON1_CLICKED)) {
      if (ev.bstate & BUTTON1_CLICKED) WsInputMouse(WsMouse::kPress, ev.x, ev.y);
      gButtonDown = false;
      WsInputMouse(WsMouse::kRelease, ev.x, ev.y);
    } else if (ev.bstate & BUTTON4_PRESSED) {
      WsInputMouse(WsMouse::kWheelUp, ev.x, ev.y);
    } else if (ev.bstate & BUTTON5_PRESSED) {
      WsInputMouse(WsMouse::kWheelDown, ev.x, ev.y);
    } else if ((ev.bstate & REPORT_MOUSE_POSITION) && gButtonDown) {
      WsInputMouse(WsMouse::kMove, ev.x, ev.y);
    }
  }
}

void FunctionKey(int code, uint32_t modifiers) {
  uint32_t key = 0;
  switch (code) {
    case KEY_UP:
      key = kWsKeyArrowUp;
      break;
    case KEY_DOWN:
      key = kWsKeyArrowDown;
      break;
    case KEY_LEFT:
      key = kWsKeyArrowLeft;
      break;
    case KEY_RIGHT:
      key = kWsKeyArrowRight;
      break;
    case KEY_PPAGE:
      key = kWsKeyPageUp;
      break;
    case KEY_NPAGE:
      key = kWsKeyPageDown;
      break;
    case KEY_HOME:
      key = kWsKeyHome;
      break;
    case KEY_END:
      key = kWsKeyEnd;
      break;
    case KEY_IC:
      key = kWsKeyInsert;
      break;
    case KEY_DC:
      key = kWsKeyDelete;
      break;
    case KEY_BACKSPACE:
      key = kWsKeyBackspace;
      break;
    case KEY_ENTER:
      key = kWsKeyEnter;
      break;
    case KEY_BTAB:
      key = kWsKeyTab, modifiers |= kWsModShift;
      break;
    case KEY_RESIZE:
      Resized();
      return;
    case KEY_MOUSE:
      Mouse();
      return;
    default:
      if (code >= KEY_F(1) && code <= KEY_F(12)) key = kWsKeyF1 + static_cast<uint32_t>(code - KEY_F(1));
      break;
  }
  if (key) WsInputKey(key, modifiers);
}

void CharacterKey(wint_t ch, uint32_t modifiers) {
  uint32_t key = 0;
  if (ch == '\n' || ch == '\r')
    key = kWsKeyEnter;
  else if (ch == '\t')
    key = kWsKeyTab;
  else if (ch == 127 || ch == 8)
    key = kWsKeyBackspace;
  else if (ch == 27)
    key = kWsKeyEscape;
  else if (ch == ' ')
    key = kWsKeySpace;
  else if (ch >= 'a' && ch <= 'z')
    key = static_cast<uint32_t>(ch - 'a' + 'A');
  else if (ch >= 'A' && ch <= 'Z')
    key = static_cast<uint32_t>(ch), modifiers |= kWsModShift;
  else if (ch >= 1 && ch <= 26)
    key = static_cast<uint32_t>(ch - 1 + 'A'), modifiers |= kWsModControl;
  else if (ch > ' ' && ch < 127)
    key = static_cast<uint32_t>(ch);
  if (key) WsInputKey(key, modifiers);
}

// Reads what the terminal has, without waiting; true when anything came.
bool ReadInput() {
  bool any = false;
  char drained[64];
  for (ssize_t got; (got = read(gSignalPipe[0], drained, sizeof drained)) > 0;) {
    if (std::memchr(drained, 'c', static_cast<size_t>(got))) Continued();
    if (std::memchr(drained, 'w', static_cast<size_t>(got))) Resized();
    any = true;
  }
  for (;;) {
    wint_t ch;
    int r = wget_wch(stdscr, &ch);
    if (r == ERR) break;
    any = true;
    if (r == KEY_CODE_YES) {
      FunctionKey(static_cast<int>(ch), 0);
    } else if (ch == 27) {
      // Escape then a key at once is that key with Alt.
      wint_t next;
      int r2 = wget_wch(stdscr, &next);
      if (r2 == ERR)
        CharacterKey(27, 0);
      else if (r2 == KEY_CODE_YES)
        FunctionKey(static_cast<int>(next), kWsModAlt);
      else
        CharacterKey(next, kWsModAlt);
    } else {
      CharacterKey(ch, 0);
    }
  }
  return any;
}

}  // namespace

void PlatformRestoreTerminal() {
  if (!gActive) return;
  gActive = 0;
  if (gRestoreLength) {
    ssize_t ignored = write(1, gRestore, gRestoreLength);
    (void)ignored;
  }
  if (gHaveSavedModes) tcsetattr(0, TCSANOW, &gSavedModes);
}

bool WsTerminalStart() {
  if (!isatty(0) || !isatty(1)) return false;
  setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
  gHaveSavedModes = tcgetattr(0, &gSavedModes) == 0;
  if (pipe2(gSignalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  // Our handlers go in before ncurses starts, so it leaves these signals to us.
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnDeadlySignal;
  for (size_t i = 0; i < sizeof(kCaughtSignals) / sizeof(kCaughtSignals[0]); ++i)
    sigaction(kCaughtSignals[i], &sa, &gPrevious[i]);
  sa.sa_handler = OnWinch;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &gPreviousWinch);
  sa.sa_handler = OnContinue;
  sigaction(SIGCONT, &sa, &gPreviousContinue);
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, &gPreviousStop);

  gScreen = newterm(nullptr, stdout, stdin);
  if (!gScreen) {
    WsTerminalShutdown();
    return false;
  }
  set_term(gScreen);
  gActive = 1;
  static bool atExitSet = false;
  if (!atExitSet) atexit(AtExitRestore), atExitSet = true;
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  mousemask(kMouseEvents, nullptr);
  mouseinterval(0);
  gHangUp = gClosedOnHangUp = false;
  gRestoreLength = 0;
  AppendRestore("\033[?1003l\033[?1002l\033[?1000l\033[?1006l");
  AppendRestore(tigetstr("sgr0"));
  AppendRestore(tigetstr("cnorm"));
  AppendRestore(tigetstr("rmkx"));
  AppendRestore(tigetstr("rmcup"));
  TakeScreenSize();
  gWs.screenDirty = true;
  return true;
}

void WsTerminalShutdown() {
  if (gScreen) {
    if (gActive) {
      endwin();
      PlatformRestoreTerminal();
    }
    delscreen(gScreen);
    gScreen = nullptr;
  }
  gActive = 0;
  for (size_t i = 0; i < sizeof(kCaughtSignals) / sizeof(kCaughtSignals[0]); ++i)
    sigaction(kCaughtSignals[i], &gPrevious[i], nullptr);
  sigaction(SIGWINCH, &gPreviousWinch, nullptr);
  sigaction(SIGCONT, &gPreviousContinue, nullptr);
  sigaction(SIGTSTP, &gPreviousStop, nullptr);
  for (int& fd : gSignalPipe)
    if (fd >= 0) close(fd), fd = -1;
}

void WsTerminalWait() {
  if (gHangUp) {
    // The terminal is gone: close the main window once, then let the program end.
    WsWindow main = WsMainWindow();
    if (main && !gClosedOnHangUp) {
      gClosedOnHangUp = true;
      WsPostMessage(main, kWsClose, 0, 0);
    } else {
      WsPostQuitMessage(0);
    }
    return;
  }
  if (ReadInput()) return;
  if (gWs.screenDirty) Render();
  if (WsEndSignalWaiting()) return;
  pollfd fds[3] = {{0, POLLIN, 0}, {gSignalPipe[0], POLLIN, 0}, {WsEndSignalWakeFd(), POLLIN, 0}};
  if (poll(fds, 3, -1) < 0) return;  // a signal came: the queue looks at it first
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) gHangUp = true;
  ReadInput();
}

// Only the status row goes out: the rest of the screen keeps its pace (and a pending full render
// draws the row again, the same).
void WsTerminalDrawStatus() {
  if (!gActive || LINES < 2 || COLS < 1) return;
  std::vector<WsCell> cells(static_cast<size_t>(COLS));
  WsComposeStatusRow(cells.data(), COLS);
  PutRow(LINES - 1, cells.data(), COLS);
  wnoutrefresh(stdscr);
  doupdate();
}

void WsTerminalCheck() {
  int64_t now = NowNs();
  if (now - gLastCheckNs < 1000000) return;
  gLastCheckNs = now;
  pollfd fds[2] = {{0, POLLIN, 0}, {gSignalPipe[0], POLLIN, 0}};
  if (poll(fds, 2, 0) > 0) ReadInput();
  if (gWs.screenDirty && now - gLastRenderNs >= 40000000) Render();
}

}  // namespace ws_own
