// The message queue and windows: the order of creation, show and paint messages, paint only when
// nothing else waits, the non-removing look, the quit message and its exit code, a message sent from
// inside a dispatch, erasing, and handles of windows that are gone.
#include "platform_fixture.h"

namespace platformtest {
namespace {

using Queue = PlatformTest;

// The window is visible from its style bits, so create, size and show all reach TestMainProc
// inside WsCreateWindow, with no message loop run yet. The exact list also proves that no paint
// was sent on the way.
TEST_F(Queue, CreationDeliversCreateSizeAndShowBeforeItReturnsAndPaintsOnlyWhenIdle) {
  Start("");
  WsWindow main = WsCreateWindow(0, "TestMain", "T", kWsOverlappedWindow | kWsVisible, 0, 0, 400, 320, 0, 0);
  ASSERT_NE(main, 0u);
  EXPECT_EQ(MessagesOf(main), (std::vector<uint32_t>{kWsCreate, kWsSize, kWsShow}));
  WsRect client;
  ASSERT_TRUE(WsGetClientRect(main, &client));
  // Start cleared gSeen, so entry 1 is the size message from the creation. Its second parameter
  // must carry the same packed size that WsGetClientRect reports.
  EXPECT_EQ(gSeen[1].second, WsPackSize(client.right, client.bottom));
  // The client area holds whole character cells of 8 by 16 pixels, so neither side leaves a
  // remainder.
  EXPECT_EQ(client.right % 8, 0);
  EXPECT_EQ(client.bottom % 16, 0);
  EXPECT_EQ(WsMainWindow(), main);

  // A posted message comes before the paint message; the paint comes before any input is read.
  WsPostMessage(main, kWsUser, 1, 2);
  WsMessage m;
  ASSERT_TRUE(WsGetMessage(&m));
  EXPECT_EQ(m.message, kWsUser);
  EXPECT_EQ(m.first, 1u);
  ASSERT_TRUE(WsGetMessage(&m));
  EXPECT_EQ(m.message, kWsPaint);
  WsDispatchMessage(&m);
  EXPECT_EQ(WsClientRow(main, 0).substr(1, 9), "Test main");
  EXPECT_FALSE(WsPeekMessage(nullptr)) << "a painted window is valid again";

  // The script is empty: its end closes the main window, and the program ends with exit code 0.
  EXPECT_EQ(RunLoop(), 0);
  // MessagesOf matches the handles recorded in gSeen, so it still works after the window is
  // destroyed.
  auto seen = MessagesOf(main);
  EXPECT_EQ(seen.back(), kWsDestroy);
  EXPECT_EQ(seen[seen.size() - 2], kWsClose);
  EXPECT_FALSE(WsIsWindow(main));
}

TEST_F(Queue, UpdatePaintsAtOnceAndAHiddenWindowIsNotPainted) {
  Start("");
  WsWindow main = WsCreateWindow(0, "TestMain", "T", kWsOverlappedWindow, 0, 0, 400, 320, 0, 0);
  EXPECT_FALSE(WsPeekMessage(nullptr)) << "not shown yet, so nothing to paint";
  // An update on a hidden window must send nothing: the last message stays the size message from
  // the creation. After the show, the same call delivers the paint itself, without WsGetMessage.
  WsUpdateWindow(main);
  EXPECT_EQ(MessagesOf(main).back(), kWsSize);
  WsShowWindow(main, kWsShowDefault);
  WsUpdateWindow(main);
  EXPECT_EQ(MessagesOf(main).back(), kWsPaint);
  EXPECT_FALSE(WsPeekMessage(nullptr));
}

TEST_F(Queue, PeekLooksWithoutRemoving) {
  Start("");
  WsWindow main = CreateMain();
  WsMessage m;
  ASSERT_TRUE(WsGetMessage(&m));  // the first paint
  WsDispatchMessage(&m);
  // The dispatched paint made the window valid, so the queue is empty here. Without this, the
  // looks below could not be tied to the two posted messages alone.
  EXPECT_FALSE(WsPeekMessage(&m));
  WsPostMessage(main, kWsUser, 10, 0);
  WsPostMessage(main, kWsUser, 11, 0);
  // Three looks in a row must give the same message, 10. Only WsGetMessage takes it out, and then
  // 11 comes to the front.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(WsPeekMessage(&m));
    EXPECT_EQ(m.first, 10u);
  }
  ASSERT_TRUE(WsGetMessage(&m));
  EXPECT_EQ(m.first, 10u);
  ASSERT_TRUE(WsPeekMessage(&m));
  EXPECT_EQ(m.first, 11u);
  // Takes out 11, because a posted message would come before the paint that is looked for next.
  WsGetMessage(&m);
  WsInvalidateRect(main, nullptr, false);
  ASSERT_TRUE(WsPeekMessage(&m)) << "an invalid window has a paint message waiting";
  EXPECT_EQ(m.message, kWsPaint);
}

TEST_F(Queue, QuitComesAfterWhatWasPostedAndCarriesTheExitCode) {
  Start("");
  // The first paint of this window is never fetched, so it waits during the whole test. The looks
  // below therefore also show that the quit message is reported ahead of a paint.
  WsWindow main = CreateMain();
  WsPostMessage(main, kWsUser, 0, 0);
  WsPostQuitMessage(7);
  WsMessage m;
  ASSERT_TRUE(WsPeekMessage(&m));
  EXPECT_EQ(m.message, kWsUser);
  ASSERT_TRUE(WsGetMessage(&m));
  EXPECT_EQ(m.message, kWsUser);
  // A look finds the quit waiting (the cancellation poll stops a computation on it) and leaves it.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(WsPeekMessage(&m));
    EXPECT_EQ(m.message, kWsQuit);
    EXPECT_EQ(m.first, 7u);
  }
  EXPECT_TRUE(WsPeekMessage(nullptr));
  // WsGetMessage returns false for the quit message but still fills in m. RunLoop depends on that,
  // since it takes the exit code from m.first after its loop ends.
  EXPECT_FALSE(WsGetMessage(&m));
  EXPECT_EQ(m.message, kWsQuit);
  EXPECT_EQ(m.first, 7u);
}

