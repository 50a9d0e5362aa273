// The composed screen as text: Windows-1252 converted to UTF-8, the main window's title and menu
// bar, a framed viewer with its scroll bar, what a screen smaller than the window shows, and the
// status line on the last row below every window.
#include "platform_fixture.h"

namespace platformtest {
namespace {

using Compositor = PlatformTest;

std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < screen.size()) {
    size_t end = screen.find('\n', at);
    out.push_back(screen.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

TEST(Utf8, Windows1252BecomesUtf8) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\xE4\xF6\xFC\xDF\xE9", "äöüßé"},
      {"plain ASCII ~", "plain ASCII ~"},
      {"\x80\x85\x9F", "€…Ÿ"},
      {"\x81\x8D\x8F\x90\x9D", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // undefined in Windows-1252
      {"\xA0\xFF", "\u00A0ÿ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WsToUtf8(c.in, strlen(c.in)), c.out) << c.in;
    char buffer[64];
    size_t n = WsToUtf8(c.in, strlen(c.in), buffer);
    EXPECT_EQ(std::string(buffer, n), c.out);
    EXPECT_LE(n, 3 * strlen(c.in));
  }
}

TEST_F(Compositor, TheDesktopAsTextWithUtf8) {
  Start("");
  WsWindow main = CreateMain();
  WsDc dc = WsGetDc(main);
  WsTextOut(dc, 10, 128,
            "Gr\xFC\xDF"
            "e \xE4\xF6\xFC\xDF\xE9",
            11);
  WsTextOut(dc, 10, 144, "a\0b\rc\nd", 7);  // control characters show as blanks
  WsUpdateWindow(main);
  WsWindow viewer = WsCreateWindow(
      0, "TestViewer", "Log info",
      kWsPopup | kWsChild | kWsVisible | kWsCaption | kWsSysMenu | kWsThickFrame | kWsVScrollBar, 400, 160,
      400, 320, main, 0);
  WsScrollInfo info{0, 100, 18, 0, 0};
  WsSetScrollInfo(viewer, &info, kWsScrollAll, true);
  WsUpdateWindow(viewer);
  auto lines = Lines(WsComposeScreen());
  ASSERT_EQ(lines.size(), 48u);
  EXPECT_EQ(lines[0].substr(0, 13), " Test Program");
  EXPECT_EQ(lines[0].substr(lines[0].size() - 3), "[x]") << "the maximized window fills the screen's width";
  EXPECT_EQ(lines[1], "  File  View");
  EXPECT_EQ(lines[2], " Test main");
  // Client row 8 is screen row 10, where the viewer starts further right.
  EXPECT_EQ(lines[10].rfind(" Grüße äöüßé  ", 0), 0u) << lines[10];
  EXPECT_EQ(lines[11].rfind(" a b c d  ", 0), 0u) << lines[11];
  // The focused viewer: double frame, title, "[x]", and its scroll bar with the thumb at the top.
  EXPECT_NE(lines[10].find("╔═ Log info ═"), std::string::npos) << lines[10];
  EXPECT_NE(lines[10].find("[x]═╗"), std::string::npos) << lines[10];
  EXPECT_NE(lines[11].find("║viewer line"), std::string::npos) << lines[11];
  EXPECT_NE(lines[11].find("▲║"), std::string::npos);
  EXPECT_NE(lines[12].find("█║"), std::string::npos);
  EXPECT_NE(lines[28].find("▼║"), std::string::npos);
  EXPECT_NE(lines[29].find("╚═"), std::string::npos);
  // Focus back on the main window: the viewer it owns stays above it, its frame turns single.
  WsSetFocus(main);
  lines = Lines(WsComposeScreen());
  EXPECT_EQ(lines[10].find("╔"), std::string::npos) << lines[10];
  EXPECT_NE(lines[10].find("Log info"), std::string::npos) << "an owned viewer stays above its owner";
  EXPECT_NE(lines[11].find("viewer line"), std::string::npos) << lines[11];
}

TEST_F(Compositor, ASmallScreenShowsTheMenuBarAndTheBottomOfTheClientArea) {
  // 80 x 24 cells: smaller than the main window's 725 x 738 pixels.
  Start("", 640, 384);
  WsWindow main = CreateMain();
  WsUpdateWindow(main);
  WsDc dc = WsGetDc(main);
  for (int i = 0; i < 35; ++i) {
    std::string line = "line " + std::to_string(i);
    WsTextOut(dc, 10, 128 + 16 * i, line.data(), static_cast<int>(line.size()));
  }
  WsRect client;
  WsGetClientRect(main, &client);
  EXPECT_GE(client.bottom, 672 + 16) << "the client area keeps the size the window asked for";
  auto lines = Lines(WsComposeScreen());
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[1], "  File  View");
  EXPECT_EQ(lines[21], " line 34") << "the newest line is in view, above the status line";
  EXPECT_EQ(lines[2], " line 15");
  EXPECT_EQ(lines[23], "");
  // Every command stays reachable: a popup opens below the bar, on the screen.
  WsInputKey(kWsKeyF1 + 9, 0);
  lines = Lines(WsComposeScreen());
  EXPECT_NE(lines[3].find("Open viewer"), std::string::npos);
  EXPECT_NE(lines[9].find("Exit"), std::string::npos);
}

TEST_F(Compositor, AScreenResizeKeepsWindowsOnItAndReportsNewSizes) {
  Start("");
  WsWindow main = CreateMain();
  WsWindow viewer = WsCreateWindow(0, "TestViewer", "V", kWsPopup | kWsVisible | kWsCaption | kWsThickFrame,
                                   200, 140, 725, 598, main, 0);
  gSeen.clear();
  gWs.screenWidth = 640;
  gWs.screenHeight = 384;
  WsFitWindowsToScreen();
  WsRect r;
  WsGetWindowRect(viewer, &r);
  // Moved and shrunk to fit, below the main window's title and menu bar, which stay in view, and
  // above the status line.
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 32);
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 384 - 16);
  int64_t size = -1;
  for (auto& s : gSeen)
    if (s.window == viewer && s.message == kWsSize) size = s.second;
  EXPECT_EQ(size, WsPackSize(78 * 8, 19 * 16));
  EXPECT_EQ(WsComposeScreen().find("  File  View"), WsComposeScreen().find('\n') + 1);
  // The screen grows again: the viewer gets back the size it asked for.
  gWs.screenWidth = 1024;
  gWs.screenHeight = 768;
  WsFitWindowsToScreen();
  WsGetWindowRect(viewer, &r);
  EXPECT_EQ(r.right - r.left, 725);
  EXPECT_EQ(r.top, 140);
}

