// Our own window system's state, shared by its files (not part of the public interface); all of
// it, with the window API's operations of our own system, is in namespace ws_own. Its files include
// this header and never platform/platform.h: the API's global names (the dispatch) would then be
// found beside ours, by argument-dependent lookup, at every call with an argument of an API type.
//
// Windows live in `windows` in creation order (that is also the order in which invalid windows get
// their paint message); `zOrder` lists the shown windows from bottom to top. Every lookup goes by
// handle, and code that calls a window procedure looks its window up again afterwards, because the
// procedure may have destroyed it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/back_ends.h"
#include "platform/end_signals.h"
#include "platform/ws_types.h"

namespace ws_own {

struct WsClassRecord {
  std::string name;
  WsWindowProc procedure;
  uint32_t styles;
  std::string icon;
  uint32_t cursor;
  uint32_t background;
  uint32_t menu;
};

struct WsWindowRecord {
  WsWindow handle = 0;
  std::string className;
  WsWindowProc procedure = nullptr;
  uint32_t classStyles = 0;
  std::string title;
  uint32_t styles = 0;
  uint32_t exStyles = 0;
  WsRect rect{};       // outer rectangle on the screen, pixels
  WsRect requested{};  // the rectangle asked for (a maximized window never shrinks below it)
  bool maximized = false;
  bool visible = false;
  bool destroying = false;
  WsWindow parent = 0;
  WsMenu menu = 0;
  // The client canvas: clientCols x clientRows cells of Windows-1252 characters.
  int clientCols = 0, clientRows = 0;
  std::vector<char> canvas;
  bool invalid = false;
  bool erasePending = false;
  WsRect invalidArea{};
  WsScrollInfo scroll{0, 0, 0, 0, 0};
  bool tracking = false;  // the thumb is being dragged
  // Modal dialogs.
  const WsDialogResource* dialog = nullptr;
  WsDialogProc dialogProcedure = nullptr;
  bool dialogEnded = false;
  int64_t dialogResult = -1;
  int focusedButton = 0;
};

struct WsMenuItem {
  uint32_t command = 0;
  std::string label;
  uint32_t state = 0;  // kWsMenu... flags
  WsMenu popup = 0;    // for bar entries
};

struct WsMenuRecord {
  WsMenu handle = 0;
  WsMenu parent = 0;  // the bar that holds this popup, 0 for a bar
  std::vector<WsMenuItem> items;
};

// Where the parts of a window are on the screen, in cells.
struct WsLayout {
  int col = 0, row = 0, cols = 0, rows = 0;  // outer
  bool frame = false;
  int titleRow = -1;                 // screen row of the title, -1 none
  int menuRow = -1;                  // screen row of the menu bar, -1 none
  int clientCol = 0, clientRow = 0;  // screen cell of the client area's top-left shown cell
  int clientCols = 0, clientRows = 0;
  int viewTop = 0;          // first client row shown (rows above are cut when the window is too tall)
  int shownRows = 0;        // client rows shown on the screen
  int scrollCol = -1;       // screen column of the scroll bar, -1 none
  int closeCol = -1;        // screen column of the "[x]" close button's "x", -1 none
  int bottomFrameRow = -1;  // screen row of the lower frame, -1 none
};

// The menu being worked by the user: a popup of a window's bar, open or just highlighted.
struct WsMenuTracking {
  WsWindow owner = 0;
  int popup = -1;     // bar position of the open popup, -1 none open
  int selected = -1;  // selected entry in the open popup
};

enum class WsBackEndKind { kNone, kTerminal, kHeadless };

struct WsState {
  bool started = false;
  WsBackEndKind backEnd = WsBackEndKind::kNone;
  int32_t screenWidth = 1024, screenHeight = 768;
  std::vector<WsClassRecord> classes;
  std::vector<std::unique_ptr<WsWindowRecord>> windows;
  std::vector<WsWindow> zOrder;
  std::vector<std::unique_ptr<WsMenuRecord>> menus;
  std::deque<WsMessage> queue;
  WsWindow mainWindow = 0;
  bool mainWindowChosen = false;
  WsWindow focus = 0;
  std::vector<WsWindow> dialogs;  // modal dialogs, innermost last
  WsMenuTracking menu;
  std::vector<const WsMenuResource*> menuResources;
  std::vector<const WsDialogResource*> dialogResources;
  bool screenDirty = true;
  std::string statusText;  // Windows-1252, shown on the screen's last row
  WsPoint pointer{0, 0};
  FILE* output = nullptr;
  FILE* errors = nullptr;
  FILE* script = nullptr;
};

extern WsState gWs;

// Handles of all kinds come from one counter that never goes back.
uint32_t WsNewHandle();
WsWindowRecord* WsFind(WsWindow window);
WsMenuRecord* WsFindMenu(WsMenu menu);
uint32_t WsNowMs();
void WsMarkDirty();
int WsScreenCols();
int WsScreenRows();
// Rows above the status line, where windows, popups and dialogs go (all rows of a one-row screen),
// and the same in pixels.
int WsDesktopRows();
int32_t WsDesktopHeight();

// Layout and geometry.
WsLayout WsComputeLayout(const WsWindowRecord& w);
void WsResizeCanvas(WsWindowRecord& w);
void WsEraseArea(WsWindowRecord& w, const WsRect& area);
// Fits non-maximized windows onto the screen and maximized ones to it (after a terminal resize),
// sending size messages where the client size changed.
void WsFitWindowsToScreen();
void WsRaise(WsWindow window);
WsWindow WsTopmostWindow();

// Menus.
int WsMenuAccelerator(const WsMenuRecord& bar, int position);  // upper-case letter or 0
void WsOpenPopup(WsWindow owner, int position);                // sends kWsMenuOpening first
void WsCloseMenu();
// Chooses entry `position` of the open popup: posts its command unless grayed; true when posted.
bool WsChooseOpenEntry(int position);
// Finds command in the window's bar: bar position and entry position; false when absent.
bool WsFindCommand(WsWindow owner, uint32_t command, int* popup, int* entry);

// Bar title positions and the open popup's box on the screen (compositor.cpp).
int WsBarTitleColumn(const WsWindowRecord& w, int position, int* width);  // -1 when absent
bool WsPopupBox(int* col, int* row, int* cols, int* rows, WsMenuRecord** popup);
WsWindow WsMenuOwnerForKeys();  // the window whose bar F10 and Alt+letter open, or 0

// Dialogs.
WsWindow WsActiveDialog();
void WsPressDialogButton(WsWindow dialog, uint32_t id);
WsLayout WsDialogLayout(const WsWindowRecord& dialog);
// Screen cell of button i of a dialog (column, row, width in cells).
void WsDialogButtonCells(const WsWindowRecord& dialog, int i, int* col, int* row, int* cols);

// Scroll bars: thumb geometry on a bar of `rows` rows (arrows included).
void WsThumbCells(const WsScrollInfo& info, int rows, int* thumbTop, int* thumbRows);
int32_t WsThumbPositionAt(const WsScrollInfo& info, int rows, int thumbTop);
int32_t WsClampScrollPosition(const WsScrollInfo& info, int32_t position);

// Input from the back-ends.
void WsInputKey(uint32_t key, uint32_t modifiers);
enum class WsMouse { kPress, kRelease, kMove, kWheelUp, kWheelDown };
void WsInputMouse(WsMouse kind, int col, int row);

// The compositor's cell grid.
constexpr uint8_t kWsAttrReverse = 1, kWsAttrDim = 2, kWsAttrUnderline = 4, kWsAttrBold = 8;
struct WsCell {
  char32_t ch;
  uint8_t attr;
  uint8_t textBorder;  // 1 where the text form shows a grayed entry's border
};
void WsCompose(std::vector<WsCell>& cells, int cols, int rows);
// The status line's cells: cols cells from the status text, cut at cols.
void WsComposeStatusRow(WsCell* cells, int cols);
char32_t WsCharToUnicode(unsigned char c);
std::string WsUtf8Of(char32_t u);
void WsResetQueue();
void WsResetInput();

// Back-ends.
bool WsBackEndWait();   // blocks for input; false when nothing can ever come again
void WsBackEndCheck();  // non-blocking look at the terminal, rate-limited by the caller
bool WsTerminalStart();
void WsTerminalWait();
void WsTerminalCheck();
void WsTerminalShutdown();
void WsTerminalDrawStatus();  // draws the status row at once
bool WsHeadlessWait();
void WsHeadlessReset();

// The next piece of the headless script, read by length (script_read.cpp, script_read_win32.cpp):
// kData with 1 to size bytes in buffer, kEnd at the script's end, kSignal when an end signal came
// while the read waited (nothing is lost then: the next read goes on where this one stopped).
enum class WsScriptRead { kData, kEnd, kSignal };
WsScriptRead WsReadScript(FILE* script, char* buffer, size_t size, size_t* got);

// The end signals (end_signals.h) are caught from PlatformStart to PlatformShutdown; the queue's
// looks turn a waiting one into kWsClose to the main window, once.
void WsCloseForEndSignal();

}  // namespace ws_own
