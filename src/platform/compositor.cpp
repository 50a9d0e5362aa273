// The compositor: draws the desktop into a grid of cells, which the terminal shows and the
// headless "screen" word prints as text.
//
// Windows are drawn bottom to top, dialogs last, then the open popup, all in the rows above the
// screen's last row; that row is the status line, its text reversed across the whole width and cut
// at the right edge. A maximized window has a title row, its menu bar and the client area, without
// side frames; other windows have a frame (double lines while focused, single otherwise) with the
// title and "[x]" in the top line. The focused window's title is shown reversed. A vertical scroll
// bar is the column right of the client area: "▲", the track "░" with the thumb "█", "▼". A popup
// lists its entries in a single-line box, a check column before each label; the selected entry is
// reversed, a grayed one dimmed (in the text form its side borders are "┊").
#include <algorithm>
#include <cctype>

#include "platform/ws_internal.h"

namespace ws_own {

namespace {

struct Grid {
  std::vector<WsCell>& cells;
  int cols, rows;
  void Put(int c, int r, char32_t ch, uint8_t attr = 0) {
    if (c < 0 || r < 0 || c >= cols || r >= rows) return;
    cells[static_cast<size_t>(r) * cols + c] = {ch, attr, 0};
  }
  void Text(int c, int r, const std::string& s, int maxCols, uint8_t attr = 0) {
    for (int i = 0; i < static_cast<int>(s.size()) && i < maxCols; ++i) {
      unsigned char b = static_cast<unsigned char>(s[i]);
      Put(c + i, r, b < 0x20 || b == 0x7F ? U' ' : WsCharToUnicode(b), attr);
    }
  }
  void Fill(int c, int r, int n, char32_t ch, uint8_t attr = 0) {
    for (int i = 0; i < n; ++i) Put(c + i, r, ch, attr);
  }
  void MarkTextBorder(int c, int r) {
    if (c >= 0 && r >= 0 && c < cols && r < rows) cells[static_cast<size_t>(r) * cols + c].textBorder = 1;
  }
};

struct Box {
  char32_t tl, tr, bl, br, h, v;
};
constexpr Box kSingle{U'┌', U'┐', U'└', U'┘', U'─', U'│'};
constexpr Box kDouble{U'╔', U'╗', U'╚', U'╝', U'═', U'║'};

void DrawFrame(Grid& g, const WsLayout& l, const Box& b) {
  int right = l.col + l.cols - 1, bottom = l.row + l.rows - 1;
  g.Put(l.col, l.row, b.tl);
  g.Put(right, l.row, b.tr);
  g.Put(l.col, bottom, b.bl);
  g.Put(right, bottom, b.br);
  g.Fill(l.col + 1, l.row, l.cols - 2, b.h);
  g.Fill(l.col + 1, bottom, l.cols - 2, b.h);
  for (int r = l.row + 1; r < bottom; ++r) {
    g.Put(l.col, r, b.v);
    g.Put(right, r, b.v);
  }
}

void DrawScrollBar(Grid& g, const WsWindowRecord& w, const WsLayout& l) {
  int rows = l.shownRows;
  if (l.scrollCol < 0 || rows <= 0) return;
  int top = l.clientRow;
  if (rows == 1) {
    g.Put(l.scrollCol, top, U'↕');
    return;
  }
  g.Put(l.scrollCol, top, U'▲');
  g.Put(l.scrollCol, top + rows - 1, U'▼');
  int thumbTop, thumbRows;
  WsThumbCells(w.scroll, rows, &thumbTop, &thumbRows);
  for (int i = 0; i < rows - 2; ++i)
    g.Put(l.scrollCol, top + 1 + i, i >= thumbTop && i < thumbTop + thumbRows ? U'█' : U'░');
}

void DrawMenuBar(Grid& g, const WsWindowRecord& w, const WsLayout& l) {
  WsMenuRecord* bar = WsFindMenu(w.menu);
  if (!bar || l.menuRow < 0) return;
  int right = l.col + l.cols - (l.frame ? 1 : 0);
  int c = l.clientCol + 1;
  for (int p = 0; p < static_cast<int>(bar->items.size()); ++p) {
    const std::string& title = bar->items[p].label;
    bool open = gWs.menu.owner == w.handle && gWs.menu.popup == p;
    g.Text(c, l.menuRow, title, right - c, open ? kWsAttrReverse : 0);
    int accelerator = WsMenuAccelerator(*bar, p);
    for (int i = 0; i < static_cast<int>(title.size()) && c + i < right; ++i)
      if (std::toupper(static_cast<unsigned char>(title[i])) == accelerator) {
        g.Put(c + i, l.menuRow, static_cast<unsigned char>(title[i]),
              kWsAttrUnderline | (open ? kWsAttrReverse : 0));
        break;
      }
    c += static_cast<int>(title.size());
  }
}

void DrawTitle(Grid& g, const WsWindowRecord& w, const WsLayout& l, bool focused) {
  if (l.titleRow < 0) return;
  int closeRoom = l.closeCol >= 0 ? 4 : 0;
  if (l.frame) {
    int room = l.cols - 4 - closeRoom;
    if (room > 2) {
      std::string t = " " + w.title + " ";
      g.Text(l.col + 2, l.row, t, room, focused ? kWsAttrReverse : 0);
    }
    if (l.closeCol >= 0) {
      g.Put(l.closeCol - 1, l.row, U'[');
      g.Put(l.closeCol, l.row, U'x');
      g.Put(l.closeCol + 1, l.row, U']');
    }
    return;
  }
  uint8_t attr = focused ? kWsAttrReverse : 0;
  int right = std::min(l.col + l.cols, WsScreenCols());
  g.Fill(l.col, l.titleRow, right - l.col, U' ', attr);
  g.Text(l.col + 1, l.titleRow, w.title, right - l.col - 1 - closeRoom, attr);
  if (l.closeCol >= 0) {
    g.Put(l.closeCol - 1, l.titleRow, U'[', attr);
    g.Put(l.closeCol, l.titleRow, U'x', attr);
    g.Put(l.closeCol + 1, l.titleRow, U']', attr);
  }
}

void DrawClient(Grid& g, const WsWindowRecord& w, const WsLayout& l) {
  for (int r = 0; r < l.shownRows; ++r) {
    const char* line = w.canvas.data() + static_cast<size_t>(r + l.viewTop) * w.clientCols;
    g.Text(l.clientCol, l.clientRow + r, std::string(line, w.clientCols), w.clientCols);
  }
}

void DrawDialog(Grid& g, const WsWindowRecord& w, const WsLayout& l) {
  const WsDialogResource& d = *w.dialog;
  for (int i = 0; i < d.textCount; ++i) {
    const WsDialogText& t = d.texts[i];
    std::string s = t.text ? t.text : "";
    // A text longer than its box runs on to the dialog's edge rather than lose its last letters.
    int width = std::max(1, (t.width + 3) / 4);
    int c = l.clientCol + t.x / 4, r = l.clientRow + t.y / 8;
    int len = static_cast<int>(s.size());
    if (t.centred && len < width) c += (width - len) / 2;
    g.Text(c, r, s, std::max(0, l.clientCol + l.clientCols - c));
  }
  for (int i = 0; i < d.buttonCount; ++i) {
    int c, r, cols;
    WsDialogButtonCells(w, i, &c, &r, &cols);
    std::string label = d.buttons[i].label ? d.buttons[i].label : "";
    uint8_t attr = i == w.focusedButton ? kWsAttrReverse : 0;
    g.Put(c, r, U'[', attr);
    g.Fill(c + 1, r, cols - 2, U' ', attr);
    g.Put(c + cols - 1, r, U']', attr);
    int inner = cols - 2, len = static_cast<int>(label.size());
    g.Text(c + 1 + std::max(0, (inner - len) / 2), r, label, inner, attr);
  }
}

void DrawWindow(Grid& g, const WsWindowRecord& w) {
  WsLayout l = WsComputeLayout(w);
  bool focused = gWs.focus == w.handle;
  // Clear the window's area first: it hides what lies below.
  int rows = l.frame ? l.rows : std::min(l.rows, WsDesktopRows() - l.row);
  for (int r = 0; r < rows; ++r) g.Fill(l.col, l.row + r, l.cols, U' ');
  if (l.frame) DrawFrame(g, l, focused ? kDouble : kSingle);
  DrawTitle(g, w, l, focused);
  DrawMenuBar(g, w, l);
  if (w.dialog)
    DrawDialog(g, w, l);
  else
    DrawClient(g, w, l);
  DrawScrollBar(g, w, l);
}

void DrawPopup(Grid& g) {
  int col, row, cols, rows;
  WsMenuRecord* popup = nullptr;
  if (!WsPopupBox(&col, &row, &cols, &rows, &popup)) return;
  WsLayout box{};
  box.col = col, box.row = row, box.cols = cols, box.rows = rows;
  DrawFrame(g, box, kSingle);
  for (int e = 0; e < static_cast<int>(popup->items.size()); ++e) {
    const WsMenuItem& item = popup->items[e];
    int r = row + 1 + e;
    if (item.state & kWsMenuSeparator) {
      g.Put(col, r, U'├');
      g.Fill(col + 1, r, cols - 2, U'─');
      g.Put(col + cols - 1, r, U'┤');
      continue;
    }
    uint8_t attr =
        (e == gWs.menu.selected ? kWsAttrReverse : 0) | (item.state & kWsMenuGrayed ? kWsAttrDim : 0);
    g.Fill(col + 1, r, cols - 2, U' ', attr);
    if (item.state & kWsMenuChecked) g.Put(col + 1, r, U'✓', attr);
    g.Text(col + 2, r, item.label, cols - 3, attr);
    if (item.state & kWsMenuGrayed) {
      g.MarkTextBorder(col, r);
      g.MarkTextBorder(col + cols - 1, r);
    }
  }
}

}  // namespace

int WsBarTitleColumn(const WsWindowRecord& w, int position, int* width) {
  WsLayout l = WsComputeLayout(w);
  WsMenuRecord* bar = WsFindMenu(w.menu);
  if (!bar || l.menuRow < 0 || position < 0 || position >= static_cast<int>(bar->items.size())) return -1;
  int c = l.clientCol + 1;
  for (int p = 0; p < position; ++p) c += static_cast<int>(bar->items[p].label.size());
  *width = static_cast<int>(bar->items[position].label.size());
  return c;
}

bool WsPopupBox(int* col, int* row, int* cols, int* rows, WsMenuRecord** popup) {
  WsWindowRecord* w = WsFind(gWs.menu.owner);
  WsMenuRecord* bar = w ? WsFindMenu(w->menu) : nullptr;
  if (!bar || gWs.menu.popup < 0 || gWs.menu.popup >= static_cast<int>(bar->items.size())) return false;
  WsMenuRecord* sub = WsFindMenu(bar->items[gWs.menu.popup].popup);
  if (!sub) return false;
  WsLayout l = WsComputeLayout(*w);
  int width;
  int c = WsBarTitleColumn(*w, gWs.menu.popup, &width);
  size_t longest = 0;
  for (auto& item : sub->items) longest = std::max(longest, item.label.size());
  *cols = static_cast<int>(longest) + 4;
  *rows = static_cast<int>(sub->items.size()) + 2;
  *col = std::max(0, std::min(c, WsScreenCols() - *cols));
  *row = std::max(0, std::min(l.menuRow + 1, WsDesktopRows() - *rows));
  *popup = sub;
  return true;
}

void WsComposeStatusRow(WsCell* cells, int cols) {
  for (int c = 0; c < cols; ++c) {
    unsigned char b = c < static_cast<int>(gWs.statusText.size()) ? gWs.statusText[c] : ' ';
    cells[c] = {b < 0x20 || b == 0x7F ? U' ' : WsCharToUnicode(b), kWsAttrReverse, 0};
  }
}

void WsCompose(std::vector<WsCell>& cells, int cols, int rows) {
  cells.assign(static_cast<size_t>(cols) * rows, WsCell{U' ', 0, 0});
  // Windows and popups are cut at the desktop's lower edge; the status line lies below it.
  int desktopRows = rows >= 2 ? rows - 1 : rows;
  Grid g{cells, cols, desktopRows};
  for (int pass = 0; pass < 2; ++pass)
    for (WsWindow h : gWs.zOrder) {
      WsWindowRecord* w = WsFind(h);
      if (w && w->visible && !w->destroying && (w->dialog != nullptr) == (pass == 1)) DrawWindow(g, *w);
    }
  DrawPopup(g);
  if (desktopRows < rows) WsComposeStatusRow(&cells[static_cast<size_t>(desktopRows) * cols], cols);
}

std::string WsComposeScreen() {
  int cols = WsScreenCols(), rows = WsScreenRows();
  std::vector<WsCell> cells;
  WsCompose(cells, cols, rows);
  std::string out;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    size_t keep = 0;
    for (int c = 0; c < cols; ++c) {
      const WsCell& cell = cells[static_cast<size_t>(r) * cols + c];
      line += WsUtf8Of(cell.textBorder ? U'┊' : cell.ch);
      if (cell.ch != U' ') keep = line.size();
    }
    line.resize(keep);
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace ws_own
