// Quadrel's window system: one thread, one message queue, windows with a fixed-pitch text canvas of
// 8 x 16 pixel cells, menus and modal dialogs built from data the program registers, vertical scroll
// bars, and a compositor that draws the desktop. Two back-ends feed it input: an ncursesw terminal
// (standard input is a terminal) and a headless one that reads a script of input events from standard
// input. This header is the window API that the program uses (operations named Ws...); starting,
// stopping and steering the back-end (Platform...) is in platform/backend.h.
//
// Handles (windows, menus, drawing contexts) are numbers that are never reused within a process; an
// operation on a handle that no longer exists does nothing and reports failure (false, 0 or -1).
// All text is Windows-1252 bytes; only the back-ends convert it to UTF-8 for display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

using WsWindow = uint32_t;  // 0 = no window
using WsMenu = uint32_t;    // 0 = no menu
using WsDc = uint32_t;      // drawing context, 0 = none

struct WsPoint {
  int32_t x, y;
};

struct WsRect {
  int32_t left, top, right, bottom;  // right and bottom are exclusive
};

// ---- Messages ------------------------------------------------------------------------------------

struct WsMessage {
  WsWindow window;   // 0 for the quit message
  uint32_t message;  // one of the numbers below, or kWsUser and above
  uint64_t first;    // first parameter
  int64_t second;    // second parameter
  uint32_t time;     // milliseconds since the window system started
  WsPoint point;     // pointer position on the screen, in pixels
};

// Message numbers and what their parameters carry.
constexpr uint32_t kWsCreate = 0x0101;       // sent inside WsCreateWindow, before it returns
constexpr uint32_t kWsDestroy = 0x0102;      // sent to a window, then to its children, as they go
constexpr uint32_t kWsSize = 0x0103;         // client size: second = WsPackSize(width, height) in pixels
constexpr uint32_t kWsShow = 0x0104;         // first = 1 shown, 0 hidden
constexpr uint32_t kWsPaint = 0x0105;        // produced only when the window is invalid and nothing waits
constexpr uint32_t kWsClose = 0x0106;        // close button, close key or script; default: destroy
constexpr uint32_t kWsKeyDown = 0x0110;      // first = key code (kWsKey...), second = kWsMod... flags
constexpr uint32_t kWsChar = 0x0111;         // from WsTranslateMessage: first = Windows-1252 character
constexpr uint32_t kWsCommand = 0x0120;      // first = command number (menu entry or button id)
constexpr uint32_t kWsVScroll = 0x0121;      // first = WsPackScroll(code, thumb); second = 0
constexpr uint32_t kWsMenuOpening = 0x0122;  // sent before a popup of the bar is shown:
                                             // first = the popup's WsMenu, second = its bar position
constexpr uint32_t kWsInitDialog = 0x0130;   // to a dialog procedure first; second = the caller's value
constexpr uint32_t kWsQuit = 0x0140;         // first = exit code; WsGetMessage returns false for it
constexpr uint32_t kWsUser = 0x1000;         // first number free for the program's own messages

// Key codes of kWsKeyDown: letters as upper-case ASCII 'A'..'Z', digits '0'..'9', and these.
constexpr uint32_t kWsKeyBackspace = 8;
constexpr uint32_t kWsKeyTab = 9;
constexpr uint32_t kWsKeyEnter = 13;
constexpr uint32_t kWsKeyEscape = 27;
constexpr uint32_t kWsKeySpace = 32;
constexpr uint32_t kWsKeyArrowUp = 0x201;
constexpr uint32_t kWsKeyArrowDown = 0x202;
constexpr uint32_t kWsKeyArrowLeft = 0x203;
constexpr uint32_t kWsKeyArrowRight = 0x204;
constexpr uint32_t kWsKeyPageUp = 0x205;
constexpr uint32_t kWsKeyPageDown = 0x206;
constexpr uint32_t kWsKeyHome = 0x207;
constexpr uint32_t kWsKeyEnd = 0x208;
constexpr uint32_t kWsKeyInsert = 0x209;
constexpr uint32_t kWsKeyDelete = 0x20A;
constexpr uint32_t kWsKeyF1 = 0x211;  // F1..F12 are kWsKeyF1 + 0..11
constexpr uint32_t kWsModShift = 1, kWsModControl = 2, kWsModAlt = 4;

