// The log and help viewers and the main window's log tail, on the headless window system: a bare
// main window, the three viewer classes and a memory log of our own.
#include "shell/viewers/viewers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "log/log.h"
#include "log/log_testing.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "support/temp_file.h"

namespace {

// The main window draws no text of its own. The log rows that tests read from it come from
// RedrawLogTail, not from a window procedure.
int64_t BareMainProc(WsWindow window, uint32_t message, uint64_t first, int64_t second) {
  return WsDefaultProc(window, message, first, second);
}

constexpr uint32_t kViewerStyles = kWsPopup | kWsChild | kWsVisible | kWsCaption | kWsVScrollBar |
                                   kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;

class ViewerTest : public ::testing::Test {
 protected:
  // The order matters: the platform must run before classes are registered, and the classes must
  // exist before windows are created. The repaint hook is set last, so the line that StartLogging
  // writes does not repaint the main window. That line also shifts later counts by one:
  // LogLines(2) leaves three lines in the log.
  void SetUp() override {
    script_ = scriptFile_.get();
    PlatformOptions options;
    options.backEnd = PlatformBackEnd::kHeadless;
    options.script = script_;
    ASSERT_TRUE(PlatformStart(&options));
    WsRegisterClass({"Main", BareMainProc, 0, nullptr, kWsArrowCursor, kWsWhiteBrush, 0});
    WsRegisterClass({"LogDisp", LogViewerProc, 3, nullptr, kWsArrowCursor, kWsWhiteBrush, 0});
    WsRegisterClass({"HelpDisp", AlgorithmHelpProc, 3, nullptr, kWsArrowCursor, kWsWhiteBrush, 0});
    WsRegisterClass({"HelpDisp2", ProgramHelpProc, 3, nullptr, kWsArrowCursor, kWsWhiteBrush, 0});
    main_ = WsCreateWindow(0, "Main", "Main", kWsOverlappedWindow | kWsMaximize | kWsVisible, 0, 0, 1024, 768,
                           0, 0);
    ASSERT_NE(main_, 0u);
    ResetLogForTesting();
    ResetViewersForTesting();
    RequestMemoryLogging();
    StartLogging();  // "Storage logging enabeled" in slot 0
    SetLogRepaintHook(RedrawLogTail);
  }
  void TearDown() override {
    ResetLogForTesting();
    ResetViewersForTesting();
    PlatformShutdown();
  }

  // Creates the viewer with main_ as its parent and paints it at once, so that Row can read it
  // straight away. The null check is an EXPECT because the ASSERT macros need a function returning
  // void. `height` is that of the whole window, so the page has to be read from Page, not computed
  // from it.
  WsWindow Open(const char* className, int32_t height = 598) {
    const WsWindow w = WsCreateWindow(kWsExClientEdge | kWsExWindowEdge, className, className, kViewerStyles,
                                      200, 140, 725, height, main_, 0);
    EXPECT_NE(w, 0u);
    WsUpdateWindow(w);
    return w;
  }
  static void Scroll(WsWindow w, uint32_t code, int32_t thumb = 0) {
    WsSendMessage(w, kWsVScroll, WsPackScroll(code, thumb), 0);
  }
  // Reads the position from the scroll bar, so a test sees what the viewer reported to the window
  // system.
  static int32_t Pos(WsWindow w) {
    WsScrollInfo info{};
    WsGetScrollInfo(w, &info);
    return info.position;
  }
  // The page is unsigned. Tests cast it to int32_t before subtracting, so that a page longer than
  // the text gives a negative number instead of a huge one.
  static uint32_t Page(WsWindow w) {
    WsScrollInfo info{};
    WsGetScrollInfo(w, &info);
    return info.page;
  }
  static std::string Row(WsWindow w, int row) { return WsClientRow(w, row); }
  // Logs `count` plain lines.
  static void LogLines(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) LogWriter(18, 0);  // "Calculation cancelled"
  }
  // A slot holds 82 bytes: 80 of text, then carriage return and line feed, which are left out
  // here. Slot 3, for example, starts at byte 246.
  static std::string SlotText(uint32_t slot) {
    return std::string(reinterpret_cast<const char*>(MemoryLogArea()) + 82 * slot, 80);
  }

