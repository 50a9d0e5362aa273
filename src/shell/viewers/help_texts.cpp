// The six help texts: algorithm help and program help, each in Dutch, English and German. Each text
// is 37 lines of 57 Windows-1252 characters, filled with blanks, with no line ends (2,109 bytes).
// Titles are centred by leading blanks; a paragraph starts four blanks in, its continuation lines
// one blank in. The lines below are laid out into that form at compile time.
#include <array>
#include <cstddef>

#include "log/log.h"
#include "shell/viewers/viewers.h"

namespace {

// Provides the help viewers' text as fixed character grids in which row i starts at offset i *
// HelpTextColumns, so a reader never has to search for a line. The texts are written as lists of
// HelpLine entries; LinesFit checks each list against the grid and Layout pads it into a full
// array. The arrays are constants, so HelpText only chooses one and hands out its address. No
// state changes, and no call has to come first.
constexpr int kHelpChars = HelpTextLines * HelpTextColumns;

// One source line before layout. Its row is its index in the list, so inserting an entry moves
// every later one down.
struct HelpLine {
  const char* text;
  // Body lines leave this out and keep the blanks typed in the literal; a title is typed without
  // them because Layout adds its own.
  bool title = false;
};

// Counts bytes, which are also columns because Windows-1252 has one byte per character: \xF6
// counts as one. The same letter in UTF-8 would count as two and upset both the width check and
// the centring.
constexpr int Length(const char* text) {
  int n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

// The array is taken by reference so that its line count N is deduced. Exactly 37 lines, or a line
// of exactly 57 characters, still pass.
template <size_t N>
constexpr bool LinesFit(const HelpLine (&lines)[N]) {
  if (N > HelpTextLines) return false;
  for (const HelpLine& line : lines) {
    if (Length(line.text) > HelpTextColumns) return false;
  }
  return true;
}

// Needs a list that passes LinesFit: the last of 58 characters would land in column 0 of the next
// row. The result has no terminating NUL, so readers must go by the fixed sizes.
template <size_t N>
constexpr std::array<char, kHelpChars> Layout(const HelpLine (&lines)[N]) {
  std::array<char, kHelpChars> text{};
  // Blanks go in first, so short lines, empty entries and the rows past N need no padding of their
  // own. The {} alone would leave NUL characters there.
  for (char& c : text) c = ' ';
  for (size_t i = 0; i < N; ++i) {
    const int length = Length(lines[i].text);
    // An odd blank goes to the right: "DOEL PROGRAMMA" has 14 characters, so it starts at (57 -
    // 14) / 2 = 21 and leaves 22 blanks after it.
    const int start = lines[i].title ? (HelpTextColumns - length) / 2 : 0;
    // The first letter of a paragraph in row 2, four blanks in, lands at 2 * 57 + 0 + 4 = 118.
    for (int j = 0; j < length; ++j) text[i * HelpTextColumns + start + j] = lines[i].text[j];
  }
  return text;
}

// clang-format off
constexpr HelpLine kAlgorithmDutch[] = {
    {"Sch\xF6nhage Strassen Algoritme (SSA)", true},
    {""},
    {"    Het Sch\xF6nhage Strassen algoritme is een methode om"},
    {" zeer grote getallen veel sneller met elkaar te"},
    {" vermenigvuldigen dan met de gewone methoden. Het is"},
    {" genoemd naar zijn twee uitvinders."},
    {"    Met de gewone methode (de schoolmethode) duurt het"},
    {" vermenigvuldigen van getallen die twee keer zo lang"},
    {" zijn vier keer zo lang. Bij SSA groeit de rekentijd"},
    {" maar weinig sneller dan de lengte van de getallen."},
    {"    Het algoritme werd in 1971 bedacht door Arnold"},
    {" Sch\xF6nhage en Volker Strassen en in dat jaar"},
    {" gepubliceerd in het tijdschrift Computing."},
    {"    Voor getallen vanaf ongeveer 30.000 cijfers is het"},
    {" in de praktijk de snelste methode; voor kleinere"},
    {" getallen zijn Karatsuba en Toom-3 sneller. De precieze"},
    {" grens hangt af van de processor."},
    {"    Het algoritme berust op de snelle Fourier-"},
    {" transformatie (FFT), hier uitgevoerd als een"},
    {" getaltheoretische transformatie modulo 2^n+1, zodat"},
    {" er exact met gehele getallen wordt gerekend. Het"},
    {" wordt gebruikt bij het zoeken naar Mersenne-"},
    {" priemgetallen en bij het berekenen van zeer veel"},
    {" decimalen van het getal pi. De rekentijd groeit als"},
    {" N log N log log N voor getallen van N cijfers."},
};

constexpr HelpLine kAlgorithmEnglish[] = {
    {"Sch\xF6nhage Strassen Algorithm", true},
    {""},
    {"    See Wikipedia, article Sch\xF6nhage-Strassen algorithm"},
};

// A hex escape takes in every hex digit that follows it. Here the g ends \xFC; before a digit or a
// letter a to f the literal would have to be split.
constexpr HelpLine kAlgorithmGerman[] = {
    {"Sch\xF6nhage Strassen Algorithmus", true},
    {""},
    {"    Information nicht verf\xFCgbar."},
};

constexpr HelpLine kProgramEnglish[] = {
    {"PURPOSE OF THE PROGRAM", true},
    {""},
    {"    This program tests the squaring of big numbers with"},
    {" the Sch\xF6nhage-Strassen algorithm (SSA). The algorithm"},
    {" exists in two implementations, one of them in the Zel"},
    {" library."},
    {"    The program also calls the classic, Karatsuba and"},
    {" Toom3 squaring functions of the Zel library, so that"},
    {" all four methods can be compared."},
    {"    Big numbers are generated and squared by all four"},
    {" functions; the results are compared with each other"},
    {" and every difference is reported in the log."},
    {""},
    {"    The processor cycles used by each function are"},
    {" reported as well, one log line per run."},
    {""},
    {"The following functions can be selected:"},
    {"Action 1. Input with a single one bit and all other"},
    {"          bits zero."},
    {"Action 2. Input of all one bits."},
    {"Action 3. Random input."},
    {"Action 4. Random input, zoomed in on midsize inputs"},
    {"          (100 to 14,000 bits)."},
    {"Action 5. Only SSA, with the optimum value of k for"},
    {"          every size."},
    {"Action 6. SSA with acyclic convolution, step by step,"},
    {"          with decimal dumps in the log."},
    {"Action 7. SSA with negacyclic convolution, step by"},
    {"          step, with decimal dumps in the log."},
};

// The figures in this text, such as 2^928+1, are plain characters not tied to any constant, so a
// change to the actions needs an edit here and in the English list.
constexpr HelpLine kProgramDutch[] = {
    {"DOEL PROGRAMMA", true},
    {""},
    {"    Dit programma test het kwadrateren van grote"},
    {" getallen met het Sch\xF6nhage-Strassen algoritme (SSA)."},
    {" Het algoritme bestaat in twee uitvoeringen, waarvan"},
    {" een in de Zel-bibliotheek."},
    {"    Het programma roept ook de klassieke, de Karatsuba-"},
    {" en de Toom3-kwadratering van de Zel-bibliotheek aan,"},
    {" zodat alle vier methoden vergeleken kunnen worden."},
    {"    Er worden grote getallen gemaakt en door alle vier"},
    {" functies gekwadrateerd; de uitkomsten worden met"},
    {" elkaar vergeleken en elk verschil wordt in het"},
    {" logboek gemeld."},
    {"    Ook het aantal processorcycli dat elke functie"},
    {" gebruikt wordt gemeld, een regel in het logboek per"},
    {" berekening, zodat de snelheid van de methoden naast"},
    {" elkaar gezet kan worden."},
    {""},
    {"De volgende functies kunnen worden gekozen:"},
    {""},
    {"1. Invoer met een enkele bit 1 en alle andere bits"},
    {"   nul."},
    {"2. Invoer met alleen bits 1."},
    {"3. Willekeurige (random) invoer."},
    {"4. Willekeurige invoer, ingezoomd op middelgrote"},
    {"   getallen (100 tot 14.000 bits)."},
    {"5. Alleen SSA, met de optimale waarde van k voor"},
    {"   elke grootte."},
    {"6. SSA met acyclische convolutie, stap voor stap,"},
    {"   met decimale afdrukken in het logboek."},
    {"7. SSA met negacyclische convolutie, stap voor stap,"},
    {"   met decimale afdrukken in het logboek; het"},
    {"   kwadraat wordt modulo 2^928+1 berekend en met de"},
    {"   klassieke kwadratering vergeleken, zodat het"},
    {"   verschil met het oog te controleren is (zie"},
    {"   Help, SSA Algoritme)."},
};

constexpr HelpLine kProgramGerman[] = {
    {"Test Programm Sch\xF6nhage Strassen Algorithmus", true},
    {""},
    {"    Information nicht verf\xFCgbar."},
};
// clang-format on

static_assert(LinesFit(kAlgorithmDutch) && LinesFit(kAlgorithmEnglish) && LinesFit(kAlgorithmGerman));
static_assert(LinesFit(kProgramDutch) && LinesFit(kProgramEnglish) && LinesFit(kProgramGerman));
// Pins the entry count, so a line lost or added by accident stops the build; an intended change
// must update the number too.
static_assert(sizeof kAlgorithmDutch / sizeof(HelpLine) == 25);  // title, blank, 23 lines
static_assert(sizeof kProgramEnglish / sizeof(HelpLine) == 29);  // lines 29-36 stay empty
static_assert(sizeof kProgramDutch / sizeof(HelpLine) == 36);    // line 36 stays empty

// The order is fixed by the indices in HelpText: rows are algorithm then program help, columns
// Dutch, English, German.
constexpr std::array<char, kHelpChars> kTexts[2][3] = {
    {Layout(kAlgorithmDutch), Layout(kAlgorithmEnglish), Layout(kAlgorithmGerman)},
    {Layout(kProgramDutch), Layout(kProgramEnglish), Layout(kProgramGerman)},
};

}  // namespace

// The pointer leads to constant static storage, so it stays valid for the whole run and must not
// be freed.
const char* HelpText(int help, uint32_t language) {
  // An unknown language falls to column 1, English, so the index stays within 0 to 2.
  const int column = language == LanguageDutch ? 0 : language == LanguageGerman ? 2 : 1;
  return kTexts[help == 0 ? 0 : 1][column].data();
}