// Codes of kWsVScroll (low 16 bits of the first parameter); the thumb position rides in bits 16-47.
constexpr uint32_t kWsScrollLineUp = 0;
constexpr uint32_t kWsScrollLineDown = 1;
constexpr uint32_t kWsScrollPageUp = 2;
constexpr uint32_t kWsScrollPageDown = 3;
constexpr uint32_t kWsScrollThumbPosition = 4;  // thumb released
constexpr uint32_t kWsScrollThumbTrack = 5;     // thumb being dragged
constexpr uint32_t kWsScrollTop = 6;
constexpr uint32_t kWsScrollBottom = 7;

inline int64_t WsPackSize(int32_t width, int32_t height) {
  return static_cast<int64_t>(static_cast<uint32_t>(width)) | (static_cast<int64_t>(height) << 32);
}
inline int32_t WsSizeWidth(int64_t second) {
  return static_cast<int32_t>(second & 0xFFFFFFFF);
}
inline int32_t WsSizeHeight(int64_t second) {
  return static_cast<int32_t>(second >> 32);
}
inline uint64_t WsPackScroll(uint32_t code, int32_t thumb) {
  return (code & 0xFFFF) | (static_cast<uint64_t>(static_cast<uint32_t>(thumb)) << 16);
}
inline uint32_t WsScrollCode(uint64_t first) {
  return static_cast<uint32_t>(first & 0xFFFF);
}
inline int32_t WsScrollThumb(uint64_t first) {
  return static_cast<int32_t>(first >> 16);
}

using WsWindowProc = int64_t (*)(WsWindow window, uint32_t message, uint64_t first, int64_t second);
// A dialog procedure returns true when it handled the message.
using WsDialogProc = bool (*)(WsWindow dialog, uint32_t message, uint64_t first, int64_t second);

// Takes the next message, waiting without using the processor (the headless back-end reads script
// lines only here). Order: posted messages first (those for windows that are gone are dropped), then
// the quit message, then a paint message for an invalid shown window, then input. Returns false for
// the quit message (its first parameter is the exit code); also when no input can come any more.
bool WsGetMessage(WsMessage* message);
// Whether a message is waiting (a paint message counts), without removing it; copies it when message
// is not null. Cheap: looks at the in-memory queue every call, at the terminal about once a millisecond.
bool WsPeekMessage(WsMessage* message);
// Posts kWsChar after a key-down message of a printable key; true when it did.
bool WsTranslateMessage(const WsMessage* message);
// Calls the window procedure of message->window; 0 when that window no longer exists.
int64_t WsDispatchMessage(const WsMessage* message);
// Calls the window procedure at once, on this thread; 0 when the window no longer exists.
int64_t WsSendMessage(WsWindow window, uint32_t message, uint64_t first, int64_t second);
// Appends to the queue; false when the window no longer exists.
bool WsPostMessage(WsWindow window, uint32_t message, uint64_t first, int64_t second);
// Posts the quit message with this exit code.
void WsPostQuitMessage(int exitCode);

// ---- Window classes and windows ---------------------------------------------------------------

constexpr uint32_t kWsClassRedrawOnWidth = 1;   // a width change invalidates and erases the client
constexpr uint32_t kWsClassRedrawOnHeight = 2;  // a height change likewise
constexpr uint32_t kWsArrowCursor = 1;
constexpr uint32_t kWsFixedFont = 1;  // stock objects for WsStockObject / class background
constexpr uint32_t kWsWhiteBrush = 2;

struct WsClass {
  const char* name;
  WsWindowProc procedure;
  uint32_t styles;      // kWsClassRedrawOn...
  const char* icon;     // icon resource name, or nullptr
  uint32_t cursor;      // kWsArrowCursor or 0
  uint32_t background;  // kWsWhiteBrush or 0
  uint32_t menu;        // menu resource number for top-level windows of this class, 0 for none
};
// False for a null name or procedure, or a name already registered.
bool WsRegisterClass(const WsClass& windowClass);

