// Modal dialogs from templates. The dialog is a window of its own on top of its owner, placed
// relative to the owner's client area in dialog units (a quarter of a cell across, an eighth down)
// and kept on the screen. WsDialogBox runs the dialog's own message loop until the dialog procedure
// ends it; meanwhile the input router gives keys and clicks only to the dialog, so the owner gets no
// input. Enter presses the focused button (the default one at first), Escape and closing the dialog
// send the command 2.
#include <algorithm>

#include "platform/ws_internal.h"

namespace ws_own {

namespace {

int64_t DialogWindowProc(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  WsWindowRecord* w = WsFind(window);
  if (!w || !w->dialogProcedure) return 0;
  bool handled = w->dialogProcedure(window, message, first, second);
  if (handled) return 1;
  if (message == kWsClose) {
    WsPostMessage(window, kWsCommand, 2, 0);
  } else if (message == kWsPaint) {
    WsPaint paint;
    WsBeginPaint(window, &paint);
  }
  return 0;
}

}  // namespace

void WsRegisterDialogs(const WsDialogResource* dialogs, int count) {
  for (int i = 0; dialogs && i < count; ++i) gWs.dialogResources.push_back(&dialogs[i]);
}

WsWindow WsActiveDialog() {
  for (auto it = gWs.dialogs.rbegin(); it != gWs.dialogs.rend(); ++it) {
    WsWindowRecord* w = WsFind(*it);
    if (w && !w->destroying && !w->dialogEnded) return *it;
  }
  return 0;
}

void WsPressDialogButton(WsWindow dialog, uint32_t id) {
  WsPostMessage(dialog, kWsCommand, id, 0);
}

WsLayout WsDialogLayout(const WsWindowRecord& dialog) {
  return WsComputeLayout(dialog);
}

void WsDialogButtonCells(const WsWindowRecord& dialog, int i, int* col, int* row, int* cols) {
  WsLayout l = WsComputeLayout(dialog);
  const WsDialogButton& b = dialog.dialog->buttons[i];
  *col = l.clientCol + b.x / 4;
  *row = l.clientRow + b.y / 8;
  *cols = std::max(4, b.width / 4);
}

int64_t WsDialogBox(uint32_t resourceId, WsWindow owner, WsDialogProc procedure, int64_t value) {
  const WsDialogResource* res = nullptr;
  for (auto* r : gWs.dialogResources)
    if (r->id == resourceId) res = r;
  if (!res || !procedure) return -1;
  WsWindowRecord* o = WsFind(owner);
  if (!o) owner = 0;

  auto rec = std::make_unique<WsWindowRecord>();
  WsWindowRecord& d = *rec;
  d.handle = WsNewHandle();
  d.className = "#dialog";
  d.procedure = DialogWindowProc;
  d.title = res->caption ? res->caption : "";
  d.styles = kWsCaption | kWsSysMenu | kWsVisible;
  d.parent = owner;
  d.dialog = res;
  d.dialogProcedure = procedure;
  for (int i = 0; i < res->buttonCount; ++i)
    if (res->buttons[i].isDefault) d.focusedButton = i;
  // Client cells from dialog units, plus the frame; the origin is the owner's client area.
  int width = (res->width / 4 + 2) * 8, height = (res->height / 8 + 2) * 16;
  int x = res->x * 2, y = res->y * 2;
  if (o) {
    WsLayout ol = WsComputeLayout(*o);
    x += ol.clientCol * 8;
    y += (ol.clientRow - ol.viewTop) * 16;
  }
  width = std::min(width, gWs.screenWidth);
  height = std::min(height, WsDesktopHeight());
  x = std::clamp(x, 0, std::max(0, gWs.screenWidth - width));
  y = std::clamp(y, 0, std::max(0, WsDesktopHeight() - height));
  d.requested = d.rect = {x, y, x + width, y + height};
  WsResizeCanvas(d);
  d.visible = true;
  WsWindow dialog = d.handle;
  gWs.windows.push_back(std::move(rec));
  gWs.zOrder.push_back(dialog);
  gWs.dialogs.push_back(dialog);
  WsWindow previousFocus = gWs.focus;
  gWs.focus = dialog;
  WsCloseMenu();
  WsMarkDirty();

  WsSendMessage(dialog, kWsInitDialog, 0, value);
  int64_t result = -1;
  for (;;) {
    WsWindowRecord* w = WsFind(dialog);
    if (!w || w->destroying) break;
    if (w->dialogEnded) {
      result = w->dialogResult;
      break;
    }
    WsMessage m;
    if (!WsGetMessage(&m)) {
      // The quit message ends the dialog and goes on to the loop outside.
      WsPostQuitMessage(static_cast<int>(m.first));
      break;
    }
    WsTranslateMessage(&m);
    WsDispatchMessage(&m);
  }
  auto& ds = gWs.dialogs;
  ds.erase(std::remove(ds.begin(), ds.end(), dialog), ds.end());
  WsDestroyWindow(dialog);
  if (WsFind(previousFocus))
    WsSetFocus(previousFocus);
  else if (WsFind(owner))
    WsSetFocus(owner);
  return result;
}

bool WsEndDialog(WsWindow dialog, int64_t result) {
  WsWindowRecord* w = WsFind(dialog);
  if (!w || !w->dialog || w->dialogEnded) return false;
  w->dialogEnded = true;
  w->dialogResult = result;
  WsMarkDirty();
  return true;
}

}  // namespace ws_own
