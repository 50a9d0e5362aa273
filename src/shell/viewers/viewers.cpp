// The three viewer window procedures. Each viewer keeps its position, page and line count in static
// state of its class, so a reopened viewer starts where the previous one of its class stopped (the
// first size change clamps it). The log viewer's line count is the memory log's line count taken at
// each size change; the help viewers have 37 lines.
//
// pos, the first line shown, always lies in [0, max(0, n - page + 1)]: the bottom position leaves
// one blank line under the last one, so the scroll bar's range is 0..n with a page of `page`.
#include "shell/viewers/viewers.h"

#include <algorithm>
#include <cstring>

#include "log/log.h"

uint32_t LastViewer = 0;
uint32_t ViewerOpenFlags = 0;
uint32_t HelpLineCount[2] = {HelpTextLines, HelpTextLines};

namespace {

struct ViewerState {
  int32_t lines = 0;  // n, as taken at the last size change
  int32_t page = 0;   // whole lines that fit
  int32_t pos = 0;    // first line shown
  int32_t width = 0, height = 0;
};

ViewerState g_viewers[3];  // log, algorithm help, program help

int32_t MaxPos(const ViewerState& v) {
  return std::max(0, v.lines - v.page + 1);
}

int32_t Clamp(const ViewerState& v, int64_t pos) {
  return static_cast<int32_t>(std::clamp<int64_t>(pos, 0, MaxPos(v)));
}

int32_t LineCountOf(uint32_t viewer) {
  if (viewer == ViewerLog) return static_cast<int32_t>(MemoryLogLineCount());
  return static_cast<int32_t>(HelpLineCount[viewer == ViewerAlgorithmHelp ? 0 : 1]);
}

// Line i of a viewer as it is drawn: a log slot (82 characters, NUL, CR and LF as blanks) or a help
// line of the current language (57 characters).
int LineText(uint32_t viewer, int32_t i, char* out) {
  if (viewer == ViewerLog) {
    const uint8_t* area = MemoryLogArea();
    if (!area) return 0;
    const uint8_t* slot = area + static_cast<size_t>(i) * LogLineBytes;
    for (int j = 0; j < LogLineBytes; ++j) {
      const uint8_t c = slot[j];
      out[j] = (c == 0 || c == '\r' || c == '\n') ? ' ' : static_cast<char>(c);
    }
    return LogLineBytes;
  }
  const char* text = HelpText(viewer == ViewerAlgorithmHelp ? 0 : 1, CurrentLanguage);
  std::memcpy(out, text + static_cast<size_t>(i) * HelpTextColumns, HelpTextColumns);
  return HelpTextColumns;
}

void OnSize(WsWindow window, ViewerState& v, uint32_t viewer, int64_t second) {
  v.width = WsSizeWidth(second);
  v.height = WsSizeHeight(second);
  v.page = (v.height - 10) / 16;  // rounds towards zero: below 26 pixels no line fits
  if (v.page < 0) v.page = 0;
  v.lines = LineCountOf(viewer);
  v.pos = Clamp(v, v.pos);
  WsScrollInfo info{0, v.lines, static_cast<uint32_t>(v.page), v.pos, v.pos};
  WsSetScrollInfo(window, &info, kWsScrollAll, true);
}

void OnPaint(WsWindow window, const ViewerState& v, uint32_t viewer) {
  WsPaint paint{};
  const WsDc dc = WsBeginPaint(window, &paint);
  // The log viewer draws up to the current line count; its scroll range keeps the count of the last
  // size change.
  const int32_t n = viewer == ViewerLog ? LineCountOf(viewer) : v.lines;
  const int32_t first = std::max(0, std::min(v.pos, n));
  const int32_t last = std::min(v.pos + v.page, n);
  WsSelectObject(dc, WsStockObject(kWsFixedFont));
  char text[LogLineBytes];
  for (int32_t i = first; i < last; ++i) {
    const int length = LineText(viewer, i, text);
    if (length > 0) WsTextOut(dc, 0, 16 * (i - first) + 5, text, length);
  }
  WsEndPaint(window, &paint);
}

void Navigate(WsWindow window, ViewerState& v, uint32_t code, int32_t thumb) {
  int64_t pos = v.pos;
  switch (code) {
    case kWsScrollLineUp:
      pos = v.pos - 1;
      break;
    case kWsScrollLineDown:
      pos = v.pos + 1;
      break;
    case kWsScrollPageUp:
      pos = static_cast<int64_t>(v.pos) - v.page;
      break;
    case kWsScrollPageDown:
      pos = static_cast<int64_t>(v.pos) + v.page;
      break;
    case kWsScrollThumbPosition: {
      WsScrollInfo info{};
      if (WsGetScrollInfo(window, &info)) pos = info.position;
      break;
    }
    case kWsScrollThumbTrack:
      pos = thumb;
      break;
    case kWsScrollTop:
      pos = 0;
      break;
    case kWsScrollBottom:
      pos = static_cast<int64_t>(v.lines) - v.page + 1;
      break;
    default:
      break;
  }
  v.pos = Clamp(v, pos);
  WsInvalidateRect(window, nullptr, true);
  WsScrollInfo info{0, v.lines, static_cast<uint32_t>(v.page), v.pos, v.pos};
  WsSetScrollInfo(window, &info, kWsScrollPosition, true);
  WsUpdateWindow(window);
}

int64_t ViewerProc(uint32_t viewer, WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  const uint32_t mark = viewer == ViewerLog ? LogViewerOpen : HelpViewerOpen;
  LastViewer = viewer;
  ViewerOpenFlags |= mark;
  ViewerState& v = g_viewers[viewer - 1];
  switch (message) {
    case kWsSize:
      OnSize(window, v, viewer, second);
      return 0;
    case kWsPaint:
      OnPaint(window, v, viewer);
      return 0;
    case kWsClose:
      WsDestroyWindow(window);
      ViewerOpenFlags &= ~mark;
      return 0;
    case kWsKeyDown:
      Navigate(window, v, ScrollCodeOfKey(first), 0);
      return 0;
    case kWsVScroll:
      Navigate(window, v, WsScrollCode(first), WsScrollThumb(first));
      return 0;
    default:
      return WsDefaultProc(window, message, first, second);
  }
}

}  // namespace

uint32_t ScrollCodeOfKey(uint64_t key) {
  switch (key) {
    case kWsKeyArrowUp:
      return kWsScrollLineUp;
    case kWsKeyArrowDown:
      return kWsScrollLineDown;
    case kWsKeyPageUp:
      return kWsScrollPageUp;
    case kWsKeyPageDown:
      return kWsScrollPageDown;
    case kWsKeyHome:
      return kWsScrollTop;
    case kWsKeyEnd:
      return kWsScrollBottom;
    default:
      return NoScrollCode;  // the left and right arrows and every other key
  }
}

int64_t LogViewerProc(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  return ViewerProc(ViewerLog, window, message, first, second);
}
int64_t AlgorithmHelpProc(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  return ViewerProc(ViewerAlgorithmHelp, window, message, first, second);
}
int64_t ProgramHelpProc(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  return ViewerProc(ViewerProgramHelp, window, message, first, second);
}

void ResetViewersForTesting() {
  LastViewer = 0;
  ViewerOpenFlags = 0;
  HelpLineCount[0] = HelpLineCount[1] = HelpTextLines;
  for (ViewerState& v : g_viewers) v = ViewerState{};
}
