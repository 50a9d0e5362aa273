// The status line, the screen's last row: what it says in each state (through the headless printed
// screen), in each language, and that it changes nothing of the log: the echoed lines and the log
// file of a run are byte for byte those of the same run without it.
#include <cctype>

#include "program_fixture.h"
#include "resources/commands.h"

namespace shelltest {
namespace {

// The printed screen's last row.
std::string StatusRow(const std::string& screen) {
  const std::vector<std::string> rows = Rows(screen);
  return rows.empty() ? "" : rows.back();
}

uint64_t g_fakeCycles = 0;
uint64_t FakeCycles() {
  return g_fakeCycles += 1000000;
}

class StatusLineTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The cycles-per-second line would differ from run to run with the real counter.
    g_fakeCycles = 0;
    reportCounter_ = FakeCycles;
  }
  void TearDown() override {
    SetStatusLineForTesting(true);
    ProgramTest::TearDown();
  }
};

// Action 1 cancelled at its first poll (the classic run stops before any cycle line), F1, action 1
// again in German: the states of the line, and a log without cycle counts or random numbers.
constexpr const char* kScript =
    "screen\n"
    "poll 1 screen\n"
    "poll 1 117\n"
    "111\n"
    "screen\n"
    "key f1\n"
    "screen\n"
    "close HelpDisp2\n"
    "132\n"
    "poll 1 screen\n"
    "poll 1 117\n"
    "111\n";

TEST_F(StatusLineTest, EachStateShowsOnTheLastRowOfTheScreen) {
  // After the script above, the demonstration of action 6 to its end.
  const ProgramRun run = Run(std::string(kScript) + "poll 1 screen\n116\nscreen\n117\nscreen\n");
  ASSERT_EQ(run.screens.size(), 8u) << run.errors;
  EXPECT_EQ(Rows(run.screens[0]).size(), 48u);
  EXPECT_EQ(StatusRow(run.screens[0]), "F10 Menu  Alt+A Action  F1 Help");
  EXPECT_EQ(StatusRow(run.screens[1]),
            "Action 1: 0:00 | 64 bits | Classic | Test 4 algor. with one 1 rest zero's");
  EXPECT_EQ(StatusRow(run.screens[2]),
            "Action 1: Calculation cancelled after 0:00 | Test 4 algor. with one 1 rest zero's");
  // F1 opened the program help viewer: F1 no longer applies, F6 and F4 do.
  EXPECT_NE(run.screens[3].find("Help Program / Programma"), std::string::npos) << run.screens[3];
  EXPECT_EQ(StatusRow(run.screens[3]), "F10 Menu  Alt+A Action  F6 Next window  F4 Close viewer");
  // German: the action's word, the method and the menu label follow the language.
  EXPECT_EQ(
      StatusRow(run.screens[4]),
      "Aktion 1: 0:00 | 64 bits | Classic | Test 4 Algorithmus mit ein bin\xC3\xA4r '1' rest Null Input");
  EXPECT_EQ(StatusRow(run.screens[5]), "Aktion 6: 0:00 | Test SSA C++ azyklische Faltung");
  EXPECT_EQ(StatusRow(run.screens[6]), "Aktion 6: beendet nach 0:00 | Test SSA C++ azyklische Faltung");
  // The next command brings the keys back, in German.
  EXPECT_EQ(StatusRow(run.screens[7]), "F10 Men\xC3\xBC  Alt+A Aktion  F1 Hilfe");
}

TEST_F(StatusLineTest, TheLogAndTheEchoAreTheSameWithoutTheStatusLine) {
  const ProgramRun with = Run(kScript);
  const std::string withFile = LogFile();
  std::filesystem::remove(kLogFileName);
  g_clockReadings = 0;
  g_fakeCycles = 0;
  SetStatusLineForTesting(false);
  const ProgramRun without = Run(kScript);
  ASSERT_FALSE(with.log.empty());
  EXPECT_EQ(with.log, without.log);
  EXPECT_EQ(withFile, LogFile());
  EXPECT_EQ(with.exitCode, without.exitCode);
  // Only the printed screens differ, in their last row.
  ASSERT_EQ(with.screens.size(), without.screens.size());
  for (size_t i = 0; i < with.screens.size(); ++i) {
    std::vector<std::string> a = Rows(with.screens[i]), b = Rows(without.screens[i]);
    EXPECT_EQ(StatusRow(without.screens[i]), "");
    ASSERT_EQ(a.size(), b.size());
    a.pop_back();
    b.pop_back();
    EXPECT_EQ(a, b) << "screen " << i;
  }
}

