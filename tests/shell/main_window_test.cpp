// The main window: menus per language and their graying, header lines, dialogs, viewers opened
// from the menu, scroll keys forwarded to the viewer last used, and the geometry rows.
#include "program_fixture.h"
#include "resources/resources.h"

namespace shelltest {
namespace {

using MainWindowTest = ProgramTest;

// The screen row that holds `text`, or "".
std::string RowWith(const std::string& screen, const std::string& text) {
  for (const std::string& row : Rows(screen)) {
    if (row.find(text) != std::string::npos) return row;
  }
  return "";
}

TEST_F(MainWindowTest, TheEnglishMenuAtStartGraysItsOwnLanguage) {
  const ProgramRun run = Run("menu 1\nscreen\nkey escape\nmenu 0\nscreen\nkey escape\n");
  ASSERT_EQ(run.screens.size(), 2u);
  EXPECT_NE(RowWith(run.screens[0], "Action  Language/Sprache/Taal  Program Log  Info  Help"), "");
  EXPECT_TRUE(PopupEntryGrayed(run.screens[0], "English / Englisch / Engels"));
  EXPECT_FALSE(PopupEntryGrayed(run.screens[0], "Dutch/Holländisch/Nederlands"));
  EXPECT_FALSE(PopupEntryGrayed(run.screens[0], "German / Deutsch / Duits"));
  EXPECT_FALSE(PopupEntryGrayed(run.screens[1], "Test 4 algorithms  with random input"));
  EXPECT_NE(RowWith(run.screens[1], "Quadrel Program"), "");
}

TEST_F(MainWindowTest, DutchSwitchesMenuHeaderLinesAndLogsInDutch) {
  const ProgramRun run = Run("130\nmenu 1\nscreen\nkey escape\nscreen\n");
  ASSERT_EQ(run.screens.size(), 2u);
  EXPECT_NE(RowWith(run.screens[1], "Actie  Taal/Language/Sprache  Logboek  Info  Help"), "");
  EXPECT_TRUE(PopupEntryGrayed(run.screens[0], "Nederlands/Dutch/Holländisch"));
  EXPECT_FALSE(PopupEntryGrayed(run.screens[0], "English / Englisch / Engels"));
  EXPECT_FALSE(PopupEntryGrayed(run.screens[0], "Deutsch / German / Duits"));
  const std::vector<std::string> rows = Rows(run.screens[1]);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[2], " Quadrel programma");
  EXPECT_EQ(rows[3], " Selecteer 'Actie' en maak een keus");
  EXPECT_EQ(run.Count("Wijzig taal in Nederlands"), 1);
  // The log tail shows the new line at its bottom row (y = 672: client row 42).
  EXPECT_NE(RowWith(run.screens[1], "Wijzig taal in Nederlands"), "");
}

TEST_F(MainWindowTest, GermanKeepsTheEnglishHeaderLines) {
  const ProgramRun run = Run("132\nmenu 1\nscreen\nkey escape\nscreen\n131\nscreen\n");
  ASSERT_EQ(run.screens.size(), 3u);
  EXPECT_NE(RowWith(run.screens[1], "Aktion  Sprache / Language / Taal  Logbuch  Auskunft  Hilfe"), "");
  EXPECT_TRUE(PopupEntryGrayed(run.screens[0], "Deutsch / German / Duits"));
  const std::vector<std::string> rows = Rows(run.screens[1]);
  EXPECT_EQ(rows[2], " Quadrel Program");
  EXPECT_EQ(rows[3], " Select 'Action' and make a choice");
  EXPECT_EQ(run.Count("Sprache ändert in Deutsch"), 1);
  EXPECT_EQ(run.Count("Change language in English"), 1);
  EXPECT_NE(RowWith(run.screens[2], "Action  Language/Sprache/Taal"), "");
}

struct DialogCase {
  const char* script;  // language (if any) and dialog command
  const char* line;    // a line only that dialog shows
};

class DialogTest : public ProgramTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogTest, EachLanguageShowsItsOwnDialog) {
  const ProgramRun run = Run(std::string(GetParam().script) + "screen\nkey escape\nscreen\n");
  ASSERT_EQ(run.screens.size(), 2u);
  EXPECT_NE(RowWith(run.screens[0], GetParam().line), "") << run.screens[0];
  EXPECT_NE(RowWith(run.screens[0], "OK"), "");
  EXPECT_EQ(RowWith(run.screens[1], GetParam().line), "");  // Escape closed it
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTest,
                         ::testing::Values(DialogCase{"140\n", "Program name: Quadrel"},
                                           DialogCase{"130\n140\n", "Programmanaam: Quadrel"},
                                           DialogCase{"132\n140\n", "Programmname: Quadrel"},
                                           DialogCase{"141\n", "Author: the Quadrel developers"},
                                           DialogCase{"130\n141\n", "Auteur: de Quadrel-makers"},
                                           DialogCase{"132\n141\n", "Autor: die Quadrel-Entwickler"}));

