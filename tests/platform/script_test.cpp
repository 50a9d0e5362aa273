// The headless script: command numbers, key names, window words, events at the k-th cancellation
// poll, a bad line, lines read only while the program waits, and the end of the input.
#include <signal.h>

#include <algorithm>

#include "platform_fixture.h"

namespace platformtest {
namespace {

using Script = PlatformTest;

std::vector<std::pair<uint32_t, uint64_t>> Inputs(WsWindow w) {
  std::vector<std::pair<uint32_t, uint64_t>> out;
  for (auto& s : gSeen)
    if (s.window == w && (s.message == kWsCommand || s.message == kWsKeyDown || s.message == kWsClose))
      out.push_back({s.message, s.first});
  return out;
}

TEST_F(Script, CommandsAndKeysReachTheMainWindowAndTheEndClosesIt) {
  Start("# a comment\n\n31\n  key pagedown up a shift+b f5 \n32\n");
  WsWindow main = CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  using P = std::pair<uint32_t, uint64_t>;
  EXPECT_EQ(Inputs(main), (std::vector<P>{{kWsCommand, kZoom},
                                          {kWsKeyDown, kWsKeyPageDown},
                                          {kWsKeyDown, kWsKeyArrowUp},
                                          {kWsKeyDown, 'A'},
                                          {kWsKeyDown, 'B'},
                                          {kWsKeyDown, kWsKeyF1 + 4},
                                          {kWsCommand, kMarked},
                                          {kWsClose, 0}}));
  EXPECT_EQ(Errors(), "");
  // Each command first opened its popup, as a user's choice does.
  int openings = 0;
  for (auto& s : gSeen) openings += s.message == kWsMenuOpening;
  EXPECT_EQ(openings, 2);
}

TEST_F(Script, ABadLineGetsOneErrorNamingItAndIsSkipped) {
  Start("frobnicate\n31\nkey sideways\npoll 0 31\nresize main 10\n999\nclose NoSuchClass\n32 33\n");
  WsWindow main = CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(Errors(),
            "script line 1: unknown event word 'frobnicate'\n"
            "script line 3: unknown key name 'sideways'\n"
            "script line 4: poll needs a count of 1 or more and an event\n"
            "script line 5: resize needs a window name, a width and a height in pixels\n"
            "script line 6: no menu entry has command 999\n"
            "script line 7: no window 'NoSuchClass'\n"
            "script line 8: a command number stands alone on its line\n");
  using P = std::pair<uint32_t, uint64_t>;
  EXPECT_EQ(Inputs(main), (std::vector<P>{{kWsCommand, kZoom}, {kWsClose, 0}}));
}

TEST_F(Script, AnEventIsDeliveredAtTheKthPollFromNowAndNoLineIsReadDuringTheComputation) {
  // The third poll of the computation sees 31; the following line 32 waits until the computation
  // is over, although every poll looks at the queue.
  Start("poll 3 31\n25\n32\npoll 2 close main\n25\n");
  WsWindow main = CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(gCommandAtPoll.size(), 20u);
  std::vector<int> first(gCommandAtPoll.begin(), gCommandAtPoll.begin() + 10);
  EXPECT_EQ(first, (std::vector<int>{0, 0, static_cast<int>(kZoom), 0, 0, 0, 0, 0, 0, 0}));
  using P = std::pair<uint32_t, uint64_t>;
  auto inputs = Inputs(main);
  ASSERT_GE(inputs.size(), 4u);
  EXPECT_EQ(inputs[2], P(kWsCommand, kMarked)) << "read after the first computation ended";
  // In the second computation the close at its 2nd poll destroys the main window there.
  EXPECT_FALSE(WsIsWindow(main));
  int closeAt = -1;
  for (size_t i = 0; i < gSeen.size(); ++i)
    if (gSeen[i].message == kWsClose) closeAt = static_cast<int>(i);
  EXPECT_GE(closeAt, 0);
  EXPECT_EQ(Errors(), "");
}

TEST_F(Script, PollsCountFromTheLineNotFromTheStart) {
  // Two computations; the event is read between them and so falls into the second one.
  Start("25\npoll 4 31\n25\n");
  gPolls = 5;
  CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(gCommandAtPoll, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(kZoom), 0}));
}

