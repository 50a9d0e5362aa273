// A small world for the window-system tests: a headless start with a script from a string, the
// errors and the output captured, a recording window class "TestMain" with a menu, a viewer class
// "TestViewer" with a scroll bar, and a dialog with one OK button.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "platform/ws_internal.h"
#include "support/temp_file.h"

namespace platformtest {

// The parts of our own window system that the tests look into (the window API itself is the
// program's, through the dispatch).
using ws_own::gWs;
using ws_own::WsBarTitleColumn;
using ws_own::WsComputeLayout;
using ws_own::WsDialogButtonCells;
using ws_own::WsFind;
using ws_own::WsFitWindowsToScreen;
using ws_own::WsInputKey;
using ws_own::WsInputMouse;
using ws_own::WsLayout;
using ws_own::WsMenuRecord;
using ws_own::WsMouse;
using ws_own::WsPopupBox;
using ws_own::WsThumbCells;

struct Seen {
  WsWindow window;
  uint32_t message;
  uint64_t first;
  int64_t second;
};

// Command numbers of the test menu (resource 7): popup 0 "File", popup 1 "View".
constexpr uint32_t kOpenViewer = 21, kGrayable = 22, kExit = 23, kDialog = 24, kCompute = 25;
constexpr uint32_t kZoom = 31, kMarked = 32;
constexpr uint32_t kTestMenu = 7, kTestDialog = 9;

inline std::vector<Seen> gSeen;
inline bool gGrayEntry = true;       // the owner grays File position 2 on opening
inline int gOpeningPopupShown = -1;  // was a popup on the screen while the opening message ran?
inline std::vector<int64_t> gDialogResults;
inline std::vector<int> gCommandAtPoll;  // for each poll of the test computation: command seen, or 0
inline int gPolls = 10;
inline void (*gOnMainSize)() = nullptr;  // called as the main window takes a new size

inline const WsMenuEntry kFileEntries[] = {{kOpenViewer, "Open viewer"},
                                           {0, nullptr},
                                           {kGrayable, "Grayed when asked"},
                                           {kDialog, "Dialog"},
                                           {kCompute, "Compute"},
                                           {0, nullptr},
                                           {kExit, "Exit"}};
inline const WsMenuEntry kViewEntries[] = {{kZoom,
                                            "Gr\xF6\xDF"
                                            "e \xE4ndern"},
                                           {kMarked, "Marked"}};
inline const WsMenuPopup kPopups[] = {{" File ", kFileEntries, 7}, {" View ", kViewEntries, 2}};
inline const WsMenuResource kMenus[] = {{kTestMenu, kPopups, 2}};

inline const WsDialogText kDialogTexts[] = {{10, 22, 180, 8, "Caf\xE9 program", true}};
inline const WsDialogButton kDialogButtons[] = {{1, "OK", 72, 76, 50, 14, true}};
inline const WsDialogResource kDialogs[] = {
    {kTestDialog, "  About  ", 47, 20, 200, 100, kDialogTexts, 1, kDialogButtons, 1}};

// With gClickOkOnOpen the dialog, once its own loop runs, keeps the screen and clicks its OK button.
inline bool gClickOkOnOpen = false;
inline std::string gDialogScreen;

inline bool TestDialogProc(WsWindow dialog, uint32_t message, uint64_t first, int64_t) {
  gSeen.push_back({dialog, message, first, 0});
  if (message == kWsInitDialog && gClickOkOnOpen) WsPostMessage(dialog, kWsUser, 0, 0);
  if (message == kWsUser) {
    gDialogScreen = WsComposeScreen();
    int col, row, cols;
    WsDialogButtonCells(*WsFind(dialog), 0, &col, &row, &cols);
    WsInputMouse(WsMouse::kPress, col + 1, row);
    return true;
  }
  if (message == kWsCommand && (first == 1 || first == 2)) {
    WsEndDialog(dialog, static_cast<int64_t>(first));
    return true;
  }
  return false;
}

// One "computation": gPolls polls, each counting first and then draining the queue as the program's
// cancellation poll does; records which command (if any) each poll delivered.
inline uint32_t gLastCommand = 0;
inline void TestComputation() {
  for (int i = 0; i < gPolls; ++i) {
    PlatformNotePoll();
    gLastCommand = 0;
    WsMessage m;
    while (WsPeekMessage(nullptr)) {
      if (!WsGetMessage(&m)) {
        WsPostQuitMessage(static_cast<int>(m.first));
        break;
      }
      WsTranslateMessage(&m);
      WsDispatchMessage(&m);
    }
    gCommandAtPoll.push_back(static_cast<int>(gLastCommand));
  }
}

inline int64_t TestMainProc(WsWindow w, uint32_t message, uint64_t first, int64_t second) {
  gSeen.push_back({w, message, first, second});
  switch (message) {
    case kWsPaint: {
      WsPaint paint;
      WsDc dc = WsBeginPaint(w, &paint);
      WsTextOut(dc, 15, 10, "Test main", 9);
      WsEndPaint(w, &paint);
      return 0;
    }
    case kWsDestroy:
      WsPostQuitMessage(0);
      return 0;
    case kWsSize:
      if (gOnMainSize) gOnMainSize();
      break;
    case kWsMenuOpening: {
      gOpeningPopupShown = gWs.menu.popup;
      WsMenu popup = static_cast<WsMenu>(first);
      if (second == 0) WsEnableMenuEntry(popup, 2, gGrayEntry ? kWsMenuGrayed : kWsMenuEnabled);
      return 0;
    }
    case kWsCommand:
      gLastCommand = static_cast<uint32_t>(first);
      if (first == kOpenViewer)
        WsCreateWindow(
            0, "TestViewer", "Viewer",
            kWsPopup | kWsChild | kWsVisible | kWsCaption | kWsVScrollBar | kWsSysMenu | kWsThickFrame, 200,
            140, 400, 320, w, 0);
      if (first == kDialog) gDialogResults.push_back(WsDialogBox(kTestDialog, w, TestDialogProc, 0));
      if (first == kCompute) TestComputation();
      if (first == kExit) WsDestroyWindow(w);
      return 0;
  }
  return WsDefaultProc(w, message, first, second);
}

inline int64_t TestViewerProc(WsWindow w, uint32_t message, uint64_t first, int64_t second) {
  gSeen.push_back({w, message, first, second});
  if (message == kWsPaint) {
    WsPaint paint;
    WsDc dc = WsBeginPaint(w, &paint);
    WsTextOut(dc, 0, 5, "viewer line", 11);
    WsEndPaint(w, &paint);
    return 0;
  }
  return WsDefaultProc(w, message, first, second);
}

class PlatformTest : public ::testing::Test {
 protected:
  // Starts headless on a screen of width x height pixels, with this script on "standard input".
  void Start(const std::string& script, int width = 1024, int height = 768) {
    script_ = script.empty() ? "\n" : script;  // a blank line is skipped like no input at all
    // Temporary files rather than memory streams, which Windows does not have.
    scriptTemp_ = std::make_unique<testsupport::TempFile>();
    errorsTemp_ = std::make_unique<testsupport::TempFile>();
    outputTemp_ = std::make_unique<testsupport::TempFile>();
    scriptFile_ = scriptTemp_->get();
    errorsFile_ = errorsTemp_->get();
    outputFile_ = outputTemp_->get();
    ASSERT_TRUE(scriptFile_ && errorsFile_ && outputFile_);
    std::fwrite(script_.data(), 1, script_.size(), scriptFile_);
    std::rewind(scriptFile_);
    PlatformOptions o;
    o.backEnd = PlatformBackEnd::kHeadless;
    o.screenWidth = width;
    o.screenHeight = height;
    o.script = scriptFile_;
    o.errors = errorsFile_;
    o.output = outputFile_;
    ASSERT_TRUE(PlatformStart(&o));
    WsRegisterMenus(kMenus, 1);
    WsRegisterDialogs(kDialogs, 1);
    ASSERT_TRUE(WsRegisterClass({"TestMain", TestMainProc, kWsClassRedrawOnWidth | kWsClassRedrawOnHeight,
                                 nullptr, kWsArrowCursor, kWsWhiteBrush, kTestMenu}));
    ASSERT_TRUE(WsRegisterClass({"TestViewer", TestViewerProc, kWsClassRedrawOnWidth | kWsClassRedrawOnHeight,
                                 nullptr, kWsArrowCursor, kWsWhiteBrush, 0}));
    gSeen.clear();
    gGrayEntry = true;
    gOpeningPopupShown = -1;
    gDialogResults.clear();
    gCommandAtPoll.clear();
    gPolls = 10;
    gOnMainSize = nullptr;
    gClickOkOnOpen = false;
    gDialogScreen.clear();
  }
  WsWindow CreateMain(bool maximized = true, int w = 725, int h = 738) {
    WsWindow main = WsCreateWindow(kWsExClientEdge | kWsExWindowEdge, "TestMain", "Test Program",
                                   kWsOverlappedWindow | (maximized ? kWsMaximize : 0), 200, 0, w, h, 0, 0);
    WsShowWindow(main, kWsShowDefault);
    return main;
  }
  // Runs the message loop until the quit message; returns its exit code.
  int RunLoop() {
    WsMessage m;
    while (WsGetMessage(&m)) {
      WsTranslateMessage(&m);
      WsDispatchMessage(&m);
    }
    return static_cast<int>(m.first);
  }
  // Everything written to the file so far; writing goes on at its end.
  static std::string Written(FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fseek(file, 0, SEEK_END);
    return text;
  }
  std::string Errors() { return Written(errorsFile_); }
  std::string Output() { return Written(outputFile_); }
  std::vector<uint32_t> MessagesOf(WsWindow w) {
    std::vector<uint32_t> out;
    for (auto& s : gSeen)
      if (s.window == w) out.push_back(s.message);
    return out;
  }
  void TearDown() override {
    PlatformShutdown();
    scriptTemp_.reset();
    errorsTemp_.reset();
    outputTemp_.reset();
  }

  std::string script_;
  std::unique_ptr<testsupport::TempFile> scriptTemp_, errorsTemp_, outputTemp_;
  FILE* scriptFile_ = nullptr;
  FILE* errorsFile_ = nullptr;
  FILE* outputFile_ = nullptr;
};

}  // namespace platformtest