  testsupport::TempFile scriptFile_;  // an empty script
  FILE* script_ = nullptr;
  WsWindow main_ = 0;
};

TEST_F(ViewerTest, PageIsTheClientHeightLessTenInWholeLines) {
  const WsWindow w = Open("HelpDisp");
  struct Case {
    int32_t height;
    uint32_t page;
  };
  // Lines are 16 pixels high and the page is (height - 10) / 16 rounded down: 25 gives 15 / 16 =
  // 0, 26 gives 1, 41 gives 31 / 16 = 1, 42 gives 2 and 598 gives 588 / 16 = 36.
  for (const Case& c : {Case{16, 0}, Case{25, 0}, Case{26, 1}, Case{41, 1}, Case{42, 2}, Case{598, 36}}) {
    // The size message is sent directly, so the client height is exactly the tested one, whatever
    // the frame takes.
    WsSendMessage(w, kWsSize, 0, WsPackSize(709, c.height));
    EXPECT_EQ(Page(w), c.page) << "height " << c.height;
  }
  // A page of 0 lines draws nothing.
  WsSendMessage(w, kWsSize, 0, WsPackSize(709, 25));
  // The rows painted by Open are still on the window, so it must be erased and painted again
  // before row 0 can prove anything.
  WsInvalidateRect(w, nullptr, true);
  WsUpdateWindow(w);
  EXPECT_EQ(Row(w, 0).find_first_not_of(' '), std::string::npos);
}

TEST_F(ViewerTest, NavigationMovesByLinePageTopAndBottomWithinTheClampedRange) {
  const WsWindow w = Open("HelpDisp2", 200);
  const int32_t page = static_cast<int32_t>(Page(w));
  // These bounds keep the steps below distinct: a page above 2 separates a page step from a line
  // step, and one below 10 puts the bottom at 29 or more, well past 1 + page.
  ASSERT_GT(page, 2);
  ASSERT_LT(page, 10);
  const int32_t bottom = 37 - page + 1;
  struct Step {
    uint32_t code;
    int32_t thumb;
    int32_t pos;
  };
  // Each step starts where the one before it ended, so the order is part of the test. Thumb
  // tracking moves the text, while the final thumb position message changes nothing: its thumb of
  // 0 leaves the position at 2. Thumbs of 99 and -5 are clamped to the two ends, and the unknown
  // code 99 is ignored.
  const Step steps[] = {
      {kWsScrollLineUp, 0, 0},
      {kWsScrollLineDown, 0, 1},
      {kWsScrollPageDown, 0, 1 + page},
      {kWsScrollPageUp, 0, 1},
      {kWsScrollPageUp, 0, 0},
      {kWsScrollBottom, 0, bottom},
      {kWsScrollLineDown, 0, bottom},
      {kWsScrollTop, 0, 0},
      {kWsScrollThumbTrack, 2, 2},
      {kWsScrollThumbPosition, 0, 2},
      {kWsScrollThumbTrack, 99, bottom},
      {kWsScrollThumbTrack, -5, 0},
      {99, 0, 0},
  };
  for (const Step& s : steps) {
    Scroll(w, s.code, s.thumb);
    EXPECT_EQ(Pos(w), s.pos) << "code " << s.code << " thumb " << s.thumb;
  }
  // Keys move the same way.
  WsSendMessage(w, kWsKeyDown, kWsKeyEnd, 0);
  EXPECT_EQ(Pos(w), bottom);
  // The left arrow has no scroll code, so the position must stay at the bottom.
  WsSendMessage(w, kWsKeyDown, kWsKeyArrowLeft, 0);
  EXPECT_EQ(Pos(w), bottom);
  WsSendMessage(w, kWsKeyDown, kWsKeyHome, 0);
  EXPECT_EQ(Pos(w), 0);
}