// Window styles.
constexpr uint32_t kWsPopup = 1u << 0;
constexpr uint32_t kWsChild = 1u << 1;
constexpr uint32_t kWsVisible = 1u << 2;
constexpr uint32_t kWsCaption = 1u << 3;
constexpr uint32_t kWsSysMenu = 1u << 4;  // close button on the title bar
constexpr uint32_t kWsThickFrame = 1u << 5;
constexpr uint32_t kWsMinimizeBox = 1u << 6;
constexpr uint32_t kWsMaximizeBox = 1u << 7;
constexpr uint32_t kWsVScrollBar = 1u << 8;  // vertical scroll bar at the right of the client area
constexpr uint32_t kWsMaximize = 1u << 9;
constexpr uint32_t kWsOverlappedWindow =
    kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;
constexpr uint32_t kWsExClientEdge = 1u << 0;  // extended styles
constexpr uint32_t kWsExWindowEdge = 1u << 1;

// Creates a window of a registered class at (x, y), width x height pixels on the screen. Sends
// kWsCreate, then kWsSize, then (with kWsVisible) kWsShow, all before it returns; the new window is
// invalid, so it gets kWsPaint once nothing else waits. A top-level window (no parent) with menu 0
// gets a fresh copy of its class menu. A maximized window fills the screen, but never shrinks below
// its requested size (the compositor then shows the menu bar and the bottom of the client area).
// The first window created without a parent is the main window. Returns 0 on failure.
WsWindow WsCreateWindow(uint32_t exStyles, const char* className, const char* title, uint32_t styles,
                        int32_t x, int32_t y, int32_t width, int32_t height, WsWindow parent, WsMenu menu);

constexpr int kWsShowHide = 0;
constexpr int kWsShowNormal = 1;
constexpr int kWsShowMaximized = 2;
constexpr int kWsShowDefault = 3;  // as the window's styles say
// Shows or hides the window (kWsShow, and kWsSize when maximizing changes its size); returns whether
// it was visible before. False also for a window that no longer exists. The first showing keeps a
// kWsMaximize window maximized even for kWsShowNormal. Showing erases the client area at once (the
// paint itself waits), so what is drawn between showing and the first paint stays; the shown window
// gets the focus and goes on top.
bool WsShowWindow(WsWindow window, int command);
// Sends kWsPaint at once when the window is invalid; false when it no longer exists.
bool WsUpdateWindow(WsWindow window);
// Adds area (client pixels; nullptr = the whole client area) to the invalid part; with erase the
// next WsBeginPaint clears it to blanks first. Without erase the old canvas contents stay.
bool WsInvalidateRect(WsWindow window, const WsRect* area, bool erase);
// Sends kWsDestroy to the window and then to each of its children and owned windows, and forgets
// them all; their handles are dead from then on.
bool WsDestroyWindow(WsWindow window);
// What a window procedure returns for messages it does not handle: kWsClose destroys the window,
// kWsPaint validates it; everything else returns 0.
int64_t WsDefaultProc(WsWindow window, uint32_t message, uint64_t first, int64_t second);
// Moves and sizes a window (screen pixels); sends kWsSize when the client size changed.
bool WsMoveWindow(WsWindow window, int32_t x, int32_t y, int32_t width, int32_t height);

bool WsIsWindow(WsWindow window);
// Client rectangle: (0, 0) to (width, height) in pixels, whole cells of 8 x 16.
bool WsGetClientRect(WsWindow window, WsRect* rect);
// Outer rectangle of the window on the screen, in pixels. Owned windows are kept on the screen and
// below a maximized main window's menu bar, moved first, shrunk only if need be.
bool WsGetWindowRect(WsWindow window, WsRect* rect);
// Screen size in pixels: terminal columns x 8 by rows x 16 (headless: as given to PlatformStart).
// The screen's last row is the status line (WsSetStatusText); windows, maximized ones included, are
// laid out in the rows above it.
int32_t WsScreenWidth();
int32_t WsScreenHeight();
// The main window (first window created without a parent), or 0 once it is gone.
WsWindow WsMainWindow();
// The newest existing window of a class, or 0.
WsWindow WsFindWindow(const char* className);
// The window that receives keys; focusing a window raises it to the top.
WsWindow WsGetFocus();
bool WsSetFocus(WsWindow window);