TEST_F(MainWindowTest, ShowLogIsGrayedWhileTheLogViewerIsOpen) {
  const ProgramRun run =
      Run("129\nmenu 2\nscreen\nkey escape\n129\n"
          "close LogDisp\nmenu 2\nscreen\nkey escape\n");
  ASSERT_EQ(run.screens.size(), 2u);
  EXPECT_NE(RowWith(run.screens[0], "Log info"), "");
  EXPECT_TRUE(PopupEntryGrayed(run.screens[0], "Show Log"));
  EXPECT_NE(run.errors.find("script line 5"), std::string::npos);
  EXPECT_FALSE(PopupEntryGrayed(run.screens[1], "Show Log"));
  EXPECT_EQ(RowWith(run.screens[1], "Log info"), "");
}

TEST_F(MainWindowTest, BothHelpEntriesAreGrayedWhileAHelpViewerIsOpen) {
  const ProgramRun run =
      Run("150\nmenu 4\nscreen\nkey escape\nclose HelpDisp\n"
          "152\nmenu 4\nscreen\nkey escape\nclose HelpDisp2\nmenu 4\nscreen\nkey escape\n");
  ASSERT_EQ(run.screens.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(PopupEntryGrayed(run.screens[i], "SSA  Algorithm"));
    EXPECT_TRUE(PopupEntryGrayed(run.screens[i], "This program"));
  }
  EXPECT_NE(RowWith(run.screens[0], "Help Quadrel / Voorbeeld"), "");
  EXPECT_NE(RowWith(run.screens[1], "Help Program / Programma"), "");
  EXPECT_NE(RowWith(run.screens[1], "PURPOSE OF THE PROGRAM"), "");
  EXPECT_FALSE(PopupEntryGrayed(run.screens[2], "SSA  Algorithm"));
  EXPECT_FALSE(PopupEntryGrayed(run.screens[2], "This program"));
}

// The first text row of a viewer on a screen: the row under its title bar.
std::string FirstViewerRow(const std::string& screen, const std::string& title = "Log info") {
  const std::vector<std::string> rows = Rows(screen);
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    if (rows[i].find(title) != std::string::npos) return rows[i + 1];
  }
  return "";
}

TEST_F(MainWindowTest, ScrollKeysInTheMainWindowScrollTheViewerLastUsed) {
  // Action 4 fills the log with about 700 lines; the viewer opens at the top. The keys go to the
  // main window; the viewer is brought to the front again only to be looked at.
  const ProgramRun run =
      Run("114\n117\n129\nscreen\n"
          "focus main\nkey pagedown\nfocus LogDisp\nscreen\n"
          "focus main\nkey left\nkey a\nfocus LogDisp\nscreen\n"
          "focus main\nkey end\nfocus LogDisp\nscreen\n"
          "focus main\nkey home\nfocus LogDisp\nscreen\n");
  ASSERT_EQ(run.screens.size(), 5u);
  const std::string top = FirstViewerRow(run.screens[0]);
  EXPECT_NE(top.find("Storage logging enabeled"), std::string::npos) << top;
  const std::string paged = FirstViewerRow(run.screens[1]);
  EXPECT_NE(paged, top);
  // The log viewer is 598 pixels high at 1024 x 768: a page of 35 lines or a little less.
  const std::vector<std::string> texts = run.Texts();
  bool pageLine = false;
  for (int page = 30; page <= 36; ++page) {
    pageLine |= paged.find(texts[page]) != std::string::npos;
  }
  EXPECT_TRUE(pageLine) << paged;
  EXPECT_EQ(FirstViewerRow(run.screens[2]), paged);  // Left and a letter do nothing
  EXPECT_NE(FirstViewerRow(run.screens[3]), paged);
  EXPECT_EQ(FirstViewerRow(run.screens[4]), top);
}

