// The headless script read on Windows: ReadFile on the script's handle, by length and untranslated
// (no text mode: a NUL byte, a CR or a Ctrl+Z is a byte of the line like any other, as on POSIX).
// There is no self-pipe here: a console event cancels the read that blocks (end_signals_win32.cpp).
// A script without a handle is read with fread.
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/ws_internal.h"

namespace ws_own {

WsScriptRead WsReadScript(FILE* script, char* buffer, size_t size, size_t* got) {
  *got = 0;
  const int fd = _fileno(script);
  const HANDLE handle = fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(fd)) : INVALID_HANDLE_VALUE;
  if (handle == INVALID_HANDLE_VALUE) {
    *got = std::fread(buffer, 1, size, script);
    return *got > 0 ? WsScriptRead::kData : WsScriptRead::kEnd;
  }
  for (;;) {
    WsScriptReadBegins();
    if (WsEndSignalWaiting()) {
      WsScriptReadEnds();
      return WsScriptRead::kSignal;
    }
    DWORD n = 0;
    const BOOL read = ReadFile(handle, buffer, static_cast<DWORD>(size), &n, nullptr);
    const DWORD error = read ? ERROR_SUCCESS : GetLastError();
    WsScriptReadEnds();
    if (read && n > 0) {
      *got = n;
      return WsScriptRead::kData;
    }
    if (WsEndSignalWaiting()) return WsScriptRead::kSignal;  // the cancelled read, not the end
    // 0 bytes or a broken pipe is the end, as the C runtime's read takes it (Wine gives 0 bytes at
    // the end of a pipe, Windows ERROR_BROKEN_PIPE).
    if (!read && error == ERROR_OPERATION_ABORTED) continue;  // cancelled for a signal taken since
    return WsScriptRead::kEnd;
  }
}

}  // namespace ws_own