// ---- Resources: menus and dialog templates ----------------------------------------------------

// A menu resource: a bar of popups, each with a title and entries; an entry with label nullptr is a
// separator. Labels and titles are Windows-1252 and shown exactly as given.
struct WsMenuEntry {
  uint32_t command;   // command number posted with kWsCommand (0 for a separator)
  const char* label;  // nullptr for a separator
};
struct WsMenuPopup {
  const char* title;
  const WsMenuEntry* entries;
  int count;
};
struct WsMenuResource {
  uint32_t id;
  const WsMenuPopup* popups;
  int count;
};

// A dialog template. Dialog units: a horizontal unit is a quarter of a cell (2 pixels), a vertical
// unit an eighth (2 pixels). Positions are relative to the dialog's client area; the dialog itself is
// placed relative to its owner's client area and kept on the screen.
struct WsDialogText {
  int16_t x, y, width, height;
  const char* text;
  bool centred;  // centred in its width, else left-aligned
};
struct WsDialogButton {
  uint32_t id;  // command number sent with kWsCommand when pressed (OK is 1)
  const char* label;
  int16_t x, y, width, height;
  bool isDefault;  // Enter presses the default button
};
struct WsDialogResource {
  uint32_t id;
  const char* caption;
  int16_t x, y, width, height;  // client size in dialog units
  const WsDialogText* texts;
  int textCount;
  const WsDialogButton* buttons;
  int buttonCount;
};

// The program registers its resource tables once (the data stays the caller's and must outlive the
// window system); a later registration of the same id replaces the earlier one.
void WsRegisterMenus(const WsMenuResource* menus, int count);
void WsRegisterDialogs(const WsDialogResource* dialogs, int count);

// ---- Menus ------------------------------------------------------------------------------------

constexpr uint32_t kWsMenuEnabled = 0;
constexpr uint32_t kWsMenuGrayed = 1;  // state flags of an entry
constexpr uint32_t kWsMenuChecked = 2;
constexpr uint32_t kWsMenuSeparator = 4;
constexpr uint32_t kWsMenuPopupEntry = 8;  // a bar entry that opens a popup

// A fresh copy of a registered menu resource (a bar whose entries are the popups), or 0.
WsMenu WsLoadMenu(uint32_t resourceId);
WsMenu WsGetMenu(WsWindow window);
// Puts menu on the window's bar (0 removes it) and redraws the bar. The previous menu stays valid.
bool WsSetMenu(WsWindow window, WsMenu menu);
WsMenu WsGetSubMenu(WsMenu menu, int position);
// Grays (kWsMenuGrayed) or enables (kWsMenuEnabled) the entry at position; returns the previous state
// (kWsMenuGrayed or kWsMenuEnabled), or -1 when there is no such menu or entry.
int WsEnableMenuEntry(WsMenu menu, int position, uint32_t state);
// Sets or clears the check mark at position; returns the previous check (0 or 1), or -1.
int WsCheckMenuEntry(WsMenu menu, int position, bool checked);
// kWsMenu... flags of the entry at position, or -1.
int WsGetMenuState(WsMenu menu, int position);
int WsGetMenuEntryCount(WsMenu menu);                  // -1 for a dead menu
uint32_t WsGetMenuCommand(WsMenu menu, int position);  // 0 for separators, popups and bad positions
bool WsDestroyMenu(WsMenu menu);  // also its popups; a menu on a window's bar goes with the window

// ---- Modal dialogs ----------------------------------------------------------------------------