// F1 does what the program help entry does, also in a viewer: at most one help viewer at a time.
TEST_F(StatusLineTest, F1OpensTheProgramHelpViewerUnlessAHelpViewerIsOpen) {
  const ProgramRun run = Run("150\nkey f1\nscreen\nclose HelpDisp\n129\nkey f1\nkey f1\nscreen\n");
  ASSERT_EQ(run.screens.size(), 2u) << run.errors;
  EXPECT_EQ(run.screens[0].find("Help Program / Programma"), std::string::npos) << run.screens[0];
  EXPECT_NE(run.screens[0].find("Help Quadrel / Voorbeeld"), std::string::npos) << run.screens[0];
  const size_t at = run.screens[1].find("Help Program / Programma");
  ASSERT_NE(at, std::string::npos) << "F1 in the focused log viewer" << run.screens[1];
  EXPECT_EQ(run.screens[1].find("Help Program / Programma", at + 1), std::string::npos) << run.screens[1];
  EXPECT_NE(run.screens[1].find("Log info"), std::string::npos);
}

// What the run notice of each method shows, in each language: the size grouped as the log groups
// it, the method as the log names it.
struct NoticeCase {
  uint32_t language;
  uint32_t command;
  RunMethod method;
  uint32_t bits;
  const char* row;
};
const NoticeCase kNoticeCases[] = {
    {LanguageEnglish, CmdAction3, RunMethod::kToom3, 67108864,
     "Action 3: 0:00 | 67,108,864 bits | Toom-3 (cannot be interrupted) | Test 4 algorithms  with random "
     "input"},
    {LanguageDutch, CmdAction4, RunMethod::kClassic, 14001,
     "Actie 4: 0:00 | 14.001 bits | Klassiek | Test 4 algoritmes midsize random input"},
    {LanguageGerman, CmdAction5, RunMethod::kSsa, 2145386496,
     "Aktion 5: 0:00 | 2.145.386.496 bits | SSA | Test SSA mit optimum faktor k"},
    {LanguageEnglish, CmdAction2, RunMethod::kKaratsuba, 1482880,
     "Action 2: 0:00 | 1,482,880 bits | Karatsuba | Test 4 algorithms with all '1' input"},
    {LanguageEnglish, CmdAction1, RunMethod::kInput, 3037000480u,
     "Action 1: 0:00 | 3,037,000,480 bits | Test 4 algor. with one 1 rest zero's"},
    {LanguageDutch, CmdAction3, RunMethod::kToom3, 67108864,
     "Actie 3: 0:00 | 67.108.864 bits | Toom-3 (niet te onderbreken) | Test 4 algoritmes met random input"},
    {LanguageGerman, CmdAction7, RunMethod::kToom3, 67108864,
     "Aktion 7: 0:00 | 67.108.864 bits | Toom-3 (nicht unterbrechbar) | Test SSA C++ negazyklische Faltung"},
};

