// The console's end events on Windows: Ctrl+C, Ctrl+Break and closing the console window (also
// logging off and shutting down) take the place of SIGINT, SIGTERM and SIGHUP, for every back-end
// (this is the program's one console handler). The system calls the handler on a thread of its
// own. The first event is recorded and taken by the back-end's queue at its next look, as closing
// the main window (a running computation sees it at its next poll); the waits that block are woken:
// a script read by cancelling it (the read marks itself, see WsScriptReadBegins), the Win32
// back-end's GetMessage by a thread message. A second event ends the process at once: the main
// thread is stopped first (it then stands between two system calls, as at a signal on Linux), the
// program's last words are written, and the process ends with STATUS_CONTROL_C_EXIT, the status
// Windows itself gives a console program that Ctrl+C ends. The first event leaves the status of a
// normal end: the run closes as after closing the main window (PlatformEndSignal is 0 here, there
// are no signal numbers).
//
// At a close event the system ends the process once the handler returns (and after about five
// seconds in any case), so the handler waits for the run to close, up to 4.5 s; a run that has not
// closed by then is ended at once as at a second event, so its log still gets its last line.
#include <windows.h>

#include <atomic>

#include "platform/backend.h"
#include "platform/end_signals.h"

namespace {

std::atomic<DWORD> gEvent{0};       // the first end event + 1, 0 while none came
std::atomic<bool> gReading{false};  // the main thread is inside a script read
std::atomic<PlatformLastWords> gLastWords{nullptr};
std::atomic<bool> gEnding{false};
bool gInstalled = false;
HANDLE gMainThread = nullptr;  // the thread that runs the window system, kept for the whole process
DWORD gMainThreadId = 0;
HANDLE gClosed = nullptr;  // set once the window system has stopped (the run has closed)

void NoteMainThread() {
  if (gMainThread) return;
  HANDLE own = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &own,
                      THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_TERMINATE, FALSE, 0)) {
    gMainThread = own;
    gMainThreadId = GetCurrentThreadId();
  }
}

[[noreturn]] void EndAtOnce();

bool IsCloseEvent(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// Wakes a script read that blocks: the cancel is repeated while the main thread is still inside the
// read, for a cancel that comes before the read has reached the system does nothing.
void WakeScriptRead() {
  for (int attempt = 0; attempt < 200 && gReading.load() && gWsEndSignalWaiting.load(); ++attempt) {
    if (gMainThread) CancelSynchronousIo(gMainThread);
    Sleep(10);
  }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  DWORD none = 0;
  if (!gEvent.compare_exchange_strong(none, event + 1)) EndAtOnce();
  gWsEndSignalWaiting.store(true);
  // A GetMessage that waits returns for it (a thread without a message queue refuses it: nothing).
  if (gMainThreadId) PostThreadMessageA(gMainThreadId, WM_NULL, 0, 0);
  WakeScriptRead();
  if (IsCloseEvent(event) && gClosed && WaitForSingleObject(gClosed, 4500) != WAIT_OBJECT_0) EndAtOnce();
  return TRUE;
}

// A second event: the main thread stopped, the last words, exit status STATUS_CONTROL_C_EXIT.
void EndAtOnce() {
  // One thread ends the process; a third event meanwhile waits for it.
  if (gEnding.exchange(true)) {
    for (;;) Sleep(INFINITE);
  }
  if (gMainThread && GetThreadId(gMainThread) != GetCurrentThreadId() &&
      SuspendThread(gMainThread) != DWORD(-1)) {
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(gMainThread, &context);  // returns once the thread has stopped
  }
  if (PlatformLastWords lastWords = gLastWords.load()) lastWords();
  PlatformRestoreTerminal();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  for (;;) Sleep(INFINITE);  // the process is ending
}

}  // namespace

std::atomic<bool> gWsEndSignalWaiting{false};

void WsInstallEndSignals() {
  if (gInstalled) return;
  NoteMainThread();
  if (!gClosed) gClosed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (gClosed) ResetEvent(gClosed);
  gEvent = 0;
  gWsEndSignalWaiting.store(false);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  gInstalled = true;
}

void WsRemoveEndSignals() {
  if (!gInstalled) return;
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  if (gClosed) SetEvent(gClosed);
  gInstalled = false;
}

int WsEndSignalWakeFd() {
  return -1;
}

bool WsTakeEndSignal() {
  return gWsEndSignalWaiting.exchange(false);
}

void WsScriptReadBegins() {
  gReading.store(true);
}

void WsScriptReadEnds() {
  gReading.store(false);
}

int PlatformEndSignal() {
  return 0;
}

void PlatformSetLastWords(PlatformLastWords lastWords) {
  NoteMainThread();
  gLastWords = lastWords;
}
