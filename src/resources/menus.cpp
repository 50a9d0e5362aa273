// The three menus. Every menu has the same five popups with the same command numbers; only the
// labels differ, and in the language popup the order of the entries: each menu lists its own
// language at position 0 (Dutch) or 2 (English, German). Labels are Windows-1252 and used exactly as
// written here, blanks included.
#include "resources/resources.h"

namespace {

// clang-format off
constexpr WsMenuEntry kDutchActions[] = {
    {111, " Test 4 algor. met een 1 rest nullen input "},
    {112, " Test 4 algoritmes met binair '1' input "},
    {113, " Test 4 algoritmes met random input "},
    {114, " Test 4 algoritmes midsize random input"},
    {115, " Test SSA met optimale k         "},
    {116, " Test SSA C++ acyclische convolutie  "},
    {119, " Test SSA C++ negacyclische convolution"},
    {0, nullptr},
    {117, " Annuleer berekening "},
    {0, nullptr},
    {118, " Afsluiten "},
};
constexpr WsMenuEntry kEnglishActions[] = {
    {111, " Test 4 algor. with one 1 rest zero's"},
    {112, " Test 4 algorithms with all '1' input"},
    {113, " Test 4 algorithms  with random input"},
    {114, " Test 4 algorithms with midsize random input"},
    {115, " Test SSA with optimal k         "},
    {116, " Test SSA C++ with acyclic convolution"},
    {119, " Test SSA C++ with negacyclic convolution"},
    {0, nullptr},
    {117, "Cancel calculation"},
    {0, nullptr},
    {118, " Exit program "},
};
constexpr WsMenuEntry kGermanActions[] = {
    {111, " Test 4 Algorithmus mit ein bin\xE4r '1' rest Null Input"},
    {112, " Test 4 Algorithmus mit nur bin\xE4r '1' Input "},
    {113, " Test 4 Algorithmus mit random Input        "},
    {114, " Test 4 Algorithmus mit beschr\xE4nkte random Input"},
    {115, " Test SSA mit optimum faktor k  "},
    {116, " Test SSA C++ azyklische Faltung "},
    {119, " Test SSA C++ negazyklische Faltung"},
    {0, nullptr},
    {117, " Berechnung absagen "},
    {0, nullptr},
    {118, " Abschliessen "},
};

constexpr WsMenuEntry kDutchLanguages[] = {
    {130, "Nederlands/Dutch/Holl\xE4ndisch"},
    {131, "English / Englisch / Engels"},
    {132, "Deutsch / German / Duits"},
};
constexpr WsMenuEntry kEnglishLanguages[] = {
    {130, "Dutch/Holl\xE4ndisch/Nederlands"},
    {132, "German / Deutsch / Duits"},
    {131, "English / Englisch / Engels"},
};
constexpr WsMenuEntry kGermanLanguages[] = {
    {130, "Nederlands/Dutch/Holl\xE4ndisch"},
    {131, "English / Englisch / Engels"},
    {132, "Deutsch / German / Duits"},
};

constexpr WsMenuEntry kDutchLog[] = {{64, "Logboek op schijf     "}, {129, "Toon Logboek"}};
constexpr WsMenuEntry kEnglishLog[] = {{64, "Log on disk   "}, {129, "Show Log      "}};
constexpr WsMenuEntry kGermanLog[] = {{64, "Logbuch auf Platte "}, {129, "Zeige Logbuch"}};

constexpr WsMenuEntry kDutchInfo[] = {{140, "Programma"}, {141, "Auteur"}};
constexpr WsMenuEntry kEnglishInfo[] = {{140, "Program  "}, {141, "Author   "}};
constexpr WsMenuEntry kGermanInfo[] = {{140, "Programm"}, {141, "Autor"}};

constexpr WsMenuEntry kDutchHelp[] = {{150, "SSA Algoritme"}, {152, "Dit programma"}};
constexpr WsMenuEntry kEnglishHelp[] = {{150, "SSA  Algorithm"}, {152, "This program  "}};
constexpr WsMenuEntry kGermanHelp[] = {{150, "SSA Algorithmus"}, {152, "Diese Programm"}};

template <int N>
constexpr WsMenuPopup Popup(const char* title, const WsMenuEntry (&entries)[N]) {
  return WsMenuPopup{title, entries, N};
}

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

const WsMenuResource QuadrelMenus[QuadrelMenuCount] = {
    {MenuDutch, kDutchBar, 5},
    {MenuEnglish, kEnglishBar, 5},
    {MenuGerman, kGermanBar, 5},
};
