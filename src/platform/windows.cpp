// Window classes and windows: creation (create, size and show messages before it returns), showing,
// invalidation, destruction of a window with its children, moving and sizing, the default procedure,
// and the layout of a window's parts in cells (frame, title, menu bar, client area, scroll bar).
//
// A window's rectangle is in screen pixels; its parts are whole 8 x 16 cells. Windows live on the
// desktop, the screen's rows above the status line. A maximized window fills the desktop but never
// shrinks below the size it asked for: on a small terminal the compositor then shows its title and
// menu bar and the bottom of its client area. Other windows are kept on the desktop, moved first and
// shrunk only when they are larger than it.
#include <algorithm>
#include <cstring>

#include "platform/ws_internal.h"

namespace ws_own {

WsState gWs;

namespace {

int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

WsRect MaximizedRect(const WsRect& requested) {
  int width = std::max(gWs.screenWidth, requested.right - requested.left);
  int height = std::max(WsDesktopHeight(), requested.bottom - requested.top);
  return {0, 0, width, height};
}

// The rows that an owned window may use: below the title and menu bar of a maximized main window,
// so that the bar stays in view on a small screen.
int WorkTop(const WsWindowRecord& w) {
  if (w.parent == 0) return 0;
  WsWindowRecord* main = WsFind(gWs.mainWindow);
  if (!main || main == &w || !main->maximized || !main->visible || main->menu == 0) return 0;
  return WsComputeLayout(*main).clientRow * 16;
}

WsRect FittedRect(const WsRect& r, int top) {
  const int desktop = WsDesktopHeight();
  top = std::clamp(top, 0, desktop / 2);
  int width = std::min(r.right - r.left, gWs.screenWidth);
  int height = std::min(r.bottom - r.top, desktop - top);
  int x = std::clamp(r.left, 0, std::max(0, gWs.screenWidth - width));
  int y = std::clamp(r.top, top, std::max(top, desktop - height));
  return {x, y, x + width, y + height};
}

WsRect PlacedRect(const WsWindowRecord& w) {
  return w.maximized ? MaximizedRect(w.requested) : FittedRect(w.requested, WorkTop(w));
}

int64_t SizeMessageFirst(const WsWindowRecord& w) {
  return w.maximized ? 2 : 0;
}

// Gives a window a new outer rectangle: the canvas follows, a class that redraws on a width or
// height change gets its client erased at once and invalidated, and a changed client size is
// reported with kWsSize. Returns false when the window went away meanwhile.
bool ApplyRect(WsWindow handle, const WsRect& rect) {
  WsWindowRecord* w = WsFind(handle);
  if (!w) return false;
  int oldCols = w->clientCols, oldRows = w->clientRows;
  w->rect = rect;
  WsResizeCanvas(*w);
  WsMarkDirty();
  bool widthChanged = w->clientCols != oldCols, heightChanged = w->clientRows != oldRows;
  if (!widthChanged && !heightChanged) return true;
  bool redraw = (widthChanged && (w->classStyles & kWsClassRedrawOnWidth)) ||
                (heightChanged && (w->classStyles & kWsClassRedrawOnHeight));
  WsInvalidateRect(handle, nullptr, false);
  if (redraw) {
    WsRect all{0, 0, w->clientCols * 8, w->clientRows * 16};
    WsEraseArea(*w, all);
  }
  WsSendMessage(handle, kWsSize, SizeMessageFirst(*w), WsPackSize(w->clientCols * 8, w->clientRows * 16));
  return WsFind(handle) != nullptr;
}

void ForgetWindow(WsWindow handle) {
  auto& z = gWs.zOrder;
  z.erase(std::remove(z.begin(), z.end(), handle), z.end());
  auto& ws = gWs.windows;
  ws.erase(std::remove_if(ws.begin(), ws.end(), [&](const auto& p) { return p->handle == handle; }),
           ws.end());
  if (gWs.mainWindow == handle) gWs.mainWindow = 0;
  if (gWs.focus == handle) gWs.focus = WsTopmostWindow();
  if (gWs.menu.owner == handle) gWs.menu = WsMenuTracking{};
  WsMarkDirty();
}

}  // namespace

WsWindowRecord* WsFind(WsWindow window) {
  if (window == 0) return nullptr;
  for (auto& w : gWs.windows)
    if (w->handle == window) return w.get();
  return nullptr;
}

WsLayout WsComputeLayout(const WsWindowRecord& w) {
  WsLayout l;
  l.col = FloorDiv(w.rect.left, 8);
  l.row = FloorDiv(w.rect.top, 16);
  l.cols = std::max(1, (w.rect.right - w.rect.left) / 8);
  l.rows = std::max(1, (w.rect.bottom - w.rect.top) / 16);
  int c = l.col, r = l.row, cols = l.cols, rows = l.rows;
  l.frame = !w.maximized && (w.styles & (kWsThickFrame | kWsCaption)) && cols >= 2 && rows >= 2;
  if (l.frame) {
    if (w.styles & kWsCaption) l.titleRow = r;
    l.bottomFrameRow = r + rows - 1;
    c += 1, r += 1, cols -= 2, rows -= 2;
  } else if (w.styles & kWsCaption) {
    l.titleRow = r;
    r += 1, rows -= 1;
  }
  if (w.menu != 0 && rows > 0) {
    l.menuRow = r;
    r += 1, rows -= 1;
  }
  if ((w.styles & kWsVScrollBar) && cols > 0) {
    l.scrollCol = c + cols - 1;
    cols -= 1;
  }
  l.clientCol = c;
  l.clientRow = r;
  l.clientCols = std::max(0, cols);
  l.clientRows = std::max(0, rows);
  l.shownRows = l.clientRows;
  if (!l.frame) {
    // Too tall for the screen: keep the client area's bottom rows in view below the bar.
    int room = WsDesktopRows() - r;
    if (room > 0 && l.clientRows > room) {
      l.viewTop = l.clientRows - room;
      l.shownRows = room;
    }
  }
  if ((w.styles & kWsSysMenu) && l.titleRow >= 0) {
    if (l.frame) {
      if (l.cols >= 8) l.closeCol = l.col + l.cols - 4;
    } else {
      int right = std::min(l.col + l.cols, WsScreenCols());
      if (right - l.col >= 8) l.closeCol = right - 2;
    }
  }
  return l;
}

void WsResizeCanvas(WsWindowRecord& w) {
  WsLayout l = WsComputeLayout(w);
  if (l.clientCols == w.clientCols && l.clientRows == w.clientRows) return;
  std::vector<char> canvas(static_cast<size_t>(l.clientCols) * l.clientRows, ' ');
  for (int r = 0; r < std::min(l.clientRows, w.clientRows); ++r)
    for (int c = 0; c < std::min(l.clientCols, w.clientCols); ++c)
      canvas[static_cast<size_t>(r) * l.clientCols + c] = w.canvas[static_cast<size_t>(r) * w.clientCols + c];
  w.canvas.swap(canvas);
  w.clientCols = l.clientCols;
  w.clientRows = l.clientRows;
}

void WsEraseArea(WsWindowRecord& w, const WsRect& area) {
  int c0 = std::max(0, FloorDiv(area.left, 8)), c1 = std::min(w.clientCols, FloorDiv(area.right + 7, 8));
  int r0 = std::max(0, FloorDiv(area.top, 16)), r1 = std::min(w.clientRows, FloorDiv(area.bottom + 15, 16));
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) w.canvas[static_cast<size_t>(r) * w.clientCols + c] = ' ';
  WsMarkDirty();
}

