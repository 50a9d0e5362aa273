// The message queue of the one thread. Taking a message looks, in this order, at the posted
// messages, the quit request, the invalid windows (a paint message is made only when nothing else
// waits) and last at the back-end, which blocks until input comes. The non-removing look is called
// once per row of a classic squaring, so with an empty queue it costs a few compares; the terminal
// is looked at only every 16th call and then only when a millisecond has passed.
#include <ctime>

#include "platform/ws_internal.h"

namespace ws_own {

namespace {

bool gQuitPending = false;
int gQuitCode = 0;
uint32_t gPeekCount = 0;

WsMessage Make(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  return {window, message, first, second, WsNowMs(), gWs.pointer};
}

// The front posted message, skipping those for windows that are gone.
bool FrontPosted(WsMessage* message, bool remove) {
  while (!gWs.queue.empty()) {
    const WsMessage& m = gWs.queue.front();
    if (m.window != 0 && !WsFind(m.window)) {
      gWs.queue.pop_front();
      continue;
    }
    if (message) *message = m;
    if (remove) gWs.queue.pop_front();
    return true;
  }
  return false;
}

WsWindow FirstInvalid() {
  for (auto& w : gWs.windows)
    if (w->invalid && w->visible && !w->destroying) return w->handle;
  return 0;
}

}  // namespace

uint32_t WsNowMs() {
  static timespec start{};
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (start.tv_sec == 0 && start.tv_nsec == 0) start = now;
  return static_cast<uint32_t>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

void WsCloseForEndSignal() {
  if (!WsTakeEndSignal()) return;
  // As the user closing the main window; with no main window left, the program is to end.
  WsCloseMenu();
  if (WsWindow main = WsMainWindow())
    WsPostMessage(main, kWsClose, 0, 0);
  else
    WsPostQuitMessage(0);
}

void WsResetQueue() {
  gWs.queue.clear();
  gQuitPending = false;
  gQuitCode = 0;
}

bool WsGetMessage(WsMessage* message) {
  WsMessage local;
  if (!message) message = &local;
  for (;;) {
    if (WsEndSignalWaiting()) WsCloseForEndSignal();
    if (FrontPosted(message, true)) return true;
    if (gQuitPending) {
      gQuitPending = false;
      *message = Make(0, kWsQuit, static_cast<uint64_t>(static_cast<int64_t>(gQuitCode)), 0);
      return false;
    }
    if (WsWindow w = FirstInvalid()) {
      *message = Make(w, kWsPaint, 0, 0);
      return true;
    }
    if (!WsBackEndWait()) {
      // Nothing can come any more (the script is used up and the main window is gone).
      *message = Make(0, kWsQuit, 0, 0);
      return false;
    }
  }
}

bool WsPeekMessage(WsMessage* message) {
  if (gWs.backEnd == WsBackEndKind::kTerminal && (++gPeekCount & 15) == 0) WsTerminalCheck();
  if (WsEndSignalWaiting()) WsCloseForEndSignal();
  if (FrontPosted(message, false)) return true;
  if (gQuitPending) {
    if (message) *message = Make(0, kWsQuit, static_cast<uint64_t>(static_cast<int64_t>(gQuitCode)), 0);
    return true;
  }
  if (WsWindow w = FirstInvalid()) {
    if (message) *message = Make(w, kWsPaint, 0, 0);
    return true;
  }
  return false;
}

bool WsTranslateMessage(const WsMessage* message) {
  if (!message || message->message != kWsKeyDown) return false;
  if (message->second & (kWsModControl | kWsModAlt)) return false;
  uint64_t key = message->first;
  char c = 0;
  if (key >= 'A' && key <= 'Z') {
    c = static_cast<char>((message->second & kWsModShift) ? key : key - 'A' + 'a');
  } else if ((key >= '0' && key <= '9') || key == kWsKeySpace || key == kWsKeyEnter || key == kWsKeyTab ||
             key == kWsKeyBackspace) {
    c = static_cast<char>(key);
  }
  if (c == 0) return false;
  return WsPostMessage(message->window, kWsChar, static_cast<unsigned char>(c), 0);
}

int64_t WsDispatchMessage(const WsMessage* message) {
  if (!message) return 0;
  WsWindowRecord* w = WsFind(message->window);
  if (!w) return 0;
  int64_t result = w->procedure(message->window, message->message, message->first, message->second);
  if (message->message == kWsPaint) {
    // A procedure that did not paint would otherwise get the paint message for ever.
    w = WsFind(message->window);
    if (w && w->invalid) {
      WsPaint paint;
      WsBeginPaint(message->window, &paint);
    }
  }
  return result;
}

int64_t WsSendMessage(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  WsWindowRecord* w = WsFind(window);
  if (!w) return 0;
  return w->procedure(window, message, first, second);
}

bool WsPostMessage(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  if (window != 0 && !WsFind(window)) return false;
  gWs.queue.push_back(Make(window, message, first, second));
  return true;
}

void WsPostQuitMessage(int exitCode) {
  gQuitPending = true;
  gQuitCode = exitCode;
}

}  // namespace ws_own