TEST_F(Script, WindowWordsCloseFocusResizeAndPrintTheScreen) {
  Start(
      "21\nresize TestViewer 400 200\nfocus main\nkey home\nfocus TestViewer\nkey end\nscreen\nclose\n"
      "key end\n");
  WsWindow main = CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  std::vector<uint32_t> viewerMessages;
  WsWindow viewer = 0;
  for (auto& s : gSeen)
    if (s.window != main && s.message == kWsCreate) viewer = s.window;
  ASSERT_NE(viewer, 0u);
  using P = std::pair<uint32_t, uint64_t>;
  EXPECT_EQ(Inputs(viewer), (std::vector<P>{{kWsKeyDown, kWsKeyEnd}, {kWsClose, 0}}));
  auto mainInputs = Inputs(main);
  EXPECT_EQ(mainInputs[1], P(kWsKeyDown, kWsKeyHome));
  EXPECT_EQ(mainInputs[2], P(kWsKeyDown, kWsKeyEnd))
      << "after the viewer closed, the main window has the focus";
  int64_t size = -1;
  for (auto& s : gSeen)
    if (s.window == viewer && s.message == kWsSize) size = s.second;
  EXPECT_EQ(WsSizeHeight(size), (200 / 16 - 2) * 16);
  std::string out = Output();
  EXPECT_EQ(out.rfind("--- screen 128x48 ---\n", 0), 0u) << out;
  EXPECT_NE(out.find("╔═ Viewer ═"), std::string::npos) << out;
  EXPECT_NE(out.find("--- end of screen ---\n"), std::string::npos);
  EXPECT_EQ(Errors(), "");
}

TEST_F(Script, AGrayedEntryIsNotChosenAndTheScriptGoesOn) {
  Start("22\n31\n");
  WsWindow main = CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  using P = std::pair<uint32_t, uint64_t>;
  EXPECT_EQ(Inputs(main), (std::vector<P>{{kWsCommand, kZoom}, {kWsClose, 0}}));
  EXPECT_EQ(Errors(), "script line 1: menu entry 22 is grayed; not chosen\n");
}

// Numbers are decimal digits and nothing else, and a value out of its range gets its note: none
// wraps round to a value that would do something.
TEST_F(Script, NumbersOutOfRangeGetOneNoteEach) {
  struct Case {
    const char* line;
    const char* note;
  };
  const Case cases[] = {
      {"menu 4294967296", "the main window has no popup 4294967296"},
      {"menu 4294967295", "the main window has no popup 4294967295"},
      {"menu 2147483648", "the main window has no popup 2147483648"},
      {"menu 99999999999999999999999", "the main window has no popup 99999999999999999999999"},
      {"menu -1", "menu needs one popup position"},
      {"menu 0x1", "menu needs one popup position"},
      {"4294967296", "command number too large"},
      {"99999999999999999999999", "command number too large"},
      {"poll 99999999999999999999 31", "poll count 99999999999999999999 is too large"},
      {"poll 18446744073709551615 31", "poll count 18446744073709551615 is too large"},
      {"resize main 18446744073709551617 100", "resize needs a window name, a width and a height in pixels"},
      {"key f18446744073709551617", "unknown key name 'f18446744073709551617'"},
  };
  std::string script, expected;
  int line = 0;
  for (const Case& c : cases) {
    script += std::string(c.line) + "\n";
    expected += "script line " + std::to_string(++line) + ": " + c.note + "\n";
  }
  Start(script + "31\n");
  WsWindow main = CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(Errors(), expected);
  using P = std::pair<uint32_t, uint64_t>;
  EXPECT_EQ(Inputs(main), (std::vector<P>{{kWsCommand, kZoom}, {kWsClose, 0}}));
}

// A line may hold 4,096 bytes before its line end; a longer one is skipped with one note, the lines
// after it are read as usual, and the count of lines goes on past 2^31.
TEST_F(Script, ALineLongerThan4096BytesIsSkippedWithOneNote) {
  const std::string fits = "31" + std::string(4094, ' ');
  const std::string over = "32" + std::string(4095, ' ');
  Start(fits + "\n" + over + "\n" + std::string(100000, 'x') + "\n31\n" + std::string(5000, 'y'));
  WsWindow main = CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(Errors(),
            "script line 2: longer than 4,096 bytes; skipped\n"
            "script line 3: longer than 4,096 bytes; skipped\n"
            "script line 5: longer than 4,096 bytes; skipped\n");
  using P = std::pair<uint32_t, uint64_t>;
  EXPECT_EQ(Inputs(main), (std::vector<P>{{kWsCommand, kZoom}, {kWsCommand, kZoom}, {kWsClose, 0}}));
}