namespace {

// Whether window has owner among its parents (viewers and dialogs are owned by the main window).
bool WsIsOwnedBy(WsWindow window, WsWindow owner) {
  for (WsWindowRecord* w = WsFind(window); w && w->parent != 0; w = WsFind(w->parent))
    if (w->parent == owner) return true;
  return false;
}

}  // namespace

void WsRaise(WsWindow window) {
  auto& z = gWs.zOrder;
  auto it = std::find(z.begin(), z.end(), window);
  if (it == z.end()) return;
  z.erase(it);
  z.push_back(window);
  // Owned windows stay above their owner, in their own order, as on a desktop: raising the main
  // window must not bury the viewers it owns.
  std::vector<WsWindow> owned;
  for (auto i = z.begin(); i != z.end();) {
    if (WsIsOwnedBy(*i, window)) {
      owned.push_back(*i);
      i = z.erase(i);
    } else {
      ++i;
    }
  }
  z.insert(z.end(), owned.begin(), owned.end());
  WsMarkDirty();
}

WsWindow WsTopmostWindow() {
  for (auto it = gWs.zOrder.rbegin(); it != gWs.zOrder.rend(); ++it) {
    WsWindowRecord* w = WsFind(*it);
    if (w && !w->destroying && w->visible) return *it;
  }
  return 0;
}

