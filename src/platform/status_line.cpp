// The status line: the text of the screen's last row, which the compositor draws below the desktop.
// Setting a new text draws the row in the terminal at once (or with the next screen update, when the
// caller asks so); the headless back-end only keeps it for the printed screen.
#include "platform/ws_internal.h"

namespace ws_own {

void WsSetStatusText(const char* text, int length, bool drawNow) {
  std::string next = text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
  if (next == gWs.statusText) return;
  gWs.statusText.swap(next);
  if (!drawNow)
    WsMarkDirty();
  else if (gWs.backEnd == WsBackEndKind::kTerminal)
    WsTerminalDrawStatus();
}

}  // namespace ws_own
