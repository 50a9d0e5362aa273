// The window API, every operation once. This list is the one place that names them: platform.h
// declares each as the program's WsName, dispatch.cpp defines those (on Windows they go to the
// back-end chosen at start, elsewhere straight to our own window system), our own window system
// declares its own in namespace ws_own, and the Win32 back-end fills its table (WsApi) with its own.
// An operation missing from a back-end is a build error, not a silent fall-back.
//
// Each line is WS_OPERATION(result, name without the Ws prefix, (parameters), (arguments)); the
// includer defines WS_OPERATION. No include guard: it is included once for each use. The types and
// constants are in platform.h.
//
// Handles (windows, menus, drawing contexts) are numbers that are never reused within a process; an
// operation on a handle that no longer exists does nothing and reports failure (false, 0 or -1).
// All text is Windows-1252 bytes; only the back-ends convert it to UTF-8 for display.

// clang-format off
// ---- Messages ------------------------------------------------------------------------------------

// Takes the next message, waiting without using the processor (the headless back-end reads script
// lines only here). Order: posted messages first (those for windows that are gone are dropped), then
// the quit message, then a paint message for an invalid shown window, then input. Returns false for
// the quit message (its first parameter is the exit code); also when no input can come any more.
WS_OPERATION(bool, GetMessage, (WsMessage* message), (message))
// Whether a message is waiting (a paint message counts), without removing it; copies it when message
// is not null. Cheap: looks at the in-memory queue every call, at the terminal about once a millisecond.
WS_OPERATION(bool, PeekMessage, (WsMessage* message), (message))
// Posts kWsChar after a key-down message of a printable key; true when it did.
WS_OPERATION(bool, TranslateMessage, (const WsMessage* message), (message))
// Calls the window procedure of message->window; 0 when that window no longer exists.
WS_OPERATION(int64_t, DispatchMessage, (const WsMessage* message), (message))
// Calls the window procedure at once, on this thread; 0 when the window no longer exists.
WS_OPERATION(int64_t, SendMessage, (WsWindow window, uint32_t message, uint64_t first, int64_t second), (window, message, first, second))
// Appends to the queue; false when the window no longer exists.
WS_OPERATION(bool, PostMessage, (WsWindow window, uint32_t message, uint64_t first, int64_t second), (window, message, first, second))
// Posts the quit message with this exit code.
WS_OPERATION(void, PostQuitMessage, (int exitCode), (exitCode))

// ---- Window classes and windows ---------------------------------------------------------------

