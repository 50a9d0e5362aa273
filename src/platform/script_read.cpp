// The headless script read on POSIX: read(2) once poll() says the script or the end-signal pipe is
// ready, so that a signal wakes the wait; a script without a descriptor (a memory stream) is read
// with fread.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/ws_internal.h"

namespace ws_own {

WsScriptRead WsReadScript(FILE* script, char* buffer, size_t size, size_t* got) {
  *got = 0;
  const int fd = fileno(script);
  if (fd < 0) {
    *got = std::fread(buffer, 1, size, script);
    return *got > 0 ? WsScriptRead::kData : WsScriptRead::kEnd;
  }
  for (;;) {
    if (WsEndSignalWaiting()) return WsScriptRead::kSignal;
    pollfd fds[2] = {{fd, POLLIN, 0}, {WsEndSignalWakeFd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno == EINTR) continue;
    if (WsEndSignalWaiting()) return WsScriptRead::kSignal;
    const ssize_t n = read(fd, buffer, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return WsScriptRead::kEnd;
    *got = static_cast<size_t>(n);
    return WsScriptRead::kData;
  }
}

}  // namespace ws_own
