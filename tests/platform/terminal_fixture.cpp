// A small program on the window system for the terminal tests: a main window with a menu bar
// (" File ": Open viewer, a grayed entry, Exit; " Help ": About), a scrolling viewer of 100 lines and
// an About dialog. The main window shows the last key it got and marks its bottom row; the status line
// names the keys, the key b keeps the program busy for 2 s without a look at the queue, and d sets a
// status text that waits for the next screen update. argv[1], when given, names a file that receives
// the process id.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kOpen = 1, kGrayed = 2, kExit = 3, kAbout = 4;
const WsMenuEntry kFile[] = {
    {kOpen, "Open viewer"}, {0, nullptr}, {kGrayed, "Grayed entry"}, {kExit, "Exit"}};
const WsMenuEntry kHelp[] = {{kAbout, "About"}};
const WsMenuPopup kPopups[] = {{" File ", kFile, 4}, {" Help ", kHelp, 1}};
const WsMenuResource kMenus[] = {{1, kPopups, 2}};
const WsDialogText kTexts[] = {{10, 22, 180, 8, "Fixture dialog", true}};
const WsDialogButton kButtons[] = {{1, "OK", 72, 76, 50, 14, true}};
const WsDialogResource kDialogs[] = {{2, " About ", 20, 20, 200, 100, kTexts, 1, kButtons, 1}};

constexpr int kLines = 100;
constexpr const char* kStatus = "Fixture status line: F10 Menu  b Busy  0123456789 0123456789 0123456789 end";
int gPosition = 0, gPage = 1;
std::string gLastKey = "none";

bool AboutProc(WsWindow dialog, uint32_t message, uint64_t first, int64_t) {
  if (message == kWsCommand && (first == 1 || first == 2)) return WsEndDialog(dialog, 0), true;
  return false;
}

int64_t ViewerProc(WsWindow w, uint32_t message, uint64_t first, int64_t second) {
  int old = gPosition;
  switch (message) {
    case kWsSize: {
      gPage = (WsSizeHeight(second) - 10) / 16;
      WsScrollInfo info{0, kLines, static_cast<uint32_t>(gPage), gPosition, 0};
      gPosition = WsSetScrollInfo(w, &info, kWsScrollAll, true);
      return 0;
    }
    case kWsPaint: {
      WsPaint paint;
      WsDc dc = WsBeginPaint(w, &paint);
      for (int i = gPosition; i < gPosition + gPage && i < kLines; ++i) {
        std::string line = "viewer line " + std::to_string(i);
        WsTextOut(dc, 0, 16 * (i - gPosition) + 5, line.data(), static_cast<int>(line.size()));
      }
      WsEndPaint(w, &paint);
      return 0;
    }
    case kWsKeyDown:
    case kWsVScroll: {
      uint32_t code = message == kWsVScroll ? WsScrollCode(first) : 99;
      if (message == kWsKeyDown) {
        if (first == kWsKeyArrowUp) code = kWsScrollLineUp;
        if (first == kWsKeyArrowDown) code = kWsScrollLineDown;
        if (first == kWsKeyPageUp) code = kWsScrollPageUp;
        if (first == kWsKeyPageDown) code = kWsScrollPageDown;
        if (first == kWsKeyHome) code = kWsScrollTop;
        if (first == kWsKeyEnd) code = kWsScrollBottom;
      }
      int p = gPosition;
      if (code == kWsScrollLineUp) p -= 1;
      if (code == kWsScrollLineDown) p += 1;
      if (code == kWsScrollPageUp) p -= gPage;
      if (code == kWsScrollPageDown) p += gPage;
      if (code == kWsScrollThumbTrack) p = WsScrollThumb(first);
      if (code == kWsScrollTop) p = 0;
      if (code == kWsScrollBottom) p = kLines;
      WsScrollInfo info{0, 0, 0, p, 0};
      gPosition = WsSetScrollInfo(w, &info, kWsScrollPosition, true);
      if (gPosition != old) WsInvalidateRect(w, nullptr, true);
      WsUpdateWindow(w);
      return 0;
    }
  }
  return WsDefaultProc(w, message, first, second);
}

int64_t MainProc(WsWindow w, uint32_t message, uint64_t first, int64_t second) {
  switch (message) {
    case kWsPaint: {
      WsPaint paint;
      WsDc dc = WsBeginPaint(w, &paint);
      WsTextOut(dc, 15, 10, "Fixture ready", 13);
      std::string key = "last key: " + gLastKey + "      ";
      WsTextOut(dc, 15, 30, key.data(), static_cast<int>(key.size()));
      WsRect client;
      WsGetClientRect(w, &client);
      WsTextOut(dc, 15, client.bottom - 16, "bottom line", 11);
      WsEndPaint(w, &paint);
      return 0;
    }
    case kWsKeyDown:
      gLastKey = std::to_string(first);
      WsInvalidateRect(w, nullptr, false);
      if (first == 'B') {
        // Work that never looks at the queue: only the status line can say so meanwhile.
        WsSetStatusText("Busy without polls", 18);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
        }
        WsSetStatusText(kStatus, static_cast<int>(std::strlen(kStatus)));
      }
      if (first == 'D') WsSetStatusText("Drawn with the next update", 26, false);
      return 0;
    case kWsMenuOpening:
      if (second == 0) WsEnableMenuEntry(static_cast<WsMenu>(first), 2, kWsMenuGrayed);
      return 0;
    case kWsCommand:
      if (first == kOpen && !WsFindWindow("FixViewer"))
        WsCreateWindow(
            0, "FixViewer", "Viewer",
            kWsPopup | kWsChild | kWsVisible | kWsCaption | kWsSysMenu | kWsThickFrame | kWsVScrollBar, 240,
            96, 400, 256, w, 0);
      if (first == kAbout) WsDialogBox(2, w, AboutProc, 0);
      if (first == kExit) WsDestroyWindow(w);
      return 0;
    case kWsDestroy:
      WsPostQuitMessage(0);
      return 0;
  }
  return WsDefaultProc(w, message, first, second);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (FILE* f = std::fopen(argv[1], "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }
  if (!PlatformStart(nullptr)) return 2;
  WsRegisterMenus(kMenus, 1);
  WsRegisterDialogs(kDialogs, 1);
  WsRegisterClass({"FixMain", MainProc, kWsClassRedrawOnWidth | kWsClassRedrawOnHeight, nullptr,
                   kWsArrowCursor, kWsWhiteBrush, 1});
  WsRegisterClass({"FixViewer", ViewerProc, kWsClassRedrawOnWidth | kWsClassRedrawOnHeight, nullptr,
                   kWsArrowCursor, kWsWhiteBrush, 0});
  WsWindow main =
      WsCreateWindow(0, "FixMain", "Fixture", kWsOverlappedWindow | kWsMaximize, 0, 0, 640, 400, 0, 0);
  WsShowWindow(main, kWsShowDefault);
  WsSetStatusText(kStatus, static_cast<int>(std::strlen(kStatus)));
  WsMessage m;
  while (WsGetMessage(&m)) {
    WsTranslateMessage(&m);
    WsDispatchMessage(&m);
  }
  // A signal that ended the run (as closing the main window) gives 128 + its number, as the program does.
  const int endSignal = PlatformEndSignal();
  PlatformShutdown();
  return endSignal ? 128 + endSignal : static_cast<int>(m.first);
}
