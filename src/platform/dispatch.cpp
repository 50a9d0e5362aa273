// The window API's own names: each call goes to the system's windows while they run (the Windows
// build started on a desktop), else to our own window system. The choice is made once, in
// PlatformStart; where there are no system windows (native.cpp) it is always our own, and a call
// costs one test of a pointer that is never set and a jump.
#include <cstdio>

#include "platform/back_ends.h"
#include "platform/platform.h"
#include "platform/script.h"

namespace {

const WsApi* g_native = nullptr;  // the system windows' operations while they run

}  // namespace

#define WS_OPERATION(result, name, parameters, arguments)                        \
  result Ws##name parameters {                                                   \
    return g_native ? g_native->Ws##name arguments : ws_own::Ws##name arguments; \
  }
#include "platform/ws_api.h"
#undef WS_OPERATION

bool PlatformStart(const PlatformOptions* options) {
  PlatformOptions o = options ? *options : PlatformOptions{};
  if (g_native) return false;
  if (o.backEnd == PlatformBackEnd::kAuto && ws_native::Wanted()) {
    if ((g_native = ws_native::Start())) return true;
    std::fputs("the Windows desktop cannot be used; input is read as a script\n",
               o.errors ? o.errors : stderr);
    o.backEnd = PlatformBackEnd::kHeadless;
  }
  return ws_own::PlatformStart(&o);
}

void PlatformShutdown() {
  if (g_native) {
    ws_native::Shutdown();
    g_native = nullptr;
    return;
  }
  ws_own::PlatformShutdown();
}

bool PlatformIsHeadless() {
  return g_native ? false : ws_own::PlatformIsHeadless();
}

void PlatformNotePoll() {
  if (!g_native) ws_own::PlatformNotePoll();
}

void PlatformNoteRun() {
  if (g_native) ws_native::NoteRun();
}

void PlatformRestoreTerminal() {
  ws_own::PlatformRestoreTerminal();
}

bool PlatformScriptLine(const char* line, int64_t lineNumber) {
  return ws_own::PlatformScriptLine(line, lineNumber);
}
