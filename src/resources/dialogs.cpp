// The six information dialogs. All share one shape: 200 x 100 dialog units at (47, 140), centred
// static lines 8 units high, and one default "OK" button (command 1) at (72, 76), 50 x 14.
// Program dialogs: 142 English, 143 Dutch, 144 German; author dialogs: 145, 146, 147 likewise.
#include "resources/resources.h"

namespace {

// Fixes the height at 8 and turns centring on, so the tables give only position, width and text.
// Their rows start at least 10 units apart, which leaves 2 units free between them.
constexpr WsDialogText Line(int16_t x, int16_t y, int16_t width, const char* text) {
  return WsDialogText{x, y, width, 8, text, true};
}

// Shared by all six dialogs. It spans x 72 to 122, so its middle is 97, as for a row at x 33 with
// width 128. The lowest row ends at 62 + 8 = 70, above the button's top at 76.
constexpr WsDialogButton kOk[] = {{1, "OK", 72, 76, 50, 14, true}};

// clang-format off
constexpr WsDialogText kProgramEnglish[] = {
    Line(10, 22, 180, "Program name: Quadrel"),
    Line(33, 32, 128, "Version:  3.0, april 2014"),
    Line(33, 42, 128, "(c) 2014-2026 Quadrel developers"),
    Line(33, 52, 128, "Written in C++"),
    Line(22, 62, 150, "Tested under Windows XP, Windows 7 & 8"),
};
constexpr WsDialogText kProgramDutch[] = {
    Line(33, 14, 128, "Programmanaam: Quadrel"),
    Line(33, 32, 128, "Versie:   3.0,  april 2014"),
    Line(33, 42, 128, "(c) 2014-2026 de Quadrel-makers"),
    Line(33, 52, 128, "Geschreven in C++"),
    Line(22, 62, 150, "Getest onder Windows XP, Windows 7 & 8"),
};
constexpr WsDialogText kProgramGerman[] = {
    Line(33, 14, 128, "Programmname: Quadrel"),
    Line(33, 32, 128, "Version:  3.0, April 2014"),
    Line(33, 42, 128, "(c) 2014-2026 Quadrel-Entwickler"),
    Line(33, 52, 128, "Geschrieben in C++"),
    Line(22, 62, 150, "Testet unter Windows XP, Windows 7 & 8 "),
};
constexpr WsDialogText kAuthorEnglish[] = {
    Line(33, 22, 128, "Author: the Quadrel developers"),
    Line(33, 32, 128, "Born: 2014, on the Internet"),
    Line(33, 42, 128, "E-mail: through the bug tracker"),
};
constexpr WsDialogText kAuthorDutch[] = {
    Line(33, 22, 128, "Auteur: de Quadrel-makers"),
    Line(33, 32, 128, "Geboren: 2014, op het Internet"),
    Line(33, 42, 128, "E-mail: via de bugtracker"),
};
// The bugtracker literal is split after \xFC because a hex escape takes in every hex digit that
// follows: the b and e of "ber" would become part of the number.
constexpr WsDialogText kAuthorGerman[] = {
    Line(33, 22, 128, "Autor: die Quadrel-Entwickler"),
    Line(33, 32, 128, "Geboren: 2014, im Internet"),
    Line(33, 42, 128, "E-Mail: \xFC" "ber den Bugtracker"),
};
// clang-format on

template <int N>
constexpr WsDialogResource Dialog(uint32_t id, const char* caption, const WsDialogText (&texts)[N]) {
  // N is deduced from the table, so an added row is counted by itself: 5 for the program texts, 3
  // for the author texts.
  return WsDialogResource{id, caption, 47, 140, 200, 100, texts, N, kOk, 1};
}

}  // namespace

// RegisterQuadrelResources passes this table on with QuadrelDialogCount, so rows and count must
// change together; a missing row would be registered as an all-zero dialog.
const WsDialogResource QuadrelDialogs[QuadrelDialogCount] = {
    Dialog(DialogProgramEnglish, "  Program  ", kProgramEnglish),
    Dialog(DialogProgramDutch, "  Programma  ", kProgramDutch),
    Dialog(DialogProgramGerman, "  Programm   ", kProgramGerman),
    Dialog(DialogAuthorEnglish, "  Author  ", kAuthorEnglish),
    Dialog(DialogAuthorDutch, "  Auteur  ", kAuthorDutch),
    Dialog(DialogAuthorGerman, "  Autor   ", kAuthorGerman),
};
