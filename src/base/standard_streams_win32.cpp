// The standard streams on Windows. A process may start without standard handles (started from
// Explorer, or by a parent that gave none); the C runtime then leaves descriptors 0-2 unopened, and
// the first _open would take the lowest of them. Each such one is opened on NUL (0 for reading, 1
// and 2 for writing), the system's standard handle is set to it, and a stream that the runtime left
// without a descriptor is reopened on NUL too.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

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

}  // namespace

bool OpenClosedStandardStreams() {
  static const DWORD kStandard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  FILE* const streams[3] = {stdin, stdout, stderr};
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (Opened(descriptor)) continue;
    const int opened = _open("NUL", descriptor == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened < 0) return Refused();
    if (opened != descriptor) {
      const bool moved = _dup2(opened, descriptor) == 0;
      _close(opened);
      if (!moved) return Refused();
    }
    SetStdHandle(kStandard[descriptor], reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
    if (_fileno(streams[descriptor]) < 0 &&
        !std::freopen("NUL", descriptor == 0 ? "r" : "w", streams[descriptor]))
      return Refused();
  }
  return true;
}

void TurnWriteSignalsIntoErrors() {}
