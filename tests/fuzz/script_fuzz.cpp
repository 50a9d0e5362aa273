// Fuzz target: the headless script reader on any bytes. The input is the script, read through a
// real descriptor (a memory file), so that the buffered read, its 4,096-byte cap and the line count
// run as on a program's standard input. A small world takes the events: the program's menus and
// dialogs, a main window whose actions run computations that poll (so that events for later polls
// come due, and commands arrive during them), viewers of the three viewer classes, the language
// commands swapping the menu. What a script prints goes nowhere.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/backend.h"
#include "platform/platform.h"
#include "resources/commands.h"
#include "resources/resources.h"

namespace {

constexpr int kPollsPerRun = 40;
bool g_running = false;    // a computation runs: commands only leave their number, as in the program
bool g_cancelled = false;  // Cancel chosen during it
WsWindow g_main = 0;

bool DialogProc(WsWindow dialog, uint32_t message, uint64_t first, int64_t) {
  if (message == kWsCommand && (first == 1 || first == 2))
    return WsEndDialog(dialog, static_cast<int64_t>(first));
  return false;
}

// The cancellation poll's part: count, then take everything waiting; false once the run must stop.
bool Poll() {
  PlatformNotePoll();
  WsMessage m;
  while (WsPeekMessage(nullptr)) {
    if (!WsGetMessage(&m)) {
      WsPostQuitMessage(static_cast<int>(m.first));
      return false;
    }
    WsTranslateMessage(&m);
    WsDispatchMessage(&m);
  }
  return !g_cancelled && WsIsWindow(g_main);
}

void Compute() {
  g_running = true;
  g_cancelled = false;
  for (int i = 0; i < kPollsPerRun && Poll(); ++i) {
  }
  g_running = false;
}

void OpenViewer(WsWindow owner, const char* className) {
  if (WsFindWindow(className)) return;  // one of each, as in the program
  WsWindow viewer = WsCreateWindow(
      0, className, className,
      kWsPopup | kWsChild | kWsVisible | kWsCaption | kWsVScrollBar | kWsSysMenu | kWsThickFrame, 200, 140,
      400, 320, owner, 0);
  WsScrollInfo info{};
  info.minimum = 0;
  info.maximum = 500;
  info.page = 20;
  WsSetScrollInfo(viewer, &info, kWsScrollRange | kWsScrollPage, true);
}

int64_t MainProc(WsWindow w, uint32_t message, uint64_t first, int64_t second) {
  switch (message) {
    case kWsPaint: {
      WsPaint paint;
      WsDc dc = WsBeginPaint(w, &paint);
      WsTextOut(dc, 15, 10, "Quadrel", 7);
      WsEndPaint(w, &paint);
      return 0;
    }
    case kWsDestroy:
      WsPostQuitMessage(0);
      return 0;
    case kWsMenuOpening:
      // The Action popup grays its action entries while a computation runs.
      if (second == 0)
        for (int entry = 0; entry < 7; ++entry)
          WsEnableMenuEntry(static_cast<WsMenu>(first), entry, g_running ? kWsMenuGrayed : kWsMenuEnabled);
      return 0;
    case kWsCommand:
      if (first == CmdCancel) g_cancelled = true;
      if (first == CmdExit) WsDestroyWindow(w);
      if (g_running) return 0;
      if (IsLoopAction(static_cast<uint32_t>(first)) || first == CmdAction6 || first == CmdAction7) Compute();
      if (first == CmdInfoProgram) WsDialogBox(DialogProgramEnglish, w, DialogProc, 0);
      if (first == CmdInfoAuthor) WsDialogBox(DialogAuthorEnglish, w, DialogProc, 0);
      if (first == CmdShowLog) OpenViewer(w, "LogDisp");
      if (first == CmdHelpAlgorithm) OpenViewer(w, "HelpDisp");
      if (first == CmdHelpProgram) OpenViewer(w, "HelpDisp2");
      if (first == CmdLanguageDutch || first == CmdLanguageEnglish || first == CmdLanguageGerman) {
        const uint32_t menu = first == CmdLanguageDutch    ? MenuDutch
                              : first == CmdLanguageGerman ? MenuGerman
                                                           : MenuEnglish;
        WsMenu old = WsGetMenu(w);
        WsSetMenu(w, WsLoadMenu(menu));
        WsDestroyMenu(old);
      }
      if (first == CmdLogOnDisk) WsCheckMenuEntry(WsGetSubMenu(WsGetMenu(w), 2), 0, true);
      return 0;
  }
  return WsDefaultProc(w, message, first, second);
}

int64_t ViewerProc(WsWindow w, uint32_t message, uint64_t first, int64_t second) {
  if (message == kWsPaint) {
    WsPaint paint;
    WsDc dc = WsBeginPaint(w, &paint);
    WsTextOut(dc, 0, 0, "line", 4);
    WsEndPaint(w, &paint);
    return 0;
  }
  return WsDefaultProc(w, message, first, second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("script", MFD_CLOEXEC);
  if (fd < 0) return 0;
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  FILE* script = fdopen(fd, "r");
  FILE* sink = std::fopen("/dev/null", "w");
  PlatformOptions options;
  options.backEnd = PlatformBackEnd::kHeadless;
  options.script = script;
  options.output = sink;
  options.errors = sink;
  if (script && sink && PlatformStart(&options)) {
    RegisterQuadrelResources();
    WsRegisterClass({"Quadrel", MainProc, kWsClassRedrawOnWidth | kWsClassRedrawOnHeight, nullptr,
                     kWsArrowCursor, kWsWhiteBrush, MenuEnglish});
    for (const char* name : {"LogDisp", "HelpDisp", "HelpDisp2"})
      WsRegisterClass({name, ViewerProc, kWsClassRedrawOnWidth | kWsClassRedrawOnHeight, nullptr,
                       kWsArrowCursor, kWsWhiteBrush, 0});
    g_running = g_cancelled = false;
    g_main = WsCreateWindow(kWsExClientEdge | kWsExWindowEdge, "Quadrel", "Quadrel Program",
                            kWsOverlappedWindow | kWsMaximize, 200, 0, 725, 738, 0, 0);
    WsShowWindow(g_main, kWsShowDefault);
    WsMessage m;
    while (WsGetMessage(&m)) {
      WsTranslateMessage(&m);
      WsDispatchMessage(&m);
    }
    PlatformShutdown();
  }
  if (sink) std::fclose(sink);
  if (script)
    std::fclose(script);
  else
    close(fd);
  return 0;
}