TEST_F(ViewerTest, EndInAHelpViewerShowsTheLastLinesUpToLine36) {
  // Set before the viewer opens, because Open already paints the text.
  CurrentLanguage = LanguageDutch;  // the Dutch program help uses lines up to 35
  const WsWindow w = Open("HelpDisp2", 200);
  const int32_t page = static_cast<int32_t>(Page(w));
  WsSendMessage(w, kWsKeyDown, kWsKeyEnd, 0);
  const int32_t pos = Pos(w);
  EXPECT_EQ(pos, 37 - page + 1);
  const char* text = HelpText(1, LanguageDutch);
  // The text is one block of 57-character lines without terminators, so line i starts at 57 * i.
  // From the end position 37 - pos = page - 1 lines remain, which leaves the last row of the page
  // blank.
  for (int32_t i = pos; i < 37; ++i) {
    EXPECT_EQ(Row(w, i - pos).substr(0, 57), std::string(text + 57 * i, 57)) << "line " << i;
  }
  EXPECT_NE(Row(w, 35 - pos).find("Help, SSA Algoritme"), std::string::npos);
  EXPECT_EQ(Row(w, page - 1).find_first_not_of(' '), std::string::npos);  // nothing after line 36
}

TEST_F(ViewerTest, AHelpViewerRepaintsInTheNewLanguage) {
  const WsWindow w = Open("HelpDisp");
  // The blank after "Algorithm" matters: without it the German title, "Algorithmus", would match
  // as well.
  EXPECT_NE(Row(w, 0).find("Sch\xF6nhage Strassen Algorithm "), std::string::npos) << Row(w, 0);
  CurrentLanguage = LanguageGerman;
  // The text is chosen when painting, so a repaint is enough to change the language; the viewer
  // need not be reopened.
  WsInvalidateRect(w, nullptr, true);
  WsUpdateWindow(w);
  EXPECT_NE(Row(w, 0).find("Sch\xF6nhage Strassen Algorithmus"), std::string::npos) << Row(w, 0);
  EXPECT_NE(Row(w, 2).find("Information nicht verf\xFCgbar."), std::string::npos);
}

TEST_F(ViewerTest, AShortLogLeavesEndAndPageDownAtTheTop) {
  LogLines(2);
  const WsWindow w = Open("LogDisp");
  WsSendMessage(w, kWsKeyDown, kWsKeyEnd, 0);
  // With three lines the end position, 3 - page + 1, would be negative for this page, so it is
  // clamped to 0.
  EXPECT_EQ(Pos(w), 0);
  WsSendMessage(w, kWsKeyDown, kWsKeyPageDown, 0);
  EXPECT_EQ(Pos(w), 0);
  EXPECT_EQ(Row(w, 0).substr(0, 80), SlotText(0));
  EXPECT_EQ(Row(w, 2).substr(0, 80), SlotText(2));
  // Carriage return and line feed are drawn as blanks.
  EXPECT_EQ(Row(w, 0).substr(80, 2), "  ");
}

TEST_F(ViewerTest, TheScrollRangeKeepsTheLineCountOfTheLastSizeChange) {
  LogLines(99);  // 100 lines
  const WsWindow w = Open("LogDisp");
  const int32_t page = static_cast<int32_t>(Page(w));
  LogLines(100);  // 200 lines, but the viewer still counts 100
  WsSendMessage(w, kWsKeyDown, kWsKeyEnd, 0);
  // End uses the count of 100 taken when the viewer opened. For a page of 30 this is 71, although
  // 200 lines are stored by now.
  EXPECT_EQ(Pos(w), 100 - page + 1);
  WsMoveWindow(w, 200, 140, 725, 598 + 16);  // a size change takes the new count
  WsSendMessage(w, kWsKeyDown, kWsKeyEnd, 0);
  // Sixteen pixels more add one line to the page, so it is read again: a page of 30 becomes 31,
  // and the end is 200 - 31 + 1 = 170.
  EXPECT_EQ(Pos(w), 200 - static_cast<int32_t>(Page(w)) + 1);
}