// How an action ended, in each language: an action 1-5 that ran to its end says what its
// comparisons found and that Cancel calculation (the entry's text in the language) enables the
// actions again, before the action's label.
struct EndCase {
  uint32_t language;
  uint32_t command;
  uint32_t code;
  uint32_t compared, differed;
  const char* row;  // UTF-8
};
const EndCase kEndCases[] = {
    {LanguageEnglish, CmdAction4, SquareDone, 1680, 0,
     "Action 4: finished after 0:00, 1,680 products compared, all equal | Cancel calculation enables the "
     "actions | Test 4 algorithms with midsize random input"},
    {LanguageEnglish, CmdAction1, SquareDone, 1680, 3,
     "Action 1: finished after 0:00, 3 of 1,680 differed | Cancel calculation enables the actions | Test 4 "
     "algor. with one 1 rest zero's"},
    {LanguageEnglish, CmdAction5, SquareDone, 0, 0,
     "Action 5: finished after 0:00, nothing compared | Cancel calculation enables the actions | Test SSA "
     "with "
     "optimal k"},
    {LanguageEnglish, CmdAction2, SquareDone, 1, 0,
     "Action 2: finished after 0:00, 1 product compared, equal | Cancel calculation enables the actions | "
     "Test "
     "4 algorithms with all '1' input"},
    {LanguageEnglish, CmdAction3, RunCancel, 9, 0,
     "Action 3: Calculation cancelled after 0:00 | Test 4 algorithms  with random input"},
    {LanguageEnglish, CmdAction3, SquareNoStorage, 9, 0,
     "Action 3: Insufficient storage, calculation end after 0:00 | Test 4 algorithms  with random input"},
    {LanguageEnglish, CmdAction7, SquareDone, 9, 0,
     "Action 7: finished after 0:00 | Test SSA C++ with negacyclic convolution"},
    {LanguageGerman, CmdAction4, SquareDone, 1680, 0,
     "Aktion 4: beendet nach 0:00, 1.680 Produkte verglichen, alle gleich | Berechnung absagen gibt die "
     "Aktionen wieder frei | Test 4 Algorithmus mit beschr\xC3\xA4nkte random Input"},
    {LanguageGerman, CmdAction3, SquareDone, 1680, 12,
     "Aktion 3: beendet nach 0:00, 12 von 1.680 wichen ab | Berechnung absagen gibt die Aktionen wieder frei "
     "| Test 4 Algorithmus mit random Input"},
    {LanguageGerman, CmdAction5, SquareDone, 0, 0,
     "Aktion 5: beendet nach 0:00, nichts verglichen | Berechnung absagen gibt die Aktionen wieder frei | "
     "Test SSA mit optimum faktor k"},
    {LanguageGerman, CmdAction3, RunCancel, 0, 0,
     "Aktion 3: Berechnung abgebrochen nach 0:00 | Test 4 Algorithmus mit random Input"},
    {LanguageGerman, CmdAction3, SquareNoStorage, 0, 0,
     "Aktion 3: Speichergrosse unzureichend, exit nach 0:00 | Test 4 Algorithmus mit random Input"},
    {LanguageGerman, CmdAction7, SquareDone, 0, 0,
     "Aktion 7: beendet nach 0:00 | Test SSA C++ negazyklische Faltung"},
    {LanguageDutch, CmdAction4, SquareDone, 1680, 0,
     "Actie 4: klaar na 0:00, 1.680 producten vergeleken, alle gelijk | Annuleer berekening maakt de acties "
     "weer vrij | Test 4 algoritmes midsize random input"},
    {LanguageDutch, CmdAction2, SquareDone, 1680, 1,
     "Actie 2: klaar na 0:00, 1 van 1.680 verschilden | Annuleer berekening maakt de acties weer vrij | Test "
     "4 algoritmes met binair '1' input"},
    {LanguageDutch, CmdAction5, SquareDone, 0, 0,
     "Actie 5: klaar na 0:00, niets vergeleken | Annuleer berekening maakt de acties weer vrij | Test SSA "
     "met "
     "optimale k"},
    {LanguageDutch, CmdAction3, RunCancel, 0, 0,
     "Actie 3: Berekening afgebroken na 0:00 | Test 4 algoritmes met random input"},
    {LanguageDutch, CmdAction3, SquareNoStorage, 0, 0,
     "Actie 3: Onvoldoende geheugen, berekening gestopt na 0:00 | Test 4 algoritmes met random input"},
    {LanguageDutch, CmdAction3, 12, 0, 0,
     "Actie 3: be\xC3\xABindigd met returncode 12 na 0:00 | Test 4 algoritmes met random input"},
};

// The status line's own English words (the catalogue's and the menus' texts aside).
const char* const kEnglishWords[] = {"finished after",
                                     "after",
                                     "cancelled",
                                     "(cannot be interrupted)",
                                     "products compared",
                                     "product compared",
                                     "all equal",
                                     "differed",
                                     "nothing compared",
                                     "enables the actions",
                                     "Menu",
                                     "Action",
                                     "Next window",
                                     "Close viewer",
                                     "return code"};