// Scroll keys go to the viewer that last received a message; once it is closed they go nowhere,
// not to another viewer that is still open, and the closed viewer's class keeps its position.
TEST_F(MainWindowTest, ScrollKeysAfterTheLastViewerClosedGoNowhere) {
  const ProgramRun run =
      Run("150\n129\nclose LogDisp\n"
          "focus main\nkey pagedown\nkey end\nfocus HelpDisp\nscreen\n129\nscreen\n");
  ASSERT_EQ(run.screens.size(), 2u);
  EXPECT_NE(FirstViewerRow(run.screens[0], "Help Quadrel / Voorbeeld").find("Schönhage Strassen Algorithm"),
            std::string::npos)
      << run.screens[0];
  EXPECT_NE(FirstViewerRow(run.screens[1]).find("Storage logging enabeled"), std::string::npos)
      << run.screens[1];
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(MainWindowTest, ViewersArePlacedFromTheGeometryRowOfTheScreen) {
  struct Case {
    int32_t width, height;
    size_t column;  // of the log viewer's left frame: x / 8
  };
  for (const Case& c : {Case{1920, 1080, 250 / 8}, Case{1366, 768, 200 / 8}}) {
    std::filesystem::remove(kLogFileName);
    const ProgramRun run = Run("129\nscreen\n", c.width, c.height);
    ASSERT_EQ(run.screens.size(), 1u);
    const std::vector<std::string> rows = Rows(run.screens[0]);
    ASSERT_GT(rows.size(), 8u);
    // The frame's top row is at y = 140: screen row 8.
    const std::string& frame = rows[8];
    EXPECT_NE(frame.find("Log info"), std::string::npos) << c.width << " x " << c.height << "\n"
                                                         << run.screens[0];
    EXPECT_EQ(frame.find_first_not_of(' '), c.column) << c.width << " x " << c.height;
  }
  // Each help viewer has columns of its own: on 800 x 600 the algorithm help stands at x = 150,
  // the program help at x = 100, both at y = 210 (screen row 13).
  std::filesystem::remove(kLogFileName);
  const ProgramRun run = Run("150\nscreen\nclose HelpDisp\n152\nscreen\n", 800, 600);
  ASSERT_EQ(run.screens.size(), 2u);
  const std::pair<const char*, size_t> helps[] = {{"Help Quadrel / Voorbeeld", 150 / 8},
                                                  {"Help Program / Programma", 100 / 8}};
  for (size_t i = 0; i < 2; ++i) {
    const std::vector<std::string> rows = Rows(run.screens[i]);
    ASSERT_GT(rows.size(), 13u);
    EXPECT_NE(rows[13].find(helps[i].first), std::string::npos) << run.screens[i];
    EXPECT_EQ(rows[13].find_first_not_of(' '), helps[i].second) << helps[i].first;
  }
}

TEST(GeometryTable, ScreensPickTheirRowAndUnknownScreensRowFour) {
  EXPECT_EQ(SelectScreenSizeIndex(1920, 1080), 17u);
  const GeometryRow& full = GeometryTable[17];
  EXPECT_EQ((std::vector<int32_t>{full.main.x, full.main.y, full.main.width, full.main.height}),
            (std::vector<int32_t>{250, 0, 850, 760}));
  EXPECT_EQ(SelectScreenSizeIndex(1366, 768), 4u);
  EXPECT_EQ(SelectScreenSizeIndex(768, 1024), 4u);
  const GeometryRow& fallback = GeometryTable[4];
  EXPECT_EQ(
      (std::vector<int32_t>{fallback.main.x, fallback.main.y, fallback.main.width, fallback.main.height}),
      (std::vector<int32_t>{200, 0, 725, 738}));
  // Every row is reachable: no two rows hold the same screen.
  for (int row = 0; row < GeometryRows; ++row) {
    EXPECT_EQ(SelectScreenSizeIndex(GeometryTable[row].screenWidth, GeometryTable[row].screenHeight),
              static_cast<uint32_t>(row));
  }
}

// The command loop and the menu-opening graying address entries by position, so every menu must
// hold the same commands at the same positions (only the language popup's order differs).
TEST(MenuResources, EveryLanguageHasTheSameCommandsInPlace) {
  const uint32_t actions[] = {111, 112, 113, 114, 115, 116, 119, 0, 117, 0, 118};
  const uint32_t ownLanguage[3][2] = {{0, 130}, {2, 131}, {2, 132}};
  for (int m = 0; m < QuadrelMenuCount; ++m) {
    const WsMenuResource& menu = QuadrelMenus[m];
    ASSERT_EQ(menu.count, 5);
    ASSERT_EQ(menu.popups[0].count, 11);
    for (int i = 0; i < 11; ++i) {
      EXPECT_EQ(menu.popups[0].entries[i].command, actions[i]) << menu.id << " position " << i;
      EXPECT_EQ(menu.popups[0].entries[i].label == nullptr, actions[i] == 0);
    }
    ASSERT_EQ(menu.popups[1].count, 3);
    EXPECT_EQ(menu.popups[1].entries[ownLanguage[m][0]].command, ownLanguage[m][1]) << menu.id;
    const uint32_t rest[3][2] = {{64, 129}, {140, 141}, {150, 152}};
    for (int p = 2; p < 5; ++p) {
      ASSERT_EQ(menu.popups[p].count, 2);
      EXPECT_EQ(menu.popups[p].entries[0].command, rest[p - 2][0]);
      EXPECT_EQ(menu.popups[p].entries[1].command, rest[p - 2][1]);
    }
  }
}

}  // namespace
}  // namespace shelltest
