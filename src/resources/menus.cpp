// The three menus. Every menu has the same five popups with the same command numbers; only the
// labels differ, and in the language popup the order of the entries: each menu lists its own
// language at position 0 (Dutch) or 2 (English, German). Labels are Windows-1252 and used exactly as
// written here, blanks included.
#include "resources/commands.h"
#include "resources/resources.h"

namespace {

// clang-format off
constexpr WsMenuEntry kDutchActions[] = {
    {CmdAction1, " Test 4 algor. met een 1 rest nullen input "},
    {CmdAction2, " Test 4 algoritmes met binair '1' input "},
    {CmdAction3, " Test 4 algoritmes met random input "},
    {CmdAction4, " Test 4 algoritmes midsize random input"},
    {CmdAction5, " Test SSA met optimale k         "},
    {CmdAction6, " Test SSA C++ acyclische convolutie  "},
    {CmdAction7, " Test SSA C++ negacyclische convolution"},
    {0, nullptr},
    {CmdCancel, " Annuleer berekening "},
    {0, nullptr},
    {CmdExit, " Afsluiten "},
};
// The rows with 0 and nullptr carry no command or label, but they count as entries and hold a
// position, which makes 11 here. They set cancel and exit apart from the tests. The numbers do not
// follow the positions: action 7 is 119 and stands before cancel, 117.
constexpr WsMenuEntry kEnglishActions[] = {
    {CmdAction1, " Test 4 algor. with one 1 rest zero's"},
    {CmdAction2, " Test 4 algorithms with all '1' input"},
    {CmdAction3, " Test 4 algorithms  with random input"},
    {CmdAction4, " Test 4 algorithms with midsize random input"},
    {CmdAction5, " Test SSA with optimal k         "},
    {CmdAction6, " Test SSA C++ with acyclic convolution"},
    {CmdAction7, " Test SSA C++ with negacyclic convolution"},
    {0, nullptr},
    {CmdCancel, "Cancel calculation"},
    {0, nullptr},
    {CmdExit, " Exit program "},
};
// \xE4 needs no split literal here, because the r or n after it is not a hex digit and ends the
// escape.
constexpr WsMenuEntry kGermanActions[] = {
    {CmdAction1, " Test 4 Algorithmus mit ein bin\xE4r '1' rest Null Input"},
    {CmdAction2, " Test 4 Algorithmus mit nur bin\xE4r '1' Input "},
    {CmdAction3, " Test 4 Algorithmus mit random Input        "},
    {CmdAction4, " Test 4 Algorithmus mit beschr\xE4nkte random Input"},
    {CmdAction5, " Test SSA mit optimum faktor k  "},
    {CmdAction6, " Test SSA C++ azyklische Faltung "},
    {CmdAction7, " Test SSA C++ negazyklische Faltung"},
    {0, nullptr},
    {CmdCancel, " Berechnung absagen "},
    {0, nullptr},
    {CmdExit, " Abschliessen "},
};

constexpr WsMenuEntry kDutchLanguages[] = {
    {CmdLanguageDutch, "Nederlands/Dutch/Holl\xE4ndisch"},
    {CmdLanguageEnglish, "English / Englisch / Engels"},
    {CmdLanguageGerman, "Deutsch / German / Duits"},
};
// German comes before English here, so a position does not give the command: position 1 is 132 in
// this menu but 131 in the Dutch and German ones. Code that needs the language must use the
// command number.
constexpr WsMenuEntry kEnglishLanguages[] = {
    {CmdLanguageDutch, "Dutch/Holl\xE4ndisch/Nederlands"},
    {CmdLanguageGerman, "German / Deutsch / Duits"},
    {CmdLanguageEnglish, "English / Englisch / Engels"},
};
constexpr WsMenuEntry kGermanLanguages[] = {
    {CmdLanguageDutch, "Nederlands/Dutch/Holl\xE4ndisch"},
    {CmdLanguageEnglish, "English / Englisch / Engels"},
    {CmdLanguageGerman, "Deutsch / German / Duits"},
};

// CommandLoop acts on CmdLogOnDisk itself, by requesting disk logging and starting the log. It has
// no branch for CmdShowLog, whose 129 lies just below the language range 130 to 132 tested there.
constexpr WsMenuEntry kDutchLog[] = {{CmdLogOnDisk, "Logboek op schijf     "}, {CmdShowLog, "Toon Logboek"}};
constexpr WsMenuEntry kEnglishLog[] = {{CmdLogOnDisk, "Log on disk   "}, {CmdShowLog, "Show Log      "}};
constexpr WsMenuEntry kGermanLog[] = {{CmdLogOnDisk, "Logbuch auf Platte "}, {CmdShowLog, "Zeige Logbuch"}};

// The two commands are the same in every language, although each language has its own pair of
// dialogs; the number alone therefore does not say which dialog is meant.
constexpr WsMenuEntry kDutchInfo[] = {{CmdInfoProgram, "Programma"}, {CmdInfoAuthor, "Auteur"}};
constexpr WsMenuEntry kEnglishInfo[] = {{CmdInfoProgram, "Program  "}, {CmdInfoAuthor, "Author   "}};
constexpr WsMenuEntry kGermanInfo[] = {{CmdInfoProgram, "Programm"}, {CmdInfoAuthor, "Autor"}};

constexpr WsMenuEntry kDutchHelp[] = {{CmdHelpAlgorithm, "SSA Algoritme"}, {CmdHelpProgram, "Dit programma"}};
constexpr WsMenuEntry kEnglishHelp[] = {{CmdHelpAlgorithm, "SSA  Algorithm"}, {CmdHelpProgram, "This program  "}};
constexpr WsMenuEntry kGermanHelp[] = {{CmdHelpAlgorithm, "SSA Algorithmus"}, {CmdHelpProgram, "Diese Programm"}};

// Taking the entries as an array reference lets the compiler deduce N, so an entry added to a
// popup, blank rows included, needs no count changed by hand.
template <int N>
constexpr WsMenuPopup Popup(const char* title, const WsMenuEntry (&entries)[N]) {
  // The entries are referred to, not copied, so they must be tables with static storage like those
  // above.
  return WsMenuPopup{title, entries, N};
}

// The bars keep the same popup order: actions, languages, log, info, help. A popup added to one
// bar belongs at the same place in the other two.
constexpr WsMenuPopup kDutchBar[] = {
    Popup(" Actie ", kDutchActions),
    Popup(" Taal/Language/Sprache ", kDutchLanguages),
    Popup(" Logboek ", kDutchLog),
    Popup(" Info ", kDutchInfo),
    Popup(" Help ", kDutchHelp),
};
constexpr WsMenuPopup kEnglishBar[] = {
    Popup(" Action ", kEnglishActions),
    Popup(" Language/Sprache/Taal ", kEnglishLanguages),
    Popup(" Program Log ", kEnglishLog),
    Popup(" Info ", kEnglishInfo),
    Popup(" Help ", kEnglishHelp),
};
constexpr WsMenuPopup kGermanBar[] = {
    Popup(" Aktion ", kGermanActions),
    Popup(" Sprache / Language / Taal ", kGermanLanguages),
    Popup(" Logbuch ", kGermanLog),
    Popup(" Auskunft ", kGermanInfo),
    Popup(" Hilfe ", kGermanHelp),
};
// clang-format on

}  // namespace

// The 5 is written by hand, unlike the entry counts that Popup deduces, so it must change with the
// length of the bars; a number too large would let a reader run past the end. The identifiers are
// not indexes plus 250: German is at index 2 but has 253.
const WsMenuResource QuadrelMenus[QuadrelMenuCount] = {
    {MenuDutch, kDutchBar, 5},
    {MenuEnglish, kEnglishBar, 5},
    {MenuGerman, kGermanBar, 5},
};