// False for a null name or procedure, or a name already registered.
WS_OPERATION(bool, RegisterClass, (const WsClass& windowClass), (windowClass))
// Creates a window of a registered class at (x, y), width x height pixels on the screen. Sends
// kWsCreate, then kWsSize, then (with kWsVisible) kWsShow, all before it returns; the new window is
// invalid, so it gets kWsPaint once nothing else waits. A top-level window (no parent) with menu 0
// gets a fresh copy of its class menu. A maximized window fills the screen, but never shrinks below
// its requested size (the compositor then shows the menu bar and the bottom of the client area).
// The first window created without a parent is the main window. Returns 0 on failure.
WS_OPERATION(WsWindow, CreateWindow, (uint32_t exStyles, const char* className, const char* title, uint32_t styles, int32_t x, int32_t y, int32_t width, int32_t height, WsWindow parent, WsMenu menu), (exStyles, className, title, styles, x, y, width, height, parent, menu))
// Shows or hides the window (kWsShow, and kWsSize when maximizing changes its size); returns whether
// it was visible before. False also for a window that no longer exists. The first showing keeps a
// kWsMaximize window maximized even for kWsShowNormal. Showing erases the client area at once (the
// paint itself waits), so what is drawn between showing and the first paint stays; the shown window
// gets the focus and goes on top.
WS_OPERATION(bool, ShowWindow, (WsWindow window, int command), (window, command))
// Sends kWsPaint at once when the window is invalid; false when it no longer exists.
WS_OPERATION(bool, UpdateWindow, (WsWindow window), (window))
// Adds area (client pixels; nullptr = the whole client area) to the invalid part; with erase the
// next WsBeginPaint clears it to blanks first. Without erase the old canvas contents stay.
WS_OPERATION(bool, InvalidateRect, (WsWindow window, const WsRect* area, bool erase), (window, area, erase))
// Sends kWsDestroy to the window and then to each of its children and owned windows, and forgets
// them all; their handles are dead from then on.
WS_OPERATION(bool, DestroyWindow, (WsWindow window), (window))
// What a window procedure returns for messages it does not handle: kWsClose destroys the window,
// kWsPaint validates it; everything else returns 0.
WS_OPERATION(int64_t, DefaultProc, (WsWindow window, uint32_t message, uint64_t first, int64_t second), (window, message, first, second))
// Moves and sizes a window (screen pixels); sends kWsSize when the client size changed.
WS_OPERATION(bool, MoveWindow, (WsWindow window, int32_t x, int32_t y, int32_t width, int32_t height), (window, x, y, width, height))
WS_OPERATION(bool, IsWindow, (WsWindow window), (window))
// Client rectangle: (0, 0) to (width, height) in pixels, whole cells of 8 x 16.
WS_OPERATION(bool, GetClientRect, (WsWindow window, WsRect* rect), (window, rect))
// Outer rectangle of the window on the screen, in pixels. Owned windows are kept on the screen and
// below a maximized main window's menu bar, moved first, shrunk only if need be.
WS_OPERATION(bool, GetWindowRect, (WsWindow window, WsRect* rect), (window, rect))
// Screen size in pixels: terminal columns x 8 by rows x 16 (headless: as given to PlatformStart).
// The screen's last row is the status line (WsSetStatusText); windows, maximized ones included, are
// laid out in the rows above it.
WS_OPERATION(int32_t, ScreenWidth, (), ())
WS_OPERATION(int32_t, ScreenHeight, (), ())
// The main window (first window created without a parent), or 0 once it is gone.
WS_OPERATION(WsWindow, MainWindow, (), ())
// The newest existing window of a class, or 0.
WS_OPERATION(WsWindow, FindWindow, (const char* className), (className))
// The window that receives keys; focusing a window raises it to the top.
WS_OPERATION(WsWindow, GetFocus, (), ())
WS_OPERATION(bool, SetFocus, (WsWindow window), (window))

// ---- Resources: menus and dialog templates ----------------------------------------------------

// The program registers its resource tables once (the data stays the caller's and must outlive the
// window system); a later registration of the same id replaces the earlier one.
WS_OPERATION(void, RegisterMenus, (const WsMenuResource* menus, int count), (menus, count))
WS_OPERATION(void, RegisterDialogs, (const WsDialogResource* dialogs, int count), (dialogs, count))

// ---- Menus ------------------------------------------------------------------------------------

// A fresh copy of a registered menu resource (a bar whose entries are the popups), or 0.
WS_OPERATION(WsMenu, LoadMenu, (uint32_t resourceId), (resourceId))
WS_OPERATION(WsMenu, GetMenu, (WsWindow window), (window))
// Puts menu on the window's bar (0 removes it) and redraws the bar. The previous menu stays valid.
WS_OPERATION(bool, SetMenu, (WsWindow window, WsMenu menu), (window, menu))
WS_OPERATION(WsMenu, GetSubMenu, (WsMenu menu, int position), (menu, position))
// Grays (kWsMenuGrayed) or enables (kWsMenuEnabled) the entry at position; returns the previous state
// (kWsMenuGrayed or kWsMenuEnabled), or -1 when there is no such menu or entry.
WS_OPERATION(int, EnableMenuEntry, (WsMenu menu, int position, uint32_t state), (menu, position, state))
// Sets or clears the check mark at position; returns the previous check (0 or 1), or -1.
WS_OPERATION(int, CheckMenuEntry, (WsMenu menu, int position, bool checked), (menu, position, checked))
// kWsMenu... flags of the entry at position, or -1.
WS_OPERATION(int, GetMenuState, (WsMenu menu, int position), (menu, position))
WS_OPERATION(int, GetMenuEntryCount, (WsMenu menu), (menu))  // -1 for a dead menu
WS_OPERATION(uint32_t, GetMenuCommand, (WsMenu menu, int position), (menu, position))  // 0 for separators, popups and bad positions
WS_OPERATION(bool, DestroyMenu, (WsMenu menu), (menu))  // also its popups; a menu on a window's bar goes with the window