// Whether `word` stands in `row` as a word of its own (not inside a longer one).
bool HasWord(const std::string& row, const std::string& word) {
  for (size_t at = row.find(word); at != std::string::npos; at = row.find(word, at + 1)) {
    const bool before = at == 0 || !std::isalpha(static_cast<unsigned char>(row[at - 1]));
    const size_t end = at + word.size();
    const bool after = end == row.size() || !std::isalpha(static_cast<unsigned char>(row[end]));
    if (before && after) return true;
  }
  return false;
}

TEST(StatusLineEnds, EachEndSaysHowInOneLanguage) {
  PlatformOptions options;
  options.backEnd = PlatformBackEnd::kHeadless;
  options.screenWidth = 8 * 200;  // room for the whole line
  ASSERT_TRUE(PlatformStart(&options));
  StatusStart();
  for (const EndCase& c : kEndCases) {
    SetLanguage(c.language);
    ProductsCompared = c.compared;
    ProductsDiffered = c.differed;
    StatusActionBegins(c.command);
    StatusActionEnds(c.code);
    const std::string row = StatusRow(WsComposeScreen());
    EXPECT_EQ(row, c.row);
    if (c.language != LanguageEnglish) {
      for (const char* word : kEnglishWords) EXPECT_FALSE(HasWord(row, word)) << word << " in " << row;
    }
  }
  ProductsCompared = ProductsDiffered = 0;
  StatusStop();
  SetLanguage(LanguageEnglish);
  PlatformShutdown();
}

// The key hints in each language: the Action and Help menus by their titles in the menu bar (the
// Dutch bar's "Help" among them), the rest the status line's own words.
TEST(StatusLineEnds, TheKeysAreNamedInTheCurrentLanguage) {
  struct Case {
    uint32_t language;
    uint32_t viewers;
    const char* row;  // UTF-8
  } const cases[] = {
      {LanguageEnglish, 0, "F10 Menu  Alt+A Action  F1 Help"},
      {LanguageEnglish, HelpViewerOpen, "F10 Menu  Alt+A Action  F6 Next window  F4 Close viewer"},
      {LanguageGerman, 0, "F10 Men\xC3\xBC  Alt+A Aktion  F1 Hilfe"},
      {LanguageGerman, LogViewerOpen,
       "F10 Men\xC3\xBC  Alt+A Aktion  F6 N\xC3\xA4"
       "chstes Fenster  F4 Fenster schlie\xC3\x9F"
       "en  F1 Hilfe"},
      {LanguageDutch, 0, "F10 Menubalk  Alt+A Actie  F1 Help"},
      {LanguageDutch, LogViewerOpen | HelpViewerOpen,
       "F10 Menubalk  Alt+A Actie  F6 Volgend venster  F4 Venster sluiten"},
  };
  PlatformOptions options;
  options.backEnd = PlatformBackEnd::kHeadless;
  ASSERT_TRUE(PlatformStart(&options));
  StatusStart();
  for (const Case& c : cases) {
    SetLanguage(c.language);
    ViewerOpenFlags = c.viewers;
    StatusClockMeasured();
    const std::string row = StatusRow(WsComposeScreen());
    EXPECT_EQ(row, c.row);
    // "Help" is the Dutch menu bar's own title.
    if (c.language != LanguageEnglish) {
      for (const char* word : {"Menu", "Action", "Next window", "Close viewer"})
        EXPECT_FALSE(HasWord(row, word)) << word << " in " << row;
    }
  }
  ViewerOpenFlags = 0;
  StatusStop();
  SetLanguage(LanguageEnglish);
  PlatformShutdown();
}

TEST(StatusLineNotices, TheRunNoticeShowsSizeAndMethodInTheCurrentLanguage) {
  PlatformOptions options;
  options.backEnd = PlatformBackEnd::kHeadless;
  ASSERT_TRUE(PlatformStart(&options));
  StatusStart();
  for (const NoticeCase& c : kNoticeCases) {
    SetLanguage(c.language);
    StatusActionBegins(c.command);
    RunNotice(c.method, c.bits);
    EXPECT_EQ(StatusRow(WsComposeScreen()), c.row);
    StatusActionEnds(RunCancel);
  }
  StatusStop();
  RunNotice(RunMethod::kSsa, 64);  // no hook any more: nothing happens
  SetLanguage(LanguageEnglish);
  PlatformShutdown();
}

}  // namespace
}  // namespace shelltest
