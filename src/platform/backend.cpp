// Starting and stopping the window system, and the one wait that the queue calls when it has
// nothing to give: the terminal blocks in poll() on standard input and a signal pipe, the headless
// back-end reads the next script lines.
#include <unistd.h>

#include <cstdio>

#include "platform/ws_internal.h"

namespace ws_own {

uint32_t WsNewHandle() {
  static uint32_t last = 0x100;
  return ++last;
}

void WsMarkDirty() {
  gWs.screenDirty = true;
}

bool WsBackEndWait() {
  switch (gWs.backEnd) {
    case WsBackEndKind::kTerminal:
      WsTerminalWait();
      return true;
    case WsBackEndKind::kHeadless:
      return WsHeadlessWait();
    case WsBackEndKind::kNone:
      break;
  }
  return false;
}

bool PlatformStart(const PlatformOptions* options) {
  if (gWs.started) return false;
  PlatformOptions o = options ? *options : PlatformOptions{};
  WsBackEndKind kind = WsBackEndKind::kHeadless;
  // (The Windows build has no terminal back-end: its start fails below, and it runs headless.)
  if (o.backEnd == PlatformBackEnd::kTerminal || (o.backEnd == PlatformBackEnd::kAuto && isatty(0)))
    kind = WsBackEndKind::kTerminal;
  gWs.output = o.output;
  gWs.errors = o.errors;
  gWs.script = o.script;
  gWs.screenWidth = o.screenWidth > 0 ? o.screenWidth : 1024;
  gWs.screenHeight = o.screenHeight > 0 ? o.screenHeight : 768;
  WsHeadlessReset();
  // Before the terminal starts, so that ncurses leaves these signals to us.
  WsInstallEndSignals();
  if (kind == WsBackEndKind::kTerminal && !WsTerminalStart()) {
    std::fprintf(o.errors ? o.errors : stderr, "the terminal cannot be used; input is read as a script\n");
    kind = WsBackEndKind::kHeadless;
  }
  gWs.backEnd = kind;
  gWs.started = true;
  gWs.screenDirty = true;
  return true;
}

void PlatformShutdown() {
  if (gWs.backEnd == WsBackEndKind::kTerminal) WsTerminalShutdown();
  WsState fresh;
  fresh.screenWidth = gWs.screenWidth;
  fresh.screenHeight = gWs.screenHeight;
  gWs.windows.clear();
  gWs.menus.clear();
  gWs = std::move(fresh);
  WsResetQueue();
  WsResetInput();
  WsHeadlessReset();
  WsRemoveEndSignals();
}

bool PlatformIsHeadless() {
  return gWs.backEnd != WsBackEndKind::kTerminal;
}

}  // namespace ws_own
