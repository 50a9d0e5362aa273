// The standard streams on Windows. A process may start without standard handles (started from
// Explorer, or by a parent that gave none); the C runtime then leaves descriptors 0-2 unopened, and
// the first _open would take the lowest of them. Each such one is opened on NUL (0 for reading, 1
// and 2 for writing), the system's standard handle is set to it, and its stream follows.
//
// A GUI-subsystem program (quadrel.exe) has no console of its own and, started from a console
// (cmd.exe, PowerShell), no valid output handles unless they were redirected: so that `quadrel.exe
// --help` still prints, standard output and error without a handle are opened on the parent's
// console (CONOUT$) while the command line is read, and on NUL once the program goes on to run
// (ReturnBorrowedConsole), which also leaves that console: its Ctrl+C is the shell's there, not the
// window's.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/standard_streams.h"

namespace {

bool Opened(int descriptor) {
  const intptr_t handle = _get_osfhandle(descriptor);
  return handle != -1 && handle != -2 && handle != 0;
}

// The NUL device cannot be had: the program must not go on.
bool Refused() {
  static const char kText[] = "quadrel: a standard descriptor is closed and NUL cannot be opened.\n";
  [[maybe_unused]] const int ignored = _write(2, kText, sizeof kText - 1);
  return false;
}

// Opens the device on the descriptor, makes it the system's standard handle and points the
// descriptor's stream at it (a stream that the runtime left without a descriptor of its own gets one).
bool OpenOn(int descriptor, const char* device) {
  static const DWORD kStandard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  FILE* const streams[3] = {stdin, stdout, stderr};
  const int opened = _open(device, descriptor == 0 ? _O_RDONLY : _O_WRONLY);
  if (opened < 0) return false;
  if (opened != descriptor) {
    const bool moved = _dup2(opened, descriptor) == 0;
    _close(opened);
    if (!moved) return false;
  }
  SetStdHandle(kStandard[descriptor], reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
  FILE* stream = streams[descriptor];
  if (_fileno(stream) == descriptor || std::freopen(device, descriptor == 0 ? "r" : "w", stream)) return true;
  // Wine's C runtime cannot reopen a stream that started without a descriptor: on NUL it may stay
  // so, since its reads end and its writes fail as NUL's would.
  return std::strcmp(device, "NUL") == 0;
}

bool g_borrowed[3] = {false, false, false};  // descriptors on the parent's console

}  // namespace

bool OpenClosedStandardStreams() {
  // A console program always has its console; only a GUI one may borrow its parent's.
  enum { kNotTried, kAttached, kNone } parent = GetConsoleWindow() ? kNone : kNotTried;
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (Opened(descriptor)) continue;
    if (descriptor > 0 && parent == kNotTried)
      parent = AttachConsole(ATTACH_PARENT_PROCESS) ? kAttached : kNone;
    if (descriptor > 0 && parent == kAttached && OpenOn(descriptor, "CONOUT$")) {
      g_borrowed[descriptor] = true;
      continue;
    }
    if (!OpenOn(descriptor, "NUL")) return Refused();
  }
  return true;
}

void ReturnBorrowedConsole() {
  if (!g_borrowed[1] && !g_borrowed[2]) return;
  for (int descriptor = 1; descriptor <= 2; ++descriptor) {
    if (!g_borrowed[descriptor]) continue;
    std::fflush(descriptor == 1 ? stdout : stderr);
    g_borrowed[descriptor] = false;
    OpenOn(descriptor, "NUL");
  }
  FreeConsole();
}

void TurnWriteSignalsIntoErrors() {}