// The window that SenderProc sends to. The test sets it once both windows exist and before it
// dispatches kWsUser.
int64_t gSenderTarget = 0;
// Records each message on entry. For kWsUser it sends kWsUser + 1 with the value 5 to the target,
// whose call returns 40 + 5 = 45. It then adds an entry numbered kWsUser + 2 to gSeen by hand;
// that message is never delivered, it only marks when the send came back and with what answer.
int64_t SenderProc(WsWindow w, uint32_t message, uint64_t first, int64_t second) {
  gSeen.push_back({w, message, first, second});
  if (message == kWsUser) {
    int64_t answer = WsSendMessage(static_cast<WsWindow>(gSenderTarget), kWsUser + 1, 5, 0);
    gSeen.push_back({w, kWsUser + 2, static_cast<uint64_t>(answer), 0});
  } else if (message == kWsUser + 1) {
    return 40 + static_cast<int64_t>(first);
  }
  return WsDefaultProc(w, message, first, second);
}

TEST_F(Queue, AMessageSentFromInsideADispatchIsHandledBeforeTheSendReturns) {
  Start("");
  ASSERT_TRUE(WsRegisterClass({"Sender", SenderProc, 0, nullptr, 0, 0, 0}));
  WsWindow a = WsCreateWindow(0, "Sender", "A", kWsOverlappedWindow, 0, 0, 200, 100, 0, 0);
  WsWindow b = WsCreateWindow(0, "Sender", "B", kWsOverlappedWindow, 0, 0, 200, 100, 0, 0);
  gSenderTarget = b;
  // Drops the creation messages of both windows, so that the entries can be checked by their index
  // from 0.
  gSeen.clear();
  WsPostMessage(a, kWsUser, 0, 0);
  WsMessage m;
  ASSERT_TRUE(WsGetMessage(&m));
  WsDispatchMessage(&m);
  // The order proves the nesting: a enters with kWsUser, b handles the sent message, and only then
  // does a note the answer. A send that merely queued its message would put b's entry last or
  // leave it out.
  ASSERT_EQ(gSeen.size(), 3u);
  EXPECT_EQ(gSeen[0].window, a);
  EXPECT_EQ(gSeen[1].window, b);
  EXPECT_EQ(gSeen[1].message, kWsUser + 1);
  EXPECT_EQ(gSeen[2].message, kWsUser + 2);
  EXPECT_EQ(gSeen[2].first, 45u) << "the sender gets the receiver's result";
}