// ---- Modal dialogs ----------------------------------------------------------------------------

// Shows dialog resource id over owner and runs its own message loop until the dialog procedure calls
// WsEndDialog; the owner gets no input meanwhile. The procedure first gets kWsInitDialog (second =
// value). Enter or a click on the default button sends kWsCommand with its id (1 for OK), Escape and
// closing the dialog send kWsCommand 2. A quit message taken meanwhile ends the dialog with -1 and is
// posted again. Returns the result given to WsEndDialog, or -1 when there is no such resource.
WS_OPERATION(int64_t, DialogBox, (uint32_t resourceId, WsWindow owner, WsDialogProc procedure, int64_t value), (resourceId, owner, procedure, value))
WS_OPERATION(bool, EndDialog, (WsWindow dialog, int64_t result), (dialog, result))

// ---- Painting ---------------------------------------------------------------------------------

// Starts painting: erases the invalid area if an erase was asked for, validates the window and
// returns a drawing context (0 for a window that no longer exists).
WS_OPERATION(WsDc, BeginPaint, (WsWindow window, WsPaint* paint), (window, paint))
WS_OPERATION(bool, EndPaint, (WsWindow window, const WsPaint* paint), (window, paint))
// A drawing context for the client area outside painting; 0 for a window that no longer exists.
WS_OPERATION(WsDc, GetDc, (WsWindow window), (window))
WS_OPERATION(bool, ReleaseDc, (WsWindow window, WsDc dc), (window, dc))
// The stock fixed-pitch font and the white brush (the canvas has only the one font and colour;
// selecting them is accepted and changes nothing). WsSelectObject returns the previous object.
WS_OPERATION(uint32_t, StockObject, (uint32_t which), (which))
WS_OPERATION(uint32_t, SelectObject, (WsDc dc, uint32_t object), (dc, object))
// Draws length Windows-1252 characters with their top-left corner at client pixel (x, y): they land
// in cells (x / 8 + i, y / 16); what falls outside the client area is cut off. False for a dead dc.
WS_OPERATION(bool, TextOut, (WsDc dc, int32_t x, int32_t y, const char* text, int length), (dc, x, y, text, length))
// The Windows-1252 characters of one row of cells of a window's client area (blanks where nothing
// was drawn); empty for a dead window or a row outside the client area.
WS_OPERATION(std::string, ClientRow, (WsWindow window, int row), (window, row))

// ---- Scroll bars ------------------------------------------------------------------------------

// Sets the parts named by mask of the window's vertical scroll bar; returns the new position, or -1
// for a dead window. redraw asks the screen to show the bar anew.
WS_OPERATION(int32_t, SetScrollInfo, (WsWindow window, const WsScrollInfo* info, uint32_t mask, bool redraw), (window, info, mask, redraw))
WS_OPERATION(bool, GetScrollInfo, (WsWindow window, WsScrollInfo* info), (window, info))

// ---- The status line --------------------------------------------------------------------------

// Sets the text of the status line, the screen's last row, outside every window: length
// Windows-1252 characters (nullptr or length <= 0: an empty line), shown from the row's first cell
// and cut at the screen's width, never wrapped. With drawNow the terminal draws the row at once,
// outside the pacing of other screen updates, so that it is on the screen before work that does not
// poll; without, the row goes out with the next screen update. The same text again draws nothing.
// Headless, the row shows in the printed screen only.
WS_OPERATION(void, SetStatusText, (const char* text, int length, bool drawNow), (text, length, drawNow))

// ---- The compositor ---------------------------------------------------------------------------

// The desktop as the screen shows it: one UTF-8 line per row of cells, each ending in '\n', trailing
// blanks removed. Windows in z-order with frames and titles, the main window's menu bar, scroll bars,
// an open popup, a dialog on top; the status line last. In a popup a check mark is "✓" and a grayed entry's
// side borders are "┊" instead of "│" (the terminal dims it instead).
WS_OPERATION(std::string, ComposeScreen, (), ())

// clang-format on