void WsFitWindowsToScreen() {
  std::vector<WsWindow> handles;
  for (auto& w : gWs.windows) handles.push_back(w->handle);
  for (WsWindow h : handles) {
    WsWindowRecord* w = WsFind(h);
    if (w && !w->destroying) ApplyRect(h, PlacedRect(*w));
  }
  WsMarkDirty();
}

bool WsRegisterClass(const WsClass& windowClass) {
  if (!windowClass.name || !windowClass.procedure) return false;
  for (auto& c : gWs.classes)
    if (c.name == windowClass.name) return false;
  gWs.classes.push_back({windowClass.name, windowClass.procedure, windowClass.styles,
                         windowClass.icon ? windowClass.icon : "", windowClass.cursor, windowClass.background,
                         windowClass.menu});
  return true;
}

WsWindow WsCreateWindow(uint32_t exStyles, const char* className, const char* title, uint32_t styles,
                        int32_t x, int32_t y, int32_t width, int32_t height, WsWindow parent, WsMenu menu) {
  if (!className) return 0;
  const WsClassRecord* cls = nullptr;
  for (auto& c : gWs.classes)
    if (c.name == className) cls = &c;
  if (!cls) return 0;
  if (parent != 0 && !WsFind(parent)) return 0;
  if (menu != 0 && !WsFindMenu(menu)) return 0;
  auto rec = std::make_unique<WsWindowRecord>();
  WsWindowRecord& w = *rec;
  w.handle = WsNewHandle();
  w.className = cls->name;
  w.procedure = cls->procedure;
  w.classStyles = cls->styles;
  w.title = title ? title : "";
  w.styles = styles;
  w.exStyles = exStyles;
  w.requested = {x, y, x + std::max(0, width), y + std::max(0, height)};
  w.maximized = (styles & kWsMaximize) != 0;
  w.parent = parent;
  w.menu = menu;
  if (menu == 0 && parent == 0 && cls->menu != 0) w.menu = WsLoadMenu(cls->menu);
  w.rect = PlacedRect(w);
  WsResizeCanvas(w);
  w.invalid = true;
  w.erasePending = true;
  w.invalidArea = {0, 0, w.clientCols * 8, w.clientRows * 16};
  WsWindow handle = w.handle;
  gWs.windows.push_back(std::move(rec));
  if (parent == 0 && !gWs.mainWindowChosen) {
    gWs.mainWindow = handle;
    gWs.mainWindowChosen = true;
  }
  WsSendMessage(handle, kWsCreate, 0, 0);
  WsWindowRecord* p = WsFind(handle);
  if (!p) return 0;
  WsSendMessage(handle, kWsSize, SizeMessageFirst(*p), WsPackSize(p->clientCols * 8, p->clientRows * 16));
  p = WsFind(handle);
  if (!p) return 0;
  if (styles & kWsVisible) {
    p->visible = false;  // shown below, so that kWsShow is sent as for WsShowWindow
    WsShowWindow(handle, kWsShowDefault);
  }
  return WsFind(handle) ? handle : 0;
}

bool WsShowWindow(WsWindow window, int command) {
  WsWindowRecord* w = WsFind(window);
  if (!w || w->destroying) return false;
  bool wasVisible = w->visible;
  if (command == kWsShowHide) {
    if (!wasVisible) return false;
    w->visible = false;
    auto& z = gWs.zOrder;
    z.erase(std::remove(z.begin(), z.end(), window), z.end());
    if (gWs.focus == window) gWs.focus = WsTopmostWindow();
    WsMarkDirty();
    WsSendMessage(window, kWsShow, 0, 0);
    return wasVisible;
  }
  // The first showing keeps the styles' maximized state; later ones restore or maximize on request.
  bool wantMaximized = w->maximized;
  if (command == kWsShowMaximized) wantMaximized = true;
  if (command == kWsShowNormal && wasVisible) wantMaximized = false;
  if (wantMaximized != w->maximized) {
    w->maximized = wantMaximized;
    if (!ApplyRect(window, PlacedRect(*w))) return wasVisible;
    w = WsFind(window);
  }
  if (!wasVisible) {
    w->visible = true;
    gWs.zOrder.push_back(window);
    gWs.focus = window;
    // Showing erases the background at once; the paint itself waits until nothing else does.
    if (w->erasePending) {
      WsEraseArea(*w, {0, 0, w->clientCols * 8, w->clientRows * 16});
      w->erasePending = false;
    }
    WsMarkDirty();
    WsSendMessage(window, kWsShow, 1, 0);
  }
  return wasVisible;
}