TEST_F(Compositor, TheStatusLineIsTheLastRowBelowEveryWindowCutNotWrapped) {
  // 80 x 24 cells; the main window asks for more than the screen has.
  Start("", 640, 384);
  WsWindow main = CreateMain();
  WsRect r;
  WsGetWindowRect(main, &r);
  EXPECT_EQ(WsScreenHeight(), 384) << "the program still sees the whole screen";
  std::string text = "Measuring the processor clock\x85 ";
  while (text.size() < 100) text += "0123456789";
  WsSetStatusText(text.data(), static_cast<int>(text.size()));
  // A viewer taller than the desktop and a popup: both stay above the status line.
  WsWindow viewer =
      WsCreateWindow(0, "TestViewer", "Tall", kWsPopup | kWsVisible | kWsCaption | kWsThickFrame, 0, 200, 400,
                     2000, main, 0);
  WsGetWindowRect(viewer, &r);
  EXPECT_EQ(r.bottom, 384 - 16);
  WsInputKey(kWsKeyF1 + 9, 0);
  auto lines = Lines(WsComposeScreen());
  ASSERT_EQ(lines.size(), 24u) << "cut at the width, never wrapped onto another row";
  EXPECT_EQ(lines[23], WsToUtf8(text.data(), 80));
  EXPECT_EQ(lines[23].rfind("Measuring the processor clock… 0123", 0), 0u) << lines[23];
  EXPECT_NE(lines[22].find("╚"), std::string::npos) << "the viewer's lower frame is the desktop's last row";
  // A click on the status line reaches no window; the open menu closes as elsewhere.
  gSeen.clear();
  WsInputMouse(WsMouse::kPress, 5, 23);
  WsInputMouse(WsMouse::kRelease, 5, 23);
  EXPECT_EQ(gWs.menu.owner, 0u);
  WsMessage m;
  EXPECT_FALSE(WsPeekMessage(&m) && m.message == kWsCommand);
  // A shorter text replaces the whole row; none leaves it blank.
  WsSetStatusText("F10 Menu", 8);
  EXPECT_EQ(Lines(WsComposeScreen())[23], "F10 Menu");
  WsSetStatusText(nullptr, 0);
  EXPECT_EQ(Lines(WsComposeScreen())[23], "");
}

}  // namespace
}  // namespace platformtest
