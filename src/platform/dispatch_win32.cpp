// The window API in the Windows build: each call goes to the Win32 back-end while it runs, else to
// our own window system (ws_api_win32.h).
#include <cstdio>

#include "platform/ws_api_win32.h"

namespace {
bool g_native = false;
}

#define QUADREL_WS_DISPATCH(result, name, parameters, arguments)        \
  result Ws##name parameters {                                          \
    return g_native ? WsNative##name arguments : WsOwn##name arguments; \
  }
QUADREL_WS_API(QUADREL_WS_DISPATCH)
#undef QUADREL_WS_DISPATCH

bool PlatformStart(const PlatformOptions* options) {
  PlatformOptions o = options ? *options : PlatformOptions{};
  if (g_native) return false;
  if (o.backEnd == PlatformBackEnd::kAuto && WsNativeWanted()) {
    if (WsNativeStart()) {
      g_native = true;
      return true;
    }
    std::fputs("the Windows desktop cannot be used; input is read as a script\n",
               o.errors ? o.errors : stderr);
  }
  if (o.backEnd == PlatformBackEnd::kAuto) o.backEnd = PlatformBackEnd::kHeadless;
  return PlatformOwnStart(&o);
}

void PlatformShutdown() {
  if (g_native) {
    WsNativeShutdown();
    g_native = false;
    return;
  }
  PlatformOwnShutdown();
}

bool PlatformIsHeadless() {
  return g_native ? false : PlatformOwnIsHeadless();
}

void PlatformNotePoll() {
  if (!g_native) PlatformOwnNotePoll();
}
