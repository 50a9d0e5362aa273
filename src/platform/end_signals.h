// Inside the window system: the signals that end the program (end_signals.cpp: SIGINT, SIGTERM,
// SIGHUP; end_signals_win32.cpp: the console's Ctrl+C, Ctrl+Break and close events), caught from a
// back-end's start to its shutdown and shared by every back-end. The first one is only recorded
// (and the waits that block are woken); the back-end's queue takes it at its next look and closes
// the main window as the user would. A second one ends the process at once (backend.h).
#pragma once

#include <atomic>

void WsInstallEndSignals();
void WsRemoveEndSignals();
// The read end of the pipe the handler writes to, for the waits that block (poll() on it beside
// their own descriptor); -1 when there is none (Windows wakes its waits as below).
int WsEndSignalWakeFd();
// Raised by the handler at the first end signal, lowered when a look takes it. Every poll of a
// computation reads it, so it is a flag read in place (lock-free, so the handler may set it).
extern std::atomic<bool> gWsEndSignalWaiting;
inline bool WsEndSignalWaiting() {
  return gWsEndSignalWaiting.load(std::memory_order_relaxed);
}
// True once, at the first look after the first end signal: the caller then closes its main window
// (with no main window left, it posts the quit message).
bool WsTakeEndSignal();

// Windows: a script read that may block marks itself, so that a console event meanwhile cancels
// the read to wake it. (The Win32 back-end's wait, GetMessage, is woken by a thread message.)
void WsScriptReadBegins();
void WsScriptReadEnds();
