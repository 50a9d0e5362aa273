// The signals that end the program: SIGINT (Ctrl+C), SIGTERM (kill) and SIGHUP (the terminal
// closed). The handler only records the first one and wakes the waits that block (the script read,
// the terminal wait: both poll the read end of a pipe that the handler writes to); it is installed
// without SA_RESTART, so a blocking call returns at once. The queue turns the signal into closing
// the main window at its next look, which a running computation makes at its next poll (a Toom-3
// run at its end), and the program closes as after a normal end. A second signal ends the process
// at once from the handler: the program's last words (prepared bytes, written with write(2)), the
// terminal restored, exit status 128 + the signal's number.
//
// SIGPIPE is ignored while the window system runs: a reader that went away is a write error for the
// writer to handle (the headless echo then stops), not the end of the program.
#include "platform/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backend.h"

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kEndSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];
struct sigaction gPrevious[kEndSignalCount];
struct sigaction gPreviousPipe;
bool gInstalled = false;

int gWakePipe[2] = {-1, -1};
volatile sig_atomic_t gSignal = 0;  // the first end signal, 0 while none came
PlatformLastWords gLastWords = nullptr;

void OnEndSignal(int signal) {
  const int saved = errno;
  if (gSignal == 0) {
    gSignal = signal;
    gWsEndSignalWaiting.store(true);
    if (gWakePipe[1] >= 0) {
      [[maybe_unused]] const ssize_t ignored = write(gWakePipe[1], "s", 1);
    }
    errno = saved;
    return;
  }
  if (gLastWords) gLastWords();
  PlatformRestoreTerminal();
  _exit(128 + signal);
}

}  // namespace

std::atomic<bool> gWsEndSignalWaiting{false};

void WsInstallEndSignals() {
  if (gInstalled) return;
  gSignal = 0;
  gWsEndSignalWaiting.store(false);
  if (pipe2(gWakePipe, O_NONBLOCK | O_CLOEXEC) != 0) gWakePipe[0] = gWakePipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : kEndSignals) sigaddset(&sa.sa_mask, s);  // one handler at a time
  sa.sa_flags = 0;                                      // no SA_RESTART: blocking calls return
  for (int i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &sa, &gPrevious[i]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &gPreviousPipe);
  gInstalled = true;
}

void WsRemoveEndSignals() {
  if (!gInstalled) return;
  for (int i = 0; i < kEndSignalCount; ++i) sigaction(kEndSignals[i], &gPrevious[i], nullptr);
  sigaction(SIGPIPE, &gPreviousPipe, nullptr);
  for (int& fd : gWakePipe)
    if (fd >= 0) close(fd), fd = -1;
  gInstalled = false;
}

int WsEndSignalWakeFd() {
  return gWakePipe[0];
}

bool WsTakeEndSignal() {
  if (!gWsEndSignalWaiting.exchange(false)) return false;
  char drained[16];
  while (gWakePipe[0] >= 0 && read(gWakePipe[0], drained, sizeof drained) > 0) {
  }
  return true;
}

int PlatformEndSignal() {
  return gSignal;
}

void PlatformSetLastWords(PlatformLastWords lastWords) {
  gLastWords = lastWords;
}