// The count of lines read goes on past 2^32 (started near it through the seam).
TEST_F(Script, LinesAreCountedPast4294967296) {
  Start("frobnicate\n\nfrobnicate\n");
  PlatformSetScriptLineCountForTesting((int64_t{1} << 32) - 1);
  CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(Errors(),
            "script line 4294967296: unknown event word 'frobnicate'\n"
            "script line 4294967298: unknown event word 'frobnicate'\n");
}

// Events come at their poll in the order of their polls, and at one poll in the order of their lines.
TEST_F(Script, EventsDueTogetherComeInTheOrderOfTheirLines) {
  Start("poll 3 32\npoll 2 31\npoll 2 32\npoll 3 31\npoll 1 31\n25\n");
  WsWindow main = CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  std::vector<int> first(gCommandAtPoll.begin(), gCommandAtPoll.begin() + 4);
  EXPECT_EQ(first, (std::vector<int>{static_cast<int>(kZoom), static_cast<int>(kMarked),
                                     static_cast<int>(kZoom), 0}));
  using P = std::pair<uint32_t, uint64_t>;
  EXPECT_EQ(Inputs(main), (std::vector<P>{{kWsCommand, kCompute},
                                          {kWsCommand, kZoom},
                                          {kWsCommand, kZoom},
                                          {kWsCommand, kMarked},
                                          {kWsCommand, kMarked},
                                          {kWsCommand, kZoom},
                                          {kWsClose, 0}}));
}

// At most so many events wait for polls, in so many bytes; a poll line beyond gets its note.
TEST_F(Script, EventsWaitingForPollsAreBounded) {
  const std::string note = ": too many events wait for polls (1,000,000 at most, in 128 MiB); not kept\n";
  Start("poll 5 31\npoll 5 31\npoll 5 31\npoll 5 31\n");
  PlatformSetPendingLimitsForTesting(3, 0);
  CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(Errors(), "script line 4" + note);
  PlatformSetPendingLimitsForTesting(1000, 1);
  EXPECT_FALSE(PlatformScriptLine("poll 5 31", 9));
  PlatformSetPendingLimitsForTesting(0, 0);
  EXPECT_EQ(Errors(), "script line 4" + note + "script line 9" + note);
}

#if !defined(_WIN32)  // Windows has console events in the place of these signals
// An end signal that comes while the events due at one poll are delivered stops them: the program
// goes on to its end at once, the rest is left.
TEST_F(Script, AnEndSignalStopsTheEventsDueAtOnePoll) {
  std::string script;
  for (int i = 0; i < 1000; ++i)
    script += i % 2 ? "poll 1 resize main 600 400\n" : "poll 1 resize main 640 400\n";
  Start(script + "25\n");
  gPolls = 1;
  WsWindow main = CreateMain(false);
  gOnMainSize = [] {
    static bool raised = false;
    if (!raised) raised = true, raise(SIGTERM);
  };
  EXPECT_EQ(RunLoop(), 0);
  int sizes = 0;
  for (auto& s : gSeen) sizes += s.window == main && s.message == kWsSize;
  EXPECT_EQ(sizes, 2) << "its first size and the first event's, no other";
  EXPECT_EQ(PlatformEndSignal(), SIGTERM);
}
#endif

// The script is read by length: a NUL byte is a byte of its line (which is then a bad line of its
// own, not glued to the next), and 64 MiB of zero bytes are one line too long with one note; the
// lines after them keep their numbers.
TEST_F(Script, NulBytesStayInTheirLine) {
  Start(std::string("31\0junk\n31\n", 11) + std::string(size_t{64} << 20, '\0') + "\n31\n");
  WsWindow main = CreateMain();
  EXPECT_EQ(RunLoop(), 0);
  const std::string errors = Errors();
  EXPECT_EQ(errors.rfind("script line 1: unknown event word '31", 0), 0u) << errors;
  EXPECT_NE(errors.find("\nscript line 3: longer than 4,096 bytes; skipped\n"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
  using P = std::pair<uint32_t, uint64_t>;
  EXPECT_EQ(Inputs(main), (std::vector<P>{{kWsCommand, kZoom}, {kWsCommand, kZoom}, {kWsClose, 0}}));
}

}  // namespace
}  // namespace platformtest