TEST_F(Queue, ShowingErasesAtOnceSoTextDrawnBeforeTheFirstPaintSurvivesIt) {
  // The program draws its log tail right after showing the main window, before the first paint.
  Start("");
  WsWindow main = CreateMain();
  WsDc dc = WsGetDc(main);
  // Pixel (10, 128) is cell (1, 8), since 10 / 8 = 1 and 128 / 16 = 8. TestMainProc paints only in
  // row 0, so whatever happens to row 8 comes from erasing alone.
  WsTextOut(dc, 10, 128, "log line", 8);
  WsReleaseDc(main, dc);
  WsMessage m;
  ASSERT_TRUE(WsGetMessage(&m));
  ASSERT_EQ(m.message, kWsPaint);
  WsDispatchMessage(&m);
  EXPECT_EQ(WsClientRow(main, 8).substr(1, 8), "log line");

  // Invalidating without erasing keeps it; with erasing the next paint starts from blanks.
  WsInvalidateRect(main, nullptr, false);
  WsUpdateWindow(main);
  EXPECT_EQ(WsClientRow(main, 8).substr(1, 8), "log line");
  WsInvalidateRect(main, nullptr, true);
  WsUpdateWindow(main);
  // Compares with blanks of the row's own length, so the test does not depend on the width of the
  // maximized window.
  EXPECT_EQ(WsClientRow(main, 8), std::string(WsClientRow(main, 8).size(), ' '));
  EXPECT_EQ(WsClientRow(main, 0).substr(1, 9), "Test main");
}

// The cases share one window and nothing is erased between them, so their order matters: the last
// one expects row 3 to keep the "p" of the case before it. An x of -8 is cell -1, so "x" is lost
// and "yz" starts at column 0.
TEST_F(Queue, TextLandsInCellXOver8YOver16AndIsCutAtTheEdges) {
  Start("");
  WsWindow main = WsCreateWindow(0, "TestViewer", "T", kWsVisible, 0, 0, 80, 64, 0, 0);  // 10 x 4 cells
  WsDc dc = WsGetDc(main);
  struct Case {
    int x, y;
    const char* text;
    int row;
    const char* expected;
  } cases[] = {
      {15, 10, "ab", 0, " ab       "},   // pixel (15, 10) is cell (1, 0)
      {16, 31, "cd", 1, "  cd      "},   // (16, 31) is cell (2, 1)
      {-8, 32, "xyz", 2, "yz        "},  // left of the client area: cut
      {72, 48, "pqr", 3, "         p"},  // right edge: cut
      {0, 64, "gone", 3, "         p"},  // below the last row: nothing
  };
  for (const Case& c : cases) {
    // The call succeeds even when the text is cut or falls wholly outside the client area; only
    // the row's content tells what was drawn.
    EXPECT_TRUE(WsTextOut(dc, c.x, c.y, c.text, static_cast<int>(strlen(c.text))));
    EXPECT_EQ(WsClientRow(main, c.row), c.expected) << c.x << "," << c.y;
  }
}

