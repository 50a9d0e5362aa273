// Painting on a window's text canvas and its vertical scroll bar.
//
// The canvas holds one Windows-1252 character per 8 x 16 pixel cell; text drawn at pixel (x, y)
// lands in cell (x / 8, y / 16) (rounded down, also left of and above the origin) and is cut at the
// client area's edges. A drawing context is the window's own handle, so a context of a window that
// has gone simply fails. There is one font and one colour: the stock objects can be selected and
// change nothing.
//
// Scroll positions stay within [minimum, maximum - page + 1] (within [minimum, maximum] for page 0),
// the page within the range's span. The thumb fills a share page / span of the track between the two
// arrows, at least one cell.
#include <algorithm>

#include "platform/ws_internal.h"

namespace ws_own {

namespace {

constexpr uint32_t kStockTag = 0x80000000u;

int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

WsDc WsBeginPaint(WsWindow window, WsPaint* paint) {
  WsWindowRecord* w = WsFind(window);
  if (!w) return 0;
  WsRect all{0, 0, w->clientCols * 8, w->clientRows * 16};
  WsRect area = w->invalid ? w->invalidArea : all;
  bool erase = w->erasePending;
  if (erase) WsEraseArea(*w, area);
  w->invalid = false;
  w->erasePending = false;
  w->invalidArea = {0, 0, 0, 0};
  if (paint) *paint = {window, area, erase};
  return window;
}

bool WsEndPaint(WsWindow window, const WsPaint*) {
  return WsFind(window) != nullptr;
}

WsDc WsGetDc(WsWindow window) {
  return WsFind(window) ? window : 0;
}

bool WsReleaseDc(WsWindow window, WsDc dc) {
  return dc == window && WsFind(window) != nullptr;
}

uint32_t WsStockObject(uint32_t which) {
  return (which == kWsFixedFont || which == kWsWhiteBrush) ? (kStockTag | which) : 0;
}

uint32_t WsSelectObject(WsDc dc, uint32_t object) {
  if (!WsFind(dc) || !(object & kStockTag)) return 0;
  // One font and one brush: the previous object of the same kind is the same stock object.
  return object;
}

bool WsTextOut(WsDc dc, int32_t x, int32_t y, const char* text, int length) {
  WsWindowRecord* w = WsFind(dc);
  if (!w) return false;
  if (!text || length <= 0) return true;
  int row = FloorDiv(y, 16), col = FloorDiv(x, 8);
  if (row < 0 || row >= w->clientRows) return true;
  int first = std::max(0, -col), last = std::min(length, w->clientCols - col);
  char* line = w->canvas.data() + static_cast<size_t>(row) * w->clientCols;
  for (int i = first; i < last; ++i) line[col + i] = text[i];
  if (last > first) WsMarkDirty();
  return true;
}

std::string WsClientRow(WsWindow window, int row) {
  WsWindowRecord* w = WsFind(window);
  if (!w || row < 0 || row >= w->clientRows) return {};
  return std::string(w->canvas.data() + static_cast<size_t>(row) * w->clientCols, w->clientCols);
}

int32_t WsClampScrollPosition(const WsScrollInfo& info, int32_t position) {
  int32_t top = info.maximum - (info.page > 0 ? static_cast<int32_t>(info.page) - 1 : 0);
  top = std::max(top, info.minimum);
  return std::clamp(position, info.minimum, top);
}

int32_t WsSetScrollInfo(WsWindow window, const WsScrollInfo* info, uint32_t mask, bool) {
  WsWindowRecord* w = WsFind(window);
  if (!w || !info) return -1;
  WsScrollInfo& s = w->scroll;
  if (mask & kWsScrollRange) {
    s.minimum = info->minimum;
    s.maximum = std::max(info->minimum, info->maximum);
  }
  if (mask & kWsScrollPage) s.page = info->page;
  int64_t span = static_cast<int64_t>(s.maximum) - s.minimum + 1;
  if (s.page > span) s.page = static_cast<uint32_t>(span);
  if (mask & kWsScrollPosition) s.position = info->position;
  s.position = WsClampScrollPosition(s, s.position);
  if (!w->tracking) s.track = s.position;
  WsMarkDirty();
  return s.position;
}

bool WsGetScrollInfo(WsWindow window, WsScrollInfo* info) {
  WsWindowRecord* w = WsFind(window);
  if (!w || !info) return false;
  *info = w->scroll;
  return true;
}

void WsThumbCells(const WsScrollInfo& info, int rows, int* thumbTop, int* thumbRows) {
  int track = rows - 2;
  *thumbTop = 0;
  *thumbRows = 0;
  if (track <= 0) return;
  int64_t span = static_cast<int64_t>(info.maximum) - info.minimum + 1;
  int size =
      info.page == 0 || span <= 0 ? 1 : static_cast<int>(track * static_cast<int64_t>(info.page) / span);
  size = std::clamp(size, 1, track);
  int64_t range = WsClampScrollPosition(info, info.maximum) - info.minimum;
  int32_t position = info.track;
  int top = 0;
  if (range > 0 && track > size)
    top = static_cast<int>(((position - info.minimum) * static_cast<int64_t>(track - size) + range / 2) /
                           range);
  *thumbTop = std::clamp(top, 0, track - size);
  *thumbRows = size;
}

int32_t WsThumbPositionAt(const WsScrollInfo& info, int rows, int thumbTop) {
  int top, size;
  WsThumbCells(info, rows, &top, &size);
  int track = rows - 2;
  int64_t range = WsClampScrollPosition(info, info.maximum) - info.minimum;
  if (track <= size || range <= 0) return info.minimum;
  thumbTop = std::clamp(thumbTop, 0, track - size);
  int64_t position = info.minimum + (thumbTop * range + (track - size) / 2) / (track - size);
  return WsClampScrollPosition(info, static_cast<int32_t>(position));
}

}  // namespace ws_own