TEST_F(ViewerTest, ANulInALogSlotIsDrawnAsABlank) {
  uint8_t line[LogLineBytes];
  std::memset(line, 'x', sizeof line);
  line[20] = 0;
  line[80] = '\r';
  line[81] = '\n';
  // Stored directly, since the line needs a NUL in its middle. It lands in slot 1, behind the
  // first line from SetUp.
  StoreLogLine(line);
  const WsWindow w = Open("LogDisp");
  EXPECT_EQ(Row(w, 1).substr(0, 82), std::string(20, 'x') + " " + std::string(59, 'x') + "  ");
}

TEST_F(ViewerTest, AfterAWrapTheViewerShowsTheSlotsInOrderWithTheMarker) {
  SetLogRepaintHook(nullptr);        // no tail repaints while the ring fills
  // With the line from SetUp this makes MemoryLogSlots + 3 lines: the ring fills once and three
  // more lines overwrite slots 0 to 2. The next write goes to slot 3, at offset 246.
  LogLines(MemoryLogSlots - 1 + 3);  // slot 0 was the first line; the newest lines are in slots 0-2
  SetLogRepaintHook(RedrawLogTail);
  ASSERT_TRUE(MemoryLogWrapped());
  ASSERT_EQ(MemoryLogWriteOffset(), 3u * 82);
  const WsWindow w = Open("LogDisp");
  EXPECT_EQ(Row(w, 2).substr(0, 80), SlotText(2));
  // The marker takes the place of slot 3, the next one to be overwritten, and fills its 82
  // columns: 24 blanks, 29 characters and 29 blanks.
  EXPECT_EQ(Row(w, 3).substr(0, 82),
            std::string(24, ' ') + "W R A P P E D     A R O U N D" + std::string(29, ' '));
  EXPECT_EQ(Row(w, 4).substr(0, 80), SlotText(4));

  // The tail: slots 2, 1, 0 at the bottom, then slot 12,785 and back from there.
  RedrawLogTail();
  // The tail covers rows 8 (128 / 16) to 42 (672 / 16), newest at the bottom, with the text one
  // column in. Row 39 holds the ring's last slot, and row 8, 31 rows higher, holds slot
  // MemoryLogSlots - 32.
  EXPECT_EQ(Row(main_, 672 / 16).substr(1, 80), SlotText(2));
  EXPECT_EQ(Row(main_, 656 / 16).substr(1, 80), SlotText(1));
  EXPECT_EQ(Row(main_, 640 / 16).substr(1, 80), SlotText(0));
  EXPECT_EQ(Row(main_, 624 / 16).substr(1, 80), SlotText(MemoryLogSlots - 1));
  EXPECT_EQ(Row(main_, 128 / 16).substr(1, 80), SlotText(MemoryLogSlots - 32));
}

TEST_F(ViewerTest, TheTailShowsTheNewestLinesAtTheBottomAndBlanksAbove) {
  LogLines(2);  // three lines with the first
  // No redraw is called here: the repaint hook has to bring each logged line to the main window.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Row(main_, 42 - i).substr(1, 80), SlotText(2 - i)) << i;
  for (int row = 8; row < 40; ++row) {
    EXPECT_EQ(Row(main_, row).find_first_not_of(' '), std::string::npos) << "row " << row;
  }
}

TEST_F(ViewerTest, OpenMarksAndTheLastViewerFollowTheMessages) {
  const WsWindow log = Open("LogDisp");
  EXPECT_EQ(LastViewer, ViewerLog);
  EXPECT_EQ(ViewerOpenFlags, LogViewerOpen);
  const WsWindow help = Open("HelpDisp2");
  EXPECT_EQ(LastViewer, ViewerProgramHelp);
  EXPECT_EQ(ViewerOpenFlags, LogViewerOpen | HelpViewerOpen);
  WsSendMessage(log, kWsClose, 0, 0);
  EXPECT_FALSE(WsIsWindow(log));
  EXPECT_EQ(ViewerOpenFlags, HelpViewerOpen);
  // LastViewer names the viewer that was active last, even if it is closed: closing the log viewer
  // makes it the last one while the help viewer is still open.
  EXPECT_EQ(LastViewer, ViewerLog);
  WsSendMessage(help, kWsClose, 0, 0);
  EXPECT_EQ(ViewerOpenFlags, 0u);
  // A reopened viewer starts where its class stopped, clamped at its first size change.
  const WsWindow again = Open("HelpDisp2");
  Scroll(again, kWsScrollLineDown);
  WsSendMessage(again, kWsClose, 0, 0);
  EXPECT_EQ(Pos(Open("HelpDisp2")), 1);
}