TEST_F(Queue, HandlesOfGoneWindowsFailQuietlyAndAreNeverReused) {
  Start("");
  WsWindow main = CreateMain();
  WsWindow viewer = WsCreateWindow(0, "TestViewer", "V", kWsPopup | kWsChild | kWsVisible | kWsVScrollBar, 0,
                                   0, 300, 200, main, 0);
  // Left in the queue on purpose: destroying the parent must also discard the messages waiting for
  // its child.
  WsPostMessage(viewer, kWsUser, 0, 0);
  gSeen.clear();
  // The viewer was created with main as its parent, so this one call ends both windows.
  // TestMainProc answers its destroy message by posting the quit message, which is fetched further
  // down.
  ASSERT_TRUE(WsDestroyWindow(main));
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[0].window, main) << "the parent's destruction message comes first";
  EXPECT_EQ(gSeen[1].window, viewer);
  EXPECT_EQ(gSeen[1].message, kWsDestroy);
  gSeen.clear();

  // Each call with a dead handle must return its failure value: false, 0, -1 or an empty row. None
  // may reach a window procedure, which the check for an empty gSeen after the loop confirms.
  for (WsWindow gone : {main, viewer}) {
    WsRect r;
    WsScrollInfo info{0, 10, 2, 0, 0};
    WsPaint paint;
    EXPECT_FALSE(WsIsWindow(gone));
    EXPECT_EQ(WsGetDc(gone), 0u);
    EXPECT_FALSE(WsTextOut(gone, 0, 0, "x", 1));
    EXPECT_EQ(WsBeginPaint(gone, &paint), 0u);
    EXPECT_EQ(WsSendMessage(gone, kWsVScroll, kWsScrollPageDown, 0), 0);
    EXPECT_FALSE(WsPostMessage(gone, kWsUser, 0, 0));
    EXPECT_FALSE(WsInvalidateRect(gone, nullptr, true));
    EXPECT_FALSE(WsUpdateWindow(gone));
    EXPECT_EQ(WsSetScrollInfo(gone, &info, kWsScrollAll, true), -1);
    EXPECT_FALSE(WsGetScrollInfo(gone, &info));
    EXPECT_FALSE(WsGetClientRect(gone, &r));
    EXPECT_FALSE(WsShowWindow(gone, kWsShowNormal));
    EXPECT_FALSE(WsMoveWindow(gone, 0, 0, 10, 10));
    EXPECT_FALSE(WsDestroyWindow(gone));
    EXPECT_EQ(WsGetMenu(gone), 0u);
    EXPECT_EQ(WsClientRow(gone, 0), "");
  }
  EXPECT_EQ(WsMainWindow(), 0u);
  WsMessage m;
  EXPECT_FALSE(WsGetMessage(&m)) << "the viewer's posted message went with it; the quit remains";
  EXPECT_TRUE(gSeen.empty());
  // Created after both handles died, so a scheme that hands out freed numbers again would show up
  // here.
  WsWindow again = WsCreateWindow(0, "TestViewer", "V", kWsVisible, 0, 0, 300, 200, 0, 0);
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, main);
  EXPECT_NE(again, viewer);
  EXPECT_EQ(WsMainWindow(), 0u) << "the main window is the first top-level window, not a later one";
}

TEST_F(Queue, TranslatePostsTheCharacterOfAPrintableKey) {
  Start("");
  WsWindow main = CreateMain();
  struct Case {
    uint32_t key, modifiers;
    int expected;  // 0: no character
  } cases[] = {
      {'A', 0, 'a'}, {'A', kWsModShift, 'A'}, {'7', 0, '7'}, {kWsKeyArrowDown, 0, 0}, {'A', kWsModAlt, 0}};
  WsMessage m;
  // Takes the first paint out of the way; otherwise the empty-queue check at the end of each case
  // would find it.
  WsGetMessage(&m);  // the first paint
  WsDispatchMessage(&m);
  for (const Case& c : cases) {
    // The key message is built by hand and never queued, so anything found in the queue afterwards
    // was posted by WsTranslateMessage.
    WsMessage key{main, kWsKeyDown, c.key, c.modifiers, 0, {0, 0}};
    EXPECT_EQ(WsTranslateMessage(&key), c.expected != 0);
    if (c.expected) {
      ASSERT_TRUE(WsGetMessage(&m));
      EXPECT_EQ(m.message, kWsChar);
      EXPECT_EQ(m.first, static_cast<uint64_t>(c.expected));
    }
    // Holds for both kinds of case: a key without a character posts nothing, and a printable one
    // posts exactly one message, already fetched above.
    EXPECT_FALSE(WsPeekMessage(nullptr));
  }
}

}  // namespace
}  // namespace platformtest
