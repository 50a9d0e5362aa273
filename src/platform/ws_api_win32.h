// The Windows build carries two implementations of the window API of platform.h: our own window
// system (headless here; the tests and scripts drive it) under the names WsOwn..., and the Win32
// back-end (native_win32.cpp) under WsNative.... dispatch_win32.cpp defines the API's own names and
// sends every call to the one chosen at start. This list names each operation once.
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/platform.h"

// X(result, name without the Ws prefix, (parameters), (arguments))
#define QUADREL_WS_API(X)                                                                                   \
  X(bool, GetMessage, (WsMessage * message), (message))                                                     \
  X(bool, PeekMessage, (WsMessage * message), (message))                                                    \
  X(bool, TranslateMessage, (const WsMessage* message), (message))                                          \
  X(int64_t, DispatchMessage, (const WsMessage* message), (message))                                        \
  X(int64_t, SendMessage, (WsWindow window, uint32_t message, uint64_t first, int64_t second),              \
    (window, message, first, second))                                                                       \
  X(bool, PostMessage, (WsWindow window, uint32_t message, uint64_t first, int64_t second),                 \
    (window, message, first, second))                                                                       \
  X(void, PostQuitMessage, (int exitCode), (exitCode))                                                      \
  X(bool, RegisterClass, (const WsClass& windowClass), (windowClass))                                       \
  X(WsWindow, CreateWindow,                                                                                 \
    (uint32_t exStyles, const char* className, const char* title, uint32_t styles, int32_t x, int32_t y,    \
     int32_t width, int32_t height, WsWindow parent, WsMenu menu),                                          \
    (exStyles, className, title, styles, x, y, width, height, parent, menu))                                \
  X(bool, ShowWindow, (WsWindow window, int command), (window, command))                                    \
  X(bool, UpdateWindow, (WsWindow window), (window))                                                        \
  X(bool, InvalidateRect, (WsWindow window, const WsRect* area, bool erase), (window, area, erase))         \
  X(bool, DestroyWindow, (WsWindow window), (window))                                                       \
  X(int64_t, DefaultProc, (WsWindow window, uint32_t message, uint64_t first, int64_t second),              \
    (window, message, first, second))                                                                       \
  X(bool, MoveWindow, (WsWindow window, int32_t x, int32_t y, int32_t width, int32_t height),               \
    (window, x, y, width, height))                                                                          \
  X(bool, IsWindow, (WsWindow window), (window))                                                            \
  X(bool, GetClientRect, (WsWindow window, WsRect * rect), (window, rect))                                  \
  X(bool, GetWindowRect, (WsWindow window, WsRect * rect), (window, rect))                                  \
  X(int32_t, ScreenWidth, (), ())                                                                           \
  X(int32_t, ScreenHeight, (), ())                                                                          \
  X(WsWindow, MainWindow, (), ())                                                                           \
  X(WsWindow, FindWindow, (const char* className), (className))                                             \
  X(WsWindow, GetFocus, (), ())                                                                             \
  X(bool, SetFocus, (WsWindow window), (window))                                                            \
  X(void, RegisterMenus, (const WsMenuResource* menus, int count), (menus, count))                          \
  X(void, RegisterDialogs, (const WsDialogResource* dialogs, int count), (dialogs, count))                  \
  X(WsMenu, LoadMenu, (uint32_t resourceId), (resourceId))                                                  \
  X(WsMenu, GetMenu, (WsWindow window), (window))                                                           \
  X(bool, SetMenu, (WsWindow window, WsMenu menu), (window, menu))                                          \
  X(WsMenu, GetSubMenu, (WsMenu menu, int position), (menu, position))                                      \
  X(int, EnableMenuEntry, (WsMenu menu, int position, uint32_t state), (menu, position, state))             \
  X(int, CheckMenuEntry, (WsMenu menu, int position, bool checked), (menu, position, checked))              \
  X(int, GetMenuState, (WsMenu menu, int position), (menu, position))                                       \
  X(int, GetMenuEntryCount, (WsMenu menu), (menu))                                                          \
  X(uint32_t, GetMenuCommand, (WsMenu menu, int position), (menu, position))                                \
  X(bool, DestroyMenu, (WsMenu menu), (menu))                                                               \
  X(int64_t, DialogBox, (uint32_t resourceId, WsWindow owner, WsDialogProc procedure, int64_t value),       \
    (resourceId, owner, procedure, value))                                                                  \
  X(bool, EndDialog, (WsWindow dialog, int64_t result), (dialog, result))                                   \
  X(WsDc, BeginPaint, (WsWindow window, WsPaint * paint), (window, paint))                                  \
  X(bool, EndPaint, (WsWindow window, const WsPaint* paint), (window, paint))                               \
  X(WsDc, GetDc, (WsWindow window), (window))                                                               \
  X(bool, ReleaseDc, (WsWindow window, WsDc dc), (window, dc))                                              \
  X(uint32_t, StockObject, (uint32_t which), (which))                                                       \
  X(uint32_t, SelectObject, (WsDc dc, uint32_t object), (dc, object))                                       \
  X(bool, TextOut, (WsDc dc, int32_t x, int32_t y, const char* text, int length), (dc, x, y, text, length)) \
  X(std::string, ClientRow, (WsWindow window, int row), (window, row))                                      \
  X(int32_t, SetScrollInfo, (WsWindow window, const WsScrollInfo* info, uint32_t mask, bool redraw),        \
    (window, info, mask, redraw))                                                                           \
  X(bool, GetScrollInfo, (WsWindow window, WsScrollInfo * info), (window, info))                            \
  X(std::string, ComposeScreen, (), ())                                                                     \
  X(void, SetStatusText, (const char* text, int length, bool drawNow), (text, length, drawNow))

