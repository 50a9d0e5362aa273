// The Windows build has no terminal back-end (a console is not a curses terminal): asking for it
// fails, so the window system runs headless, and there is no terminal to restore.
#include "platform/backend.h"
#include "platform/ws_internal.h"

namespace ws_own {

bool WsTerminalStart() {
  return false;
}
void WsTerminalWait() {}
void WsTerminalCheck() {}
void WsTerminalShutdown() {}
void PlatformRestoreTerminal() {}
void WsTerminalDrawStatus() {}

}  // namespace ws_own