bool WsUpdateWindow(WsWindow window) {
  WsWindowRecord* w = WsFind(window);
  if (!w) return false;
  if (w->invalid && w->visible) WsSendMessage(window, kWsPaint, 0, 0);
  return true;
}

bool WsInvalidateRect(WsWindow window, const WsRect* area, bool erase) {
  WsWindowRecord* w = WsFind(window);
  if (!w) return false;
  WsRect all{0, 0, w->clientCols * 8, w->clientRows * 16};
  WsRect a = area ? *area : all;
  if (w->invalid) {
    const WsRect& o = w->invalidArea;
    a = {std::min(a.left, o.left), std::min(a.top, o.top), std::max(a.right, o.right),
         std::max(a.bottom, o.bottom)};
  }
  w->invalidArea = a;
  w->invalid = true;
  w->erasePending = w->erasePending || erase;
  WsMarkDirty();
  return true;
}

bool WsDestroyWindow(WsWindow window) {
  WsWindowRecord* w = WsFind(window);
  if (!w || w->destroying) return false;
  w->destroying = true;
  if (gWs.menu.owner == window) WsCloseMenu();
  WsSendMessage(window, kWsDestroy, 0, 0);
  // Children and owned windows go after their parent, newest first.
  for (;;) {
    WsWindow child = 0;
    for (auto& c : gWs.windows)
      if (c->parent == window && !c->destroying) child = c->handle;
    if (child == 0) break;
    WsDestroyWindow(child);
  }
  w = WsFind(window);
  if (w) {
    if (w->dialog) w->dialogEnded = true;
    WsMenu menu = w->menu;
    w->menu = 0;
    if (menu) WsDestroyMenu(menu);
  }
  ForgetWindow(window);
  return true;
}

int64_t WsDefaultProc(WsWindow window, uint32_t message, uint64_t, int64_t) {
  if (message == kWsClose) {
    WsDestroyWindow(window);
  } else if (message == kWsPaint) {
    WsPaint paint;
    if (WsBeginPaint(window, &paint)) WsEndPaint(window, &paint);
  }
  return 0;
}

bool WsMoveWindow(WsWindow window, int32_t x, int32_t y, int32_t width, int32_t height) {
  WsWindowRecord* w = WsFind(window);
  if (!w || w->destroying) return false;
  w->requested = {x, y, x + std::max(0, width), y + std::max(0, height)};
  ApplyRect(window, PlacedRect(*w));
  return true;
}

bool WsIsWindow(WsWindow window) {
  return WsFind(window) != nullptr;
}

bool WsGetClientRect(WsWindow window, WsRect* rect) {
  WsWindowRecord* w = WsFind(window);
  if (!w || !rect) return false;
  *rect = {0, 0, w->clientCols * 8, w->clientRows * 16};
  return true;
}

bool WsGetWindowRect(WsWindow window, WsRect* rect) {
  WsWindowRecord* w = WsFind(window);
  if (!w || !rect) return false;
  *rect = w->rect;
  return true;
}

int32_t WsScreenWidth() {
  return gWs.screenWidth;
}
int32_t WsScreenHeight() {
  return gWs.screenHeight;
}
int WsScreenCols() {
  return gWs.screenWidth / 8;
}
int WsScreenRows() {
  return gWs.screenHeight / 16;
}
int32_t WsDesktopHeight() {
  return WsScreenRows() >= 2 ? gWs.screenHeight - 16 : gWs.screenHeight;
}
int WsDesktopRows() {
  return WsDesktopHeight() / 16;
}
WsWindow WsMainWindow() {
  return WsFind(gWs.mainWindow) ? gWs.mainWindow : 0;
}

WsWindow WsFindWindow(const char* className) {
  if (!className) return 0;
  for (auto it = gWs.windows.rbegin(); it != gWs.windows.rend(); ++it)
    if (!(*it)->destroying && (*it)->className == className) return (*it)->handle;
  return 0;
}

WsWindow WsGetFocus() {
  return WsFind(gWs.focus) ? gWs.focus : 0;
}

bool WsSetFocus(WsWindow window) {
  WsWindowRecord* w = WsFind(window);
  if (!w || w->destroying || !w->visible) return false;
  gWs.focus = window;
  WsRaise(window);
  return true;
}

}  // namespace ws_own