// Makes two prototypes from one list entry. The parameter list comes in its own parentheses, so
// its commas don't split it into more macro arguments, and those parentheses become the
// prototype's own: X(bool, IsWindow, (WsWindow window), (window)) gives bool
// WsOwnIsWindow(WsWindow window); and bool WsNativeIsWindow(WsWindow window);. The fourth
// argument, the bare names for a forwarding call, is unused here but has to be accepted, since
// every entry passes it. The name is an operand of ##, so it is pasted without being expanded
// first: even where the system headers define GetMessage as a macro, the result is
// WsOwnGetMessage.
#define QUADREL_WS_DECLARE(result, name, parameters, arguments) \
  result WsOwn##name parameters;                                \
  result WsNative##name parameters;
// Each entry becomes a pair of declarations with the same types, so changing an entry changes what
// both implementations have to define. A definition that keeps the old parameters would be a
// separate overload in C++, and the declared function would stay undefined until the link fails.
// The macro brings its own semicolons, so none follows here. The whole list is one logical line
// joined by backslashes: a // comment inside it would swallow the entries after it, and an entry
// without its backslash would end the list early.
QUADREL_WS_API(QUADREL_WS_DECLARE)
#undef QUADREL_WS_DECLARE

// Our own window system's back-end control (backend.cpp, headless.cpp under these names).
bool PlatformOwnStart(const PlatformOptions* options);
// These functions are declared by hand because the list can't produce them: its macro puts WsOwn
// or WsNative in front of a name, while these begin with PlatformOwn. Shutdown returns nothing, so
// a caller can't learn from it whether stopping worked.
void PlatformOwnShutdown();
// Tells apart the ways our own system can run, since that system has a terminal back-end as well
// as the headless one. Neither this function nor PlatformOwnNotePoll has a WsNative partner in
// this header, so a caller can't simply pick between two forms as it does for the listed
// operations.
bool PlatformOwnIsHeadless();
void PlatformOwnNotePoll();

// The Win32 back-end: whether it is the one to use (standard input is neither a pipe nor a file),
// starting it (false when the desktop cannot be used) and stopping it.
bool WsNativeWanted();
// Takes no PlatformOptions, unlike PlatformOwnStart, so the two starts can't share one list entry
// and the options don't reach the Win32 side through this call. WsNativeWanted looks only at
// standard input: it can be true while this still returns false, so the result has to be checked
// before any WsNative operation is used. The choice then has to hold for the whole run, because a
// handle from our own system is a number from its own counter, looked up in its own records, and
// means nothing to the other implementation.
bool WsNativeStart();
// Pairs with WsNativeStart only; our own system is stopped by PlatformOwnShutdown, so the stop
// called has to match the start that was used.
void WsNativeShutdown();
