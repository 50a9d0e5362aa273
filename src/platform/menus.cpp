// Menus: bars of popups loaded as fresh copies of the registered resources, entry states by
// position, and the popup the user is working. Opening a popup first sends kWsMenuOpening to the
// owner, so the popup is shown with the states the owner has just set; choosing an enabled entry
// closes the menu and posts kWsCommand with its number; a grayed entry or a separator cannot be
// chosen and leaves the popup open.
#include <algorithm>
#include <cctype>

#include "platform/menu_letters.h"
#include "platform/ws_internal.h"

namespace ws_own {

namespace {

// Frees the record itself, so any pointer WsFindMenu gave for it dangles afterwards. Windows and
// bar entries that hold the handle are left to the caller.
void ForgetMenu(WsMenu menu) {
  auto& ms = gWs.menus;
  ms.erase(std::remove_if(ms.begin(), ms.end(), [&](const auto& p) { return p->handle == menu; }), ms.end());
}

}  // namespace

// The record stays owned by gWs.menus. Its address survives growth of that list, but not
// ForgetMenu, so code that lets the owner run must keep handles and look them up again.
WsMenuRecord* WsFindMenu(WsMenu menu) {
  if (menu == 0) return nullptr;
  for (auto& m : gWs.menus)
    if (m->handle == menu) return m.get();
  return nullptr;
}

void WsRegisterMenus(const WsMenuResource* menus, int count) {
  // Only addresses are kept, so the caller's array must outlive every later WsLoadMenu.
  for (int i = 0; menus && i < count; ++i) gWs.menuResources.push_back(&menus[i]);
}

// Each call makes new records with new handles, so graying or checking an entry in one copy leaves
// other copies of the same resource alone. Returns 0 for an unregistered number.
WsMenu WsLoadMenu(uint32_t resourceId) {
  const WsMenuResource* res = nullptr;
  for (auto* r : gWs.menuResources)
    if (r->id == resourceId) res = r;  // the latest registration wins
  if (!res) return 0;
  auto bar = std::make_unique<WsMenuRecord>();
  bar->handle = WsNewHandle();
  for (int p = 0; p < res->count; ++p) {
    const WsMenuPopup& popup = res->popups[p];
    auto sub = std::make_unique<WsMenuRecord>();
    sub->handle = WsNewHandle();
    sub->parent = bar->handle;
    for (int e = 0; e < popup.count; ++e) {
      const WsMenuEntry& entry = popup.entries[e];
      WsMenuItem item;
      // A null label is what marks a separator in the resource; its command number is not copied.
      if (entry.label) {
        item.command = entry.command;
        item.label = entry.label;
      } else {
        item.state = kWsMenuSeparator;
      }
      sub->items.push_back(item);
    }
    WsMenuItem barItem;
    barItem.label = popup.title ? popup.title : "";
    barItem.state = kWsMenuPopupEntry;
    // The bar refers to its popup by handle, not by pointer, so a popup destroyed on its own is
    // simply no longer found.
    barItem.popup = sub->handle;
    bar->items.push_back(barItem);
    gWs.menus.push_back(std::move(sub));
  }
  // Read before the move below, which leaves bar empty.
  WsMenu handle = bar->handle;
  gWs.menus.push_back(std::move(bar));
  return handle;
}

WsMenu WsGetMenu(WsWindow window) {
  WsWindowRecord* w = WsFind(window);
  // A handle whose menu no longer exists is reported as no menu.
  if (!w || !WsFindMenu(w->menu)) return 0;
  return w->menu;
}

bool WsSetMenu(WsWindow window, WsMenu menu) {
  WsWindowRecord* w = WsFind(window);
  if (!w || w->destroying) return false;
  if (menu != 0 && !WsFindMenu(menu)) return false;
  // The tracked popup is a position in the old bar and would point into the new one after the
  // switch.
  if (gWs.menu.owner == window) WsCloseMenu();
  bool hadBar = w->menu != 0;
  w->menu = menu;
  WsMarkDirty();
  if (hadBar != (menu != 0)) {
    // The bar appeared or went: the client area changes height.
    WsRect r = w->requested;
    // Moving the window to the rectangle it already asked for makes its layout be worked out
    // again. Swapping one bar for another skips this. A requested rectangle of 10, 5, 90, 25 is
    // passed as position 10, 5 and size 80 by 20.
    WsMoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  return true;
}

WsMenu WsGetSubMenu(WsMenu menu, int position) {
  WsMenuRecord* m = WsFindMenu(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0;
  WsMenu sub = m->items[position].popup;
  return WsFindMenu(sub) ? sub : 0;
}

int WsEnableMenuEntry(WsMenu menu, int position, uint32_t state) {
  WsMenuRecord* m = WsFindMenu(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return -1;
  WsMenuItem& item = m->items[position];
  // Taken before the bit changes, so the caller can restore it; -1 is kept for a bad menu or
  // position.
  int previous = (item.state & kWsMenuGrayed) ? kWsMenuGrayed : kWsMenuEnabled;
  if (state & kWsMenuGrayed)
    item.state |= kWsMenuGrayed;
  else
    item.state &= ~kWsMenuGrayed;
  WsMarkDirty();
  return previous;
}

int WsCheckMenuEntry(WsMenu menu, int position, bool checked) {
  WsMenuRecord* m = WsFindMenu(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return -1;
  WsMenuItem& item = m->items[position];
  int previous = (item.state & kWsMenuChecked) ? 1 : 0;
  if (checked)
    item.state |= kWsMenuChecked;
  else
    item.state &= ~kWsMenuChecked;
  WsMarkDirty();
  return previous;
}

// Gives the whole set of state bits, so test single bits rather than compare the result with one
// constant.
int WsGetMenuState(WsMenu menu, int position) {
  WsMenuRecord* m = WsFindMenu(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return -1;
  return static_cast<int>(m->items[position].state);
}

int WsGetMenuEntryCount(WsMenu menu) {
  WsMenuRecord* m = WsFindMenu(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

uint32_t WsGetMenuCommand(WsMenu menu, int position) {
  WsMenuRecord* m = WsFindMenu(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0;
  return m->items[position].command;
}

bool WsDestroyMenu(WsMenu menu) {
  WsMenuRecord* m = WsFindMenu(menu);
  if (!m) return false;
  // The popup handles are copied out first, because the entries naming them die with the bar's
  // record.
  std::vector<WsMenu> popups;
  for (auto& item : m->items)
    if (item.popup) popups.push_back(item.popup);
  for (auto& w : gWs.windows)
    if (w->menu == menu) w->menu = 0;
  WsWindowRecord* owner = WsFind(gWs.menu.owner);
  // Relies on the loop above: an owner whose bar was this menu now has 0 there, so its tracking
  // must go too.
  if (owner && owner->menu == 0) WsCloseMenu();
  ForgetMenu(menu);
  for (WsMenu p : popups) ForgetMenu(p);
  WsMarkDirty();
  return true;
}

// Gives the upper-case character code, or 0 when the title has no free letter. A position outside
// the bar also comes back as -1 from MenuTitleLetterAt, so the label is never indexed with it.
int WsMenuAccelerator(const WsMenuRecord& bar, int position) {
  std::vector<std::string> titles;
  for (const WsMenuItem& item : bar.items) titles.push_back(item.label);
  const int at = MenuTitleLetterAt(titles, position);
  return at < 0
             ? 0
             : std::toupper(static_cast<unsigned char>(bar.items[static_cast<size_t>(position)].label[at]));
}

void WsOpenPopup(WsWindow owner, int position) {
  WsWindowRecord* w = WsFind(owner);
  WsMenuRecord* bar = w ? WsFindMenu(w->menu) : nullptr;
  if (!bar || position < 0 || position >= static_cast<int>(bar->items.size())) return;
  // Handles are copied here because the owner may change or destroy the window and its menus while
  // it handles the message.
  WsMenu popup = bar->items[position].popup;
  WsMenu barHandle = bar->handle;
  // The owner sets the states first; until it returns nothing of the popup is shown.
  gWs.menu = WsMenuTracking{owner, -1, -1};
  WsMarkDirty();
  WsSendMessage(owner, kWsMenuOpening, popup, position);
  // Everything is looked up afresh: the popup opens only if the window still exists, still has the
  // same bar, and the popup itself survived.
  w = WsFind(owner);
  if (!w || w->menu != barHandle || !WsFindMenu(popup)) {
    WsCloseMenu();
    return;
  }
  WsMenuRecord* sub = WsFindMenu(popup);
  // The first entry that is not a separator is selected, even a grayed one; with a separator, a
  // grayed entry and an enabled one, that is 1. It stays -1 if there is none.
  int selected = -1;
  for (int e = 0; e < static_cast<int>(sub->items.size()); ++e)
    if (!(sub->items[e].state & kWsMenuSeparator)) {
      selected = e;
      break;
    }
  gWs.menu = WsMenuTracking{owner, position, selected};
  WsMarkDirty();
}

void WsCloseMenu() {
  // Owner, popup and selection are reset together, so anything needed from them must be read
  // before this call.
  gWs.menu = WsMenuTracking{};
  WsMarkDirty();
}

bool WsChooseOpenEntry(int position) {
  WsWindowRecord* w = WsFind(gWs.menu.owner);
  WsMenuRecord* bar = w ? WsFindMenu(w->menu) : nullptr;
  if (!bar || gWs.menu.popup < 0 || gWs.menu.popup >= static_cast<int>(bar->items.size())) return false;
  WsMenuRecord* sub = WsFindMenu(bar->items[gWs.menu.popup].popup);
  if (!sub || position < 0 || position >= static_cast<int>(sub->items.size())) return false;
  const WsMenuItem& item = sub->items[position];
  if (item.state & (kWsMenuSeparator | kWsMenuGrayed | kWsMenuPopupEntry)) return false;
  // Saved first, since WsCloseMenu clears the owner that the command is posted to.
  WsWindow owner = gWs.menu.owner;
  uint32_t command = item.command;
  WsCloseMenu();
  return WsPostMessage(owner, kWsCommand, command, 0);
}

// Searches popups in bar order and gives the first match, grayed entries included. When nothing
// matches, popup and entry are left untouched.
bool WsFindCommand(WsWindow owner, uint32_t command, int* popup, int* entry) {
  WsWindowRecord* w = WsFind(owner);
  WsMenuRecord* bar = w ? WsFindMenu(w->menu) : nullptr;
  if (!bar) return false;
  for (int p = 0; p < static_cast<int>(bar->items.size()); ++p) {
    WsMenuRecord* sub = WsFindMenu(bar->items[p].popup);
    if (!sub) continue;
    for (int e = 0; e < static_cast<int>(sub->items.size()); ++e)
      if (!(sub->items[e].state & kWsMenuSeparator) && sub->items[e].command == command) {
        *popup = p;
        *entry = e;
        return true;
      }
  }
  return false;
}

}  // namespace ws_own