// The one key map that the viewers and the main window's forwarding share.
TEST(ScrollKeys, TheSixNavigationKeysAndNoOthers) {
  const std::pair<uint32_t, uint32_t> keys[] = {
      {kWsKeyArrowUp, kWsScrollLineUp},
      {kWsKeyArrowDown, kWsScrollLineDown},
      {kWsKeyPageUp, kWsScrollPageUp},
      {kWsKeyPageDown, kWsScrollPageDown},
      {kWsKeyHome, kWsScrollTop},
      {kWsKeyEnd, kWsScrollBottom},
      {kWsKeyArrowLeft, NoScrollCode},
      {kWsKeyArrowRight, NoScrollCode},
      {'A', NoScrollCode},
      {kWsKeyEnter, NoScrollCode},
      {kWsKeySpace, NoScrollCode},
      {kWsKeyInsert, NoScrollCode},
  };
  for (const auto& [key, code] : keys) EXPECT_EQ(ScrollCodeOfKey(key), code) << "key " << key;
}

struct HelpCase {
  // 0 is the algorithm help, 1 the program help.
  int help;
  uint32_t language;
  const char* title;
  const char* mustHold;  // a line the content needs
};

TEST(HelpTexts, TitlesCentredAndTheContentThatEachTextMustHold) {
  const HelpCase cases[] = {
      {0, LanguageDutch, "Sch\xF6nhage Strassen Algoritme (SSA)", "1971"},
      {0, LanguageEnglish, "Sch\xF6nhage Strassen Algorithm", "Wikipedia"},
      {0, LanguageGerman, "Sch\xF6nhage Strassen Algorithmus", "Information nicht verf\xFCgbar."},
      {1, LanguageDutch, "DOEL PROGRAMMA", "7. SSA met negacyclische convolutie"},
      {1, LanguageEnglish, "PURPOSE OF THE PROGRAM", "The following functions can be selected:"},
      {1, LanguageGerman, "Test Programm Sch\xF6nhage Strassen Algorithmus",
       "Information nicht verf\xFCgbar."},
  };
  for (const HelpCase& c : cases) {
    // The block has no terminator between its lines, so the length is given: 37 * 57 = 2109
    // characters.
    const std::string text(HelpText(c.help, c.language), HelpTextLines * HelpTextColumns);
    const std::string title = text.substr(0, HelpTextColumns);
    const size_t lead = title.find_first_not_of(' ');
    EXPECT_EQ(title.substr(lead, std::strlen(c.title)), c.title);
    const size_t trail = HelpTextColumns - lead - std::strlen(c.title);
    // An odd remainder cannot be split evenly: "DOEL PROGRAMMA" has 14 characters, which leaves 43
    // blanks, 21 and 22. The larger side comes first because the sizes are unsigned and would wrap
    // below zero.
    EXPECT_LE(lead > trail ? lead - trail : trail - lead, 1u) << c.title;
    EXPECT_EQ(text.substr(HelpTextColumns, HelpTextColumns), std::string(HelpTextColumns, ' ')) << c.title;
    EXPECT_NE(text.find(c.mustHold), std::string::npos) << c.title;
    EXPECT_EQ(text.find('\0'), std::string::npos);
  }
  // The English program help lists the seven actions and leaves lines 29-36 empty.
  const std::string english(HelpText(1, LanguageEnglish), HelpTextLines * HelpTextColumns);
  for (int a = 1; a <= 7; ++a)
    EXPECT_NE(english.find("Action " + std::to_string(a) + "."), std::string::npos);
  EXPECT_EQ(english.substr(29 * HelpTextColumns), std::string(8 * HelpTextColumns, ' '));
  EXPECT_NE(english.substr(28 * HelpTextColumns, HelpTextColumns), std::string(HelpTextColumns, ' '));
}

}  // namespace
