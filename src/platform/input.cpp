// The input router: keys and mouse events from either back-end go to an open menu first, then to
// an open modal dialog (nothing else gets input meanwhile), then to the window system's own keys,
// and last to the focused window as kWsKeyDown.
//
//   F10, Alt+letter        open the bar's first popup / the popup whose title has that letter
//                          underlined (the menu of the focused window, else of the main window)
//   in a popup             Up/Down move, Left/Right go to the next popup, Enter chooses,
//                          Escape or F10 close; a grayed entry cannot be chosen
//   in a dialog            Enter presses the focused button, Escape sends the command 2, Tab and
//                          the arrows move between buttons
//   F6                     focus the next window      F4   close the focused window (not the main one)
//
// Mouse: a click on a bar title opens its popup, on an entry chooses it, elsewhere closes the menu;
// on a dialog button presses it; on "[x]" closes the window; on a scroll bar's arrows scrolls a line,
// above or below the thumb a page, and dragging the thumb sends thumb-track codes and, when let go,
// the thumb-position code; dragging the lower frame of a sizeable window changes its height; the
// wheel over a window with a scroll bar scrolls it a line a notch.
#include <algorithm>

#include "platform/ws_internal.h"

namespace ws_own {

namespace {

enum class Drag { kNone, kThumb, kFrame };
struct DragState {
  Drag kind = Drag::kNone;
  WsWindow window = 0;
  int grab = 0;  // thumb: the cell of the thumb that was taken
};
DragState gDrag;

constexpr uint32_t kF4 = kWsKeyF1 + 3, kF6 = kWsKeyF1 + 5, kF10 = kWsKeyF1 + 9;

int PopupWithAccelerator(WsWindow owner, uint32_t key) {
  WsWindowRecord* w = WsFind(owner);
  WsMenuRecord* bar = w ? WsFindMenu(w->menu) : nullptr;
  if (!bar) return -1;
  for (int p = 0; p < static_cast<int>(bar->items.size()); ++p)
    if (WsMenuAccelerator(*bar, p) == static_cast<int>(key)) return p;
  return -1;
}

int BarCount(WsWindow owner) {
  WsWindowRecord* w = WsFind(owner);
  WsMenuRecord* bar = w ? WsFindMenu(w->menu) : nullptr;
  return bar ? static_cast<int>(bar->items.size()) : 0;
}

void MenuKey(uint32_t key, uint32_t modifiers) {
  WsWindow owner = gWs.menu.owner;
  int count = BarCount(owner);
  if (count == 0) return WsCloseMenu();
  if (key == kWsKeyEscape || key == kF10) return WsCloseMenu();
  if (key == kWsKeyArrowLeft || key == kWsKeyArrowRight) {
    int p = gWs.menu.popup < 0 ? 0 : gWs.menu.popup;
    p = (p + (key == kWsKeyArrowRight ? 1 : count - 1)) % count;
    return WsOpenPopup(owner, p);
  }
  if (modifiers & kWsModAlt) {
    int p = PopupWithAccelerator(owner, key);
    if (p >= 0) WsOpenPopup(owner, p);
    return;
  }
  int col, row, cols, rows;
  WsMenuRecord* popup;
  if (!WsPopupBox(&col, &row, &cols, &rows, &popup)) return;
  int n = static_cast<int>(popup->items.size());
  if ((key == kWsKeyArrowUp || key == kWsKeyArrowDown) && n > 0) {
    int step = key == kWsKeyArrowDown ? 1 : n - 1;
    int e = gWs.menu.selected < 0 ? (key == kWsKeyArrowDown ? n - 1 : 0) : gWs.menu.selected;
    for (int i = 0; i < n; ++i) {
      e = (e + step) % n;
      if (!(popup->items[e].state & kWsMenuSeparator)) break;
    }
    gWs.menu.selected = e;
    WsMarkDirty();
  } else if (key == kWsKeyEnter) {
    WsChooseOpenEntry(gWs.menu.selected);
  }
}

void DialogKey(WsWindow dialog, uint32_t key, uint32_t modifiers) {
  WsWindowRecord* d = WsFind(dialog);
  int n = d->dialog->buttonCount;
  if (key == kWsKeyEnter) {
    if (n > 0)
      WsPressDialogButton(dialog, d->dialog->buttons[std::clamp(d->focusedButton, 0, n - 1)].id);
    else
      WsPressDialogButton(dialog, 1);
  } else if (key == kWsKeyEscape) {
    WsPressDialogButton(dialog, 2);
  } else if (n > 0 && (key == kWsKeyTab || key == kWsKeyArrowLeft || key == kWsKeyArrowRight ||
                       key == kWsKeyArrowUp || key == kWsKeyArrowDown)) {
    bool back =
        key == kWsKeyArrowLeft || key == kWsKeyArrowUp || (key == kWsKeyTab && (modifiers & kWsModShift));
    d->focusedButton = (d->focusedButton + (back ? n - 1 : 1)) % n;
    WsMarkDirty();
  }
}

void FocusNext() {
  std::vector<WsWindow> shown;
  for (auto& w : gWs.windows)
    if (w->visible && !w->destroying && !w->dialog) shown.push_back(w->handle);
  if (shown.empty()) return;
  auto it = std::find(shown.begin(), shown.end(), gWs.focus);
  WsWindow next = it == shown.end() || it + 1 == shown.end() ? shown.front() : *(it + 1);
  WsSetFocus(next);
}

// The topmost shown window (dialogs aside) that covers screen cell (col, row); none on the status
// line.
WsWindow WindowAt(int col, int row) {
  if (row >= WsDesktopRows()) return 0;
  for (auto it = gWs.zOrder.rbegin(); it != gWs.zOrder.rend(); ++it) {
    WsWindowRecord* w = WsFind(*it);
    if (!w || !w->visible || w->destroying || w->dialog) continue;
    WsLayout l = WsComputeLayout(*w);
    if (col >= l.col && col < l.col + l.cols && row >= l.row && row < l.row + l.rows) return *it;
  }
  return 0;
}

int BarTitleAt(const WsWindowRecord& w, int col) {
  for (int p = 0; p < BarCount(w.handle); ++p) {
    int width;
    int c = WsBarTitleColumn(w, p, &width);
    if (c >= 0 && col >= c && col < c + width) return p;
  }
  return -1;
}

void PostScroll(WsWindow window, uint32_t code, int32_t thumb) {
  WsPostMessage(window, kWsVScroll, WsPackScroll(code, thumb), 0);
}

void MenuPress(int col, int row) {
  int bc, br, bcols, brows;
  WsMenuRecord* popup;
  if (WsPopupBox(&bc, &br, &bcols, &brows, &popup) && col >= bc && col < bc + bcols && row >= br &&
      row < br + brows) {
    int e = row - br - 1;
    if (e >= 0 && e < static_cast<int>(popup->items.size())) {
      if (!(popup->items[e].state & kWsMenuSeparator)) gWs.menu.selected = e;
      WsChooseOpenEntry(e);
      WsMarkDirty();
    }
    return;
  }
  WsWindowRecord* owner = WsFind(gWs.menu.owner);
  if (owner) {
    WsLayout l = WsComputeLayout(*owner);
    if (row == l.menuRow) {
      int p = BarTitleAt(*owner, col);
      if (p >= 0 && p != gWs.menu.popup) return WsOpenPopup(owner->handle, p);
    }
  }
  WsCloseMenu();
}

void DialogPress(WsWindow dialog, int col, int row) {
  WsWindowRecord* d = WsFind(dialog);
  WsLayout l = WsComputeLayout(*d);
  if (row == l.titleRow && l.closeCol >= 0 && col >= l.closeCol - 1 && col <= l.closeCol + 1)
    return WsPressDialogButton(dialog, 2);
  for (int i = 0; i < d->dialog->buttonCount; ++i) {
    int c, r, cols;
    WsDialogButtonCells(*d, i, &c, &r, &cols);
    if (row == r && col >= c && col < c + cols) {
      d->focusedButton = i;
      WsMarkDirty();
      return WsPressDialogButton(dialog, d->dialog->buttons[i].id);
    }
  }
}

void ScrollBarPress(WsWindowRecord& w, const WsLayout& l, int row) {
  int i = row - l.clientRow, rows = l.shownRows;
  if (i == 0) return PostScroll(w.handle, kWsScrollLineUp, 0);
  if (i == rows - 1) return PostScroll(w.handle, kWsScrollLineDown, 0);
  int top, size;
  WsThumbCells(w.scroll, rows, &top, &size);
  int t = i - 1;
  if (t < top) return PostScroll(w.handle, kWsScrollPageUp, 0);
  if (t >= top + size) return PostScroll(w.handle, kWsScrollPageDown, 0);
  gDrag = {Drag::kThumb, w.handle, t - top};
  w.tracking = true;
  w.scroll.track = w.scroll.position;
}

void DragTo(int row, bool release) {
  WsWindowRecord* w = WsFind(gDrag.window);
  if (!w) {
    gDrag = DragState{};
    return;
  }
  WsLayout l = WsComputeLayout(*w);
  if (gDrag.kind == Drag::kThumb) {
    int32_t position = WsThumbPositionAt(w->scroll, l.shownRows, row - l.clientRow - 1 - gDrag.grab);
    if (position != w->scroll.track) {
      w->scroll.track = position;
      WsMarkDirty();
      PostScroll(w->handle, kWsScrollThumbTrack, position);
    }
    if (release) {
      w->tracking = false;
      PostScroll(w->handle, kWsScrollThumbPosition, w->scroll.track);
    }
  } else if (gDrag.kind == Drag::kFrame) {
    int rows = std::max(3, row - l.row + 1);
    if (rows != l.rows) {
      WsRect r = w->rect;
      WsMoveWindow(w->handle, r.left, r.top, r.right - r.left, rows * 16);
    }
  }
  if (release) gDrag = DragState{};
}

}  // namespace

WsWindow WsMenuOwnerForKeys() {
  WsWindowRecord* f = WsFind(gWs.focus);
  if (f && f->visible && WsFindMenu(f->menu)) return f->handle;
  WsWindowRecord* m = WsFind(gWs.mainWindow);
  if (m && m->visible && WsFindMenu(m->menu)) return m->handle;
  return 0;
}

void WsResetInput() {
  gDrag = DragState{};
}

void WsInputKey(uint32_t key, uint32_t modifiers) {
  if (gWs.menu.owner != 0) return MenuKey(key, modifiers);
  if (WsWindow dialog = WsActiveDialog()) return DialogKey(dialog, key, modifiers);
  if (key == kF10 && modifiers == 0) {
    if (WsWindow owner = WsMenuOwnerForKeys()) WsOpenPopup(owner, 0);
    return;
  }
  if (modifiers & kWsModAlt) {
    WsWindow owner = WsMenuOwnerForKeys();
    int p = PopupWithAccelerator(owner, key);
    if (p >= 0) return WsOpenPopup(owner, p);
  }
  if (key == kF6 && modifiers == 0) return FocusNext();
  if (key == kF4 && modifiers == 0) {
    WsWindow f = WsGetFocus();
    if (f && f != gWs.mainWindow) WsPostMessage(f, kWsClose, 0, 0);
    return;
  }
  if (WsWindow f = WsGetFocus()) WsPostMessage(f, kWsKeyDown, key, modifiers);
}

void WsInputMouse(WsMouse kind, int col, int row) {
  gWs.pointer = {col * 8 + 4, row * 16 + 8};
  if (kind == WsMouse::kWheelUp || kind == WsMouse::kWheelDown) {
    if (gWs.menu.owner != 0 || WsActiveDialog()) return;
    WsWindowRecord* w = WsFind(WindowAt(col, row));
    if (w && (w->styles & kWsVScrollBar))
      PostScroll(w->handle, kind == WsMouse::kWheelUp ? kWsScrollLineUp : kWsScrollLineDown, 0);
    return;
  }
  if (kind != WsMouse::kPress) {
    if (gDrag.kind != Drag::kNone) DragTo(row, kind == WsMouse::kRelease);
    return;
  }
  if (gWs.menu.owner != 0) return MenuPress(col, row);
  if (WsWindow dialog = WsActiveDialog()) return DialogPress(dialog, col, row);
  WsWindow h = WindowAt(col, row);
  if (!h) return;
  WsSetFocus(h);
  WsWindowRecord* w = WsFind(h);
  WsLayout l = WsComputeLayout(*w);
  if (row == l.menuRow) {
    int p = BarTitleAt(*w, col);
    if (p >= 0) WsOpenPopup(h, p);
  } else if (row == l.titleRow && l.closeCol >= 0 && col >= l.closeCol - 1 && col <= l.closeCol + 1) {
    WsPostMessage(h, kWsClose, 0, 0);
  } else if (col == l.scrollCol && row >= l.clientRow && row < l.clientRow + l.shownRows) {
    ScrollBarPress(*w, l, row);
  } else if (row == l.bottomFrameRow && (w->styles & kWsThickFrame)) {
    gDrag = {Drag::kFrame, h, 0};
  }
}

}  // namespace ws_own
