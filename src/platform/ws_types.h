// Quadrel's window system: one thread, one message queue, windows with a fixed-pitch text canvas of
// 8 x 16 pixel cells, menus and modal dialogs built from data the program registers, vertical scroll
// bars, and a compositor that draws the desktop. Two back-ends feed it input: an ncursesw terminal
// (standard input is a terminal) and a headless one that reads a script of input events from standard
// input; in the Windows build the system's own windows (Win32) are a third. This header holds the
// window API's types and constants (and its text conversion); platform/platform.h declares its
// operations, listed once in platform/ws_api.h. Starting, stopping and steering the back-end
// (Platform...) is in platform/backend.h.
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

constexpr int kWsShowHide = 0;
constexpr int kWsShowNormal = 1;
constexpr int kWsShowMaximized = 2;
constexpr int kWsShowDefault = 3;  // as the window's styles say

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

// ---- Menus ------------------------------------------------------------------------------------

constexpr uint32_t kWsMenuEnabled = 0;
constexpr uint32_t kWsMenuGrayed = 1;  // state flags of an entry
constexpr uint32_t kWsMenuChecked = 2;
constexpr uint32_t kWsMenuSeparator = 4;
constexpr uint32_t kWsMenuPopupEntry = 8;  // a bar entry that opens a popup

// ---- Painting ---------------------------------------------------------------------------------

struct WsPaint {
  WsDc dc;
  WsRect area;  // the invalid part being painted, client pixels
  bool erased;  // the area was cleared to blanks
};

// ---- Scroll bars ------------------------------------------------------------------------------

constexpr uint32_t kWsScrollRange = 1, kWsScrollPage = 2, kWsScrollPosition = 4;
constexpr uint32_t kWsScrollAll = kWsScrollRange | kWsScrollPage | kWsScrollPosition;
struct WsScrollInfo {
  int32_t minimum, maximum;  // range, inclusive
  uint32_t page;
  int32_t position;  // kept within [minimum, maximum - page + 1] (or maximum for page 0)
  int32_t track;     // thumb position while it is dragged, else = position
};

// ---- Text -------------------------------------------------------------------------------------

// Windows-1252 to UTF-8; out must hold 3 x length bytes. Returns the number of bytes written (no NUL).
// The five bytes that Windows-1252 leaves undefined become U+FFFD.
size_t WsToUtf8(const char* text, size_t length, char* out);
std::string WsToUtf8(const char* text, size_t length);
