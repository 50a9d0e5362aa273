// Scroll bars: range, page and position kept in bounds; clicks on the arrows and the track, and a
// thumb drag, reach the window as vertical-scroll codes; dragging the lower frame resizes the window.
#include "platform_fixture.h"

namespace platformtest {
namespace {

using ScrollBars = PlatformTest;

TEST_F(ScrollBars, PositionStaysWithinTheRangeLessThePage) {
  Start("");
  WsWindow v = WsCreateWindow(0, "TestViewer", "V", kWsVisible | kWsVScrollBar, 0, 0, 200, 200, 0, 0);
  struct Case {
    int32_t minimum, maximum;
    uint32_t page;
    int32_t position, expected;
  } cases[] = {
      {0, 100, 10, 50, 50},  {0, 100, 10, 95, 91}, {0, 100, 10, -3, 0},
      {0, 100, 0, 100, 100}, {0, 3, 34, 2, 0},  // fewer lines than the page: the position stays 0
      {0, 37, 20, 37, 18},
  };
  for (const Case& c : cases) {
    WsScrollInfo in{c.minimum, c.maximum, c.page, c.position, 0};
    EXPECT_EQ(WsSetScrollInfo(v, &in, kWsScrollAll, true), c.expected)
        << c.maximum << " " << c.page << " " << c.position;
    WsScrollInfo out;
    ASSERT_TRUE(WsGetScrollInfo(v, &out));
    EXPECT_EQ(out.position, c.expected);
    EXPECT_EQ(out.track, c.expected);
  }
  // Setting only the position keeps range and page.
  WsScrollInfo pos{0, 0, 0, 5, 0};
  EXPECT_EQ(WsSetScrollInfo(v, &pos, kWsScrollPosition, true), 5);
  WsScrollInfo out;
  WsGetScrollInfo(v, &out);
  EXPECT_EQ(out.maximum, 37);
  EXPECT_EQ(out.page, 20u);
}

struct ScrollSeen {
  uint32_t code;
  int32_t thumb;
};

std::vector<ScrollSeen> TakeScrolls(WsWindow v) {
  std::vector<ScrollSeen> out;
  WsMessage m;
  while (WsPeekMessage(nullptr) && WsGetMessage(&m)) {
    if (m.window == v && m.message == kWsVScroll)
      out.push_back({WsScrollCode(m.first), WsScrollThumb(m.first)});
    WsDispatchMessage(&m);
  }
  return out;
}

TEST_F(ScrollBars, ClicksOnArrowsAndTrackAndAThumbDragSendTheirCodes) {
  Start("");
  CreateMain();
  // A framed viewer 20 cells tall: its bar has 18 rows, arrows included.
  WsWindow v =
      WsCreateWindow(0, "TestViewer", "V", kWsPopup | kWsVisible | kWsCaption | kWsThickFrame | kWsVScrollBar,
                     80, 32, 400, 320, 0, 0);
  WsScrollInfo info{0, 100, 16, 40, 0};
  WsSetScrollInfo(v, &info, kWsScrollAll, true);
  TakeScrolls(v);
  WsLayout l = WsComputeLayout(*WsFind(v));
  ASSERT_EQ(l.shownRows, 18);
  int top, size;
  WsThumbCells(WsFind(v)->scroll, l.shownRows, &top, &size);
  int thumbRow = l.clientRow + 1 + top;
  struct Case {
    int row;
    uint32_t code;
  } clicks[] = {{l.clientRow, kWsScrollLineUp},
                {l.clientRow + l.shownRows - 1, kWsScrollLineDown},
                {thumbRow - 1, kWsScrollPageUp},
                {thumbRow + size, kWsScrollPageDown}};
  for (const Case& c : clicks) {
    WsInputMouse(WsMouse::kPress, l.scrollCol, c.row);
    WsInputMouse(WsMouse::kRelease, l.scrollCol, c.row);
    auto seen = TakeScrolls(v);
    ASSERT_EQ(seen.size(), 1u) << c.row;
    EXPECT_EQ(seen[0].code, c.code);
  }

  // The wheel over the viewer scrolls it by lines; over the main window (no scroll bar) nothing.
  WsInputMouse(WsMouse::kWheelDown, l.clientCol + 2, l.clientRow + 3);
  WsInputMouse(WsMouse::kWheelUp, l.clientCol + 2, l.clientRow + 3);
  WsInputMouse(WsMouse::kWheelDown, 2, 40);
  auto wheel = TakeScrolls(v);
  ASSERT_EQ(wheel.size(), 2u);
  EXPECT_EQ(wheel[0].code, kWsScrollLineDown);
  EXPECT_EQ(wheel[1].code, kWsScrollLineUp);

  // Drag the thumb to the top of the track and let go: tracks while moving, the position at the end.
  WsInputMouse(WsMouse::kPress, l.scrollCol, thumbRow);
  EXPECT_TRUE(TakeScrolls(v).empty()) << "taking the thumb sends nothing yet";
  WsInputMouse(WsMouse::kMove, l.scrollCol, thumbRow - 1);
  WsInputMouse(WsMouse::kMove, l.scrollCol, l.clientRow + 1);
  WsInputMouse(WsMouse::kRelease, l.scrollCol, l.clientRow + 1);
  auto seen = TakeScrolls(v);
  ASSERT_GE(seen.size(), 3u);
  for (size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i].code, kWsScrollThumbTrack);
  EXPECT_LT(seen[0].thumb, 40);
  EXPECT_EQ(seen[seen.size() - 2].thumb, 0);
  EXPECT_EQ(seen.back().code, kWsScrollThumbPosition);
  EXPECT_EQ(seen.back().thumb, 0);
  WsScrollInfo after;
  WsGetScrollInfo(v, &after);
  EXPECT_EQ(after.position, 40) << "the window itself moves the position when it handles the codes";
}

TEST_F(ScrollBars, DraggingTheLowerFrameResizesTheWindowAndReportsTheNewSize) {
  Start("");
  CreateMain();
  WsWindow v =
      WsCreateWindow(0, "TestViewer", "V", kWsPopup | kWsVisible | kWsCaption | kWsThickFrame | kWsVScrollBar,
                     80, 32, 400, 320, 0, 0);
  WsLayout l = WsComputeLayout(*WsFind(v));
  gSeen.clear();
  WsInputMouse(WsMouse::kPress, l.col + 5, l.bottomFrameRow);
  WsInputMouse(WsMouse::kMove, l.col + 5, l.bottomFrameRow + 3);
  WsInputMouse(WsMouse::kRelease, l.col + 5, l.bottomFrameRow + 5);
  WsRect client;
  WsGetClientRect(v, &client);
  EXPECT_EQ(client.bottom, (l.clientRows + 5) * 16);
  int64_t lastSize = -1;
  for (auto& s : gSeen)
    if (s.window == v && s.message == kWsSize) lastSize = s.second;
  EXPECT_EQ(lastSize, WsPackSize(client.right, client.bottom));
  EXPECT_TRUE(WsFind(v)->invalid) << "a class that redraws on a height change is painted anew";
}

}  // namespace
}  // namespace platformtest