// Shows dialog resource id over owner and runs its own message loop until the dialog procedure calls
// WsEndDialog; the owner gets no input meanwhile. The procedure first gets kWsInitDialog (second =
// value). Enter or a click on the default button sends kWsCommand with its id (1 for OK), Escape and
// closing the dialog send kWsCommand 2. A quit message taken meanwhile ends the dialog with -1 and is
// posted again. Returns the result given to WsEndDialog, or -1 when there is no such resource.
int64_t WsDialogBox(uint32_t resourceId, WsWindow owner, WsDialogProc procedure, int64_t value);
bool WsEndDialog(WsWindow dialog, int64_t result);

// ---- Painting ---------------------------------------------------------------------------------

struct WsPaint {
  WsDc dc;
  WsRect area;  // the invalid part being painted, client pixels
  bool erased;  // the area was cleared to blanks
};
// Starts painting: erases the invalid area if an erase was asked for, validates the window and
// returns a drawing context (0 for a window that no longer exists).
WsDc WsBeginPaint(WsWindow window, WsPaint* paint);
bool WsEndPaint(WsWindow window, const WsPaint* paint);
// A drawing context for the client area outside painting; 0 for a window that no longer exists.
WsDc WsGetDc(WsWindow window);
bool WsReleaseDc(WsWindow window, WsDc dc);
// The stock fixed-pitch font and the white brush (the canvas has only the one font and colour;
// selecting them is accepted and changes nothing). WsSelectObject returns the previous object.
uint32_t WsStockObject(uint32_t which);
uint32_t WsSelectObject(WsDc dc, uint32_t object);
// Draws length Windows-1252 characters with their top-left corner at client pixel (x, y): they land
// in cells (x / 8 + i, y / 16); what falls outside the client area is cut off. False for a dead dc.
bool WsTextOut(WsDc dc, int32_t x, int32_t y, const char* text, int length);
// The Windows-1252 characters of one row of cells of a window's client area (blanks where nothing
// was drawn); empty for a dead window or a row outside the client area.
std::string WsClientRow(WsWindow window, int row);

// ---- Scroll bars ------------------------------------------------------------------------------

constexpr uint32_t kWsScrollRange = 1, kWsScrollPage = 2, kWsScrollPosition = 4;
constexpr uint32_t kWsScrollAll = kWsScrollRange | kWsScrollPage | kWsScrollPosition;
struct WsScrollInfo {
  int32_t minimum, maximum;  // range, inclusive
  uint32_t page;
  int32_t position;  // kept within [minimum, maximum - page + 1] (or maximum for page 0)
  int32_t track;     // thumb position while it is dragged, else = position
};
// Sets the parts named by mask of the window's vertical scroll bar; returns the new position, or -1
// for a dead window. redraw asks the screen to show the bar anew.
int32_t WsSetScrollInfo(WsWindow window, const WsScrollInfo* info, uint32_t mask, bool redraw);
bool WsGetScrollInfo(WsWindow window, WsScrollInfo* info);

// ---- The status line --------------------------------------------------------------------------

// Sets the text of the status line, the screen's last row, outside every window: length
// Windows-1252 characters (nullptr or length <= 0: an empty line), shown from the row's first cell
// and cut at the screen's width, never wrapped. With drawNow the terminal draws the row at once,
// outside the pacing of other screen updates, so that it is on the screen before work that does not
// poll; without, the row goes out with the next screen update. The same text again draws nothing.
// Headless, the row shows in the printed screen only.
void WsSetStatusText(const char* text, int length, bool drawNow = true);

// ---- The compositor ---------------------------------------------------------------------------

// The desktop as the screen shows it: one UTF-8 line per row of cells, each ending in '\n', trailing
// blanks removed. Windows in z-order with frames and titles, the main window's menu bar, scroll bars,
// an open popup, a dialog on top; the status line last. In a popup a check mark is "✓" and a grayed entry's
// side borders are "┊" instead of "│" (the terminal dims it instead).
std::string WsComposeScreen();
// Windows-1252 to UTF-8; out must hold 3 x length bytes. Returns the number of bytes written (no NUL).
// The five bytes that Windows-1252 leaves undefined become U+FFFD.
size_t WsToUtf8(const char* text, size_t length, char* out);
std::string WsToUtf8(const char* text, size_t length);
