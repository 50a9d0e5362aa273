// The status line: the screen's last row says what the program does.
//
//   at start      "Measuring the processor clock…" until the clock's cycles per second are known
//   idle          the keys that apply: F10 Menu, Alt+A Action, F6 and F4 while a viewer is open, F1
//                 while no help viewer is open
//   running       "Action 3: 0:12 | 1,482,880 bits | Karatsuba | Test 4 algorithms  with random
//                 input": the time since the action began first, so that a narrow screen keeps it;
//                 Toom-3, which never polls, shows "Toom-3 (cannot be interrupted)"
//   ended         "Action 3: Calculation cancelled after 0:12 | <label>", until the next key or
//                 command; an action 1-5 that ran to its end also says what its comparisons found
//                 and that Cancel calculation enables the seven action entries again, which stay
//                 dimmed until then: "Action 4: finished after 1:58, 420 products compared, all
//                 equal | Cancel calculation enables the actions | <label>" (the verdict and the
//                 hint before the label, which a narrow screen cuts first)
//
// Every word of a line follows the current language. Texts that the catalogue or the menus hold
// are taken from them: the action's word ("Actie 1:", message 48), the cancel (message 18), refused
// storage (message 81), the menu titles in the key hints, the action's entry and the Cancel
// calculation entry; the rest are the status line's own texts, in the tables below. Sizes and
// counts are grouped with the current separator, as the log groups them.
//
// Cost during a run: the text changes only between runs (the run notice, drawn at once only before
// a run long enough to be watched, see kWatchableBits) and from the poll, at most once a second. A
// poll counts down; every so many polls (see kMaxStride) it reads the cycle counter and compares it
// with the counter value at which the shown second runs out; only then does it read the clock and
// draw.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "actions/actions.h"
#include "base/cycle_counter.h"
#include "base/process_state.h"
#include "base/run_notice.h"
#include "base/status_codes.h"
#include "log/log.h"
#include "resources/commands.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewers/viewers.h"

int32_t StatusPollCountdown = 1;

namespace {

using Clock = std::chrono::steady_clock;

// The status line's own texts, Windows-1252, by language. A "%s" stands for a number or a menu
// entry's text.
struct StatusTexts {
  const char* classic;
  const char* finishedAfter;  // "finished after 1:58"
  const char* after;          // "Calculation cancelled after 0:42"
  const char* noStorage;      // refused storage, where the catalogue's text does not say it
  const char* returnCode;     // "ended with return code 12"
  const char* notInterrupted;
  const char* comparedOne;  // the verdicts
  const char* comparedAll;
  const char* differed;  // "%s of %s differed"
  const char* nothing;
  const char* enables;  // "%s enables the actions", the Cancel calculation entry's text in it
  const char* menu;     // the key hints' own words
  const char* nextWindow;
  const char* closeViewer;
};
// The Dutch block of the catalogue holds "Trace 01" as message 81, which tells a user nothing, so
// the Dutch line has its own text for refused storage; English and German take message 81.
// clang-format off
constexpr StatusTexts kEnglishTexts{
    "Classic", "finished after", "after", nullptr, "ended with return code", " (cannot be interrupted)",
    "1 product compared, equal", "%s products compared, all equal", "%s of %s differed", "nothing compared",
    "%s enables the actions", "Menu", "Next window", "Close viewer"};
constexpr StatusTexts kDutchTexts{
    "Klassiek", "klaar na", "na", "Onvoldoende geheugen, berekening gestopt", "be\xEBindigd met returncode",
    " (niet te onderbreken)",
    "1 product vergeleken, gelijk", "%s producten vergeleken, alle gelijk", "%s van %s verschilden",
    "niets vergeleken", "%s maakt de acties weer vrij", "Menubalk", "Volgend venster", "Venster sluiten"};
constexpr StatusTexts kGermanTexts{
    "Classic", "beendet nach", "nach", nullptr, "beendet mit Returncode", " (nicht unterbrechbar)",
    "1 Produkt verglichen, gleich", "%s Produkte verglichen, alle gleich", "%s von %s wichen ab",
    "nichts verglichen", "%s gibt die Aktionen wieder frei", "Men\xFC", "N\xE4" "chstes Fenster",
    "Fenster schlie\xDF" "en"};
// clang-format on

constexpr char kMeasuring[] = "Measuring the processor clock\x85";
constexpr double kAssumedCyclesPerSecond = 3e9;  // until the start-up has measured the counter
// The poll reads the cycle counter every `stride` polls: the stride doubles while that many polls
// take less than a quarter of a millisecond and halves when they take more than one, so the counter
// is read about every 0.25 to 1 ms and a poll costs a decrement. It starts from 1 at every run.
constexpr int32_t kMaxStride = 256;
constexpr double kShortLook = 0.00025, kLongLook = 0.001;  // seconds
// A run of a million bits or more takes long enough to be watched (a Toom-3 run then more than a few
// hundredths of a second): its notice is drawn at once. A smaller run's notice goes out with the
// next screen update, so that no terminal output comes right before a short timed run.
constexpr uint32_t kWatchableBits = 1000000;

enum class State { kStart, kIdle, kRunning, kEnded };

struct Status {
  bool enabled = true;
  State state = State::kStart;
  bool endedThisMessage = false;
  uint32_t command = 0;  // of the running or ended action
  RunMethod method = RunMethod::kInput;
  bool haveSize = false;
  uint32_t bits = 0;
  Clock::time_point started{};
  uint64_t startedCycles = 0;
  int64_t shownSeconds = -1;
  double cyclesPerSecond = 0;
  Clock::time_point clockFrom{};
  uint64_t clockFromCycles = 0;
  uint64_t dueCycles = UINT64_MAX;  // the counter value at which the shown second runs out
  uint64_t lastLookCycles = 0;
  int32_t stride = 1;
};
Status g_status;

const StatusTexts& Texts() {
  return CurrentLanguage == LanguageDutch    ? kDutchTexts
         : CurrentLanguage == LanguageGerman ? kGermanTexts
                                             : kEnglishTexts;
}

void Show(const std::string& text, bool drawNow = true) {
  if (g_status.enabled) WsSetStatusText(text.data(), static_cast<int>(text.size()), drawNow);
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A message's text in the current language, without the blanks around it.
std::string CatalogueText(uint8_t message) {
  const uint8_t* record = CatalogueRecord(CurrentLanguage, message);
  return Trimmed(std::string(reinterpret_cast<const char*>(record + 1), TextChars));
}

// `format` with its "%s" replaced by the texts in order.
std::string Filled(const char* format, std::initializer_list<std::string> texts) {
  std::string out = format;
  for (const std::string& text : texts) {
    const size_t at = out.find("%s");
    if (at == std::string::npos) break;
    out.replace(at, 2, text);
  }
  return out;
}

std::string Grouped(uint32_t value) {
  char grouped[13];
  GroupedNumberField(value, grouped);
  return Trimmed(std::string(grouped, sizeof grouped));
}

const WsMenuResource* CurrentMenu() {
  const uint32_t id = CurrentLanguage == LanguageDutch    ? MenuDutch
                      : CurrentLanguage == LanguageGerman ? MenuGerman
                                                          : MenuEnglish;
  for (const WsMenuResource& menu : QuadrelMenus)
    if (menu.id == id) return &menu;
  return nullptr;
}

// The title of the menu bar's popup at `position` in the current language.
std::string BarTitle(int position) {
  const WsMenuResource* menu = CurrentMenu();
  return menu && position < menu->count ? Trimmed(menu->popups[position].title) : "";
}

// A command's entry in the menu of the current language.
std::string MenuLabel(uint32_t command) {
  const WsMenuResource* menu = CurrentMenu();
  if (!menu) return "";
  for (int p = 0; p < menu->count; ++p)
    for (int e = 0; e < menu->popups[p].count; ++e)
      if (menu->popups[p].entries[e].command == command && menu->popups[p].entries[e].label)
        return Trimmed(menu->popups[p].entries[e].label);
  return "";
}

int ActionNumber(uint32_t command) {
  return command == CmdAction7 ? 7 : static_cast<int>(command - CmdAction1) + 1;
}

std::string Elapsed(int64_t seconds) {
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return text;
}

int64_t SecondsSinceStart(Clock::time_point now) {
  return std::chrono::duration_cast<std::chrono::seconds>(now - g_status.started).count();
}

std::string MethodName(RunMethod method) {
  switch (method) {
    case RunMethod::kClassic:
      return Texts().classic;
    case RunMethod::kKaratsuba:
      return "Karatsuba";
    case RunMethod::kToom3:
      return std::string("Toom-3") + Texts().notInterrupted;
    case RunMethod::kSsa:
      return "SSA";
    case RunMethod::kInput:
      break;
  }
  return "";
}

// "Action 3:", "Actie 3:", "Aktion 3:": the word of the catalogue's "Action 1:" (message 48, which
// every language block holds; the German block has no text for action 7's message 62).
std::string ActionWord() {
  const std::string first = CatalogueText(MsgAction1);
  return first.substr(0, first.find(' ')) + " " + std::to_string(ActionNumber(g_status.command)) + ":";
}

void ShowRunning(bool drawNow = true) {
  std::string text = ActionWord() + " " + Elapsed(g_status.shownSeconds);
  if (g_status.haveSize) {
    text += " | " + Grouped(g_status.bits) + " bits";
    const std::string method = MethodName(g_status.method);
    if (!method.empty()) text += " | " + method;
  }
  text += " | " + MenuLabel(g_status.command);
  Show(text, drawNow);
}

// The keys: the Action and Help menus by their titles in the menu bar.
void ShowKeys() {
  const StatusTexts& texts = Texts();
  std::string text = std::string("F10 ") + texts.menu + "  Alt+A " + BarTitle(0);
  if (ViewerOpenFlags != 0) text += std::string("  F6 ") + texts.nextWindow + "  F4 " + texts.closeViewer;
  if ((ViewerOpenFlags & HelpViewerOpen) == 0) text += "  F1 " + BarTitle(4);
  Show(text);
}

// What the comparisons of an action 1-5 that ran to its end found.
std::string Verdict() {
  const StatusTexts& texts = Texts();
  if (ProductsCompared == 0) return texts.nothing;
  if (ProductsDiffered > 0)
    return Filled(texts.differed, {Grouped(ProductsDiffered), Grouped(ProductsCompared)});
  if (ProductsCompared == 1) return texts.comparedOne;
  return Filled(texts.comparedAll, {Grouped(ProductsCompared)});
}

// Sets when the poll next looks at the clock: just after the shown second has run out.
void ScheduleTick(Clock::time_point now, uint64_t nowCycles) {
  const double elapsed = std::chrono::duration<double>(now - g_status.started).count();
  if (elapsed >= 0.25)
    g_status.cyclesPerSecond = static_cast<double>(nowCycles - g_status.startedCycles) / elapsed;
  const double toNext = static_cast<double>(g_status.shownSeconds + 1) - elapsed + 0.002;
  const double perSecond = g_status.cyclesPerSecond > 0 ? g_status.cyclesPerSecond : kAssumedCyclesPerSecond;
  const double cycles = (toNext > 0 ? toNext : 0.002) * perSecond;
  g_status.dueCycles = nowCycles + static_cast<uint64_t>(cycles);
}

// From the next poll on, every poll reads the counter until the stride has grown again.
void LookAtEveryPoll() {
  g_status.stride = 1;
  StatusPollCountdown = 1;
  g_status.lastLookCycles = ReadCycleCounter();
}

// Once a second: the new elapsed time.
void Tick(uint64_t nowCycles) {
  const Clock::time_point now = Clock::now();
  const int64_t seconds = SecondsSinceStart(now);
  if (seconds != g_status.shownSeconds) {
    g_status.shownSeconds = seconds;
    // Inside a run: with the next screen update (the Win32 status bar's repaint costs more than a
    // short square), not at once.
    ShowRunning(false);
  }
  ScheduleTick(now, nowCycles);
}

void RunNoticed(RunMethod method, uint32_t inputBits) {
  // Before the run's first counter reading: the Win32 back-end looks at its queue here, for inside
  // the run it looks only once a millisecond of it has passed.
  PlatformNoteRun();
  if (g_status.state != State::kRunning) return;
  g_status.method = method;
  g_status.haveSize = true;
  g_status.bits = inputBits;
  g_status.shownSeconds = SecondsSinceStart(Clock::now());
  ShowRunning(inputBits >= kWatchableBits);
  LookAtEveryPoll();
}

}  // namespace

void StatusMeasuringClock() {
  g_status.clockFrom = Clock::now();
  g_status.clockFromCycles = ReadCycleCounter();
  Show(kMeasuring);
}

void StatusClockMeasured() {
  const uint64_t cycles = ReadCycleCounter() - g_status.clockFromCycles;
  const double seconds = std::chrono::duration<double>(Clock::now() - g_status.clockFrom).count();
  // The start-up waits a second or two for the clock; a shorter span (a test clock) tells nothing.
  g_status.cyclesPerSecond = seconds >= 0.5 ? static_cast<double>(cycles) / seconds : kAssumedCyclesPerSecond;
  g_status.state = State::kIdle;
  ShowKeys();
}

void StatusActionBegins(uint32_t command) {
  if (!g_status.enabled) return;
  g_status.state = State::kRunning;
  g_status.command = command;
  g_status.method = RunMethod::kInput;
  g_status.haveSize = false;
  g_status.started = Clock::now();
  g_status.startedCycles = ReadCycleCounter();
  g_status.shownSeconds = 0;
  ShowRunning();
  ScheduleTick(g_status.started, g_status.startedCycles);
  LookAtEveryPoll();
}

void StatusActionEnds(uint32_t code) {
  if (!g_status.enabled || g_status.state != State::kRunning) return;
  g_status.dueCycles = UINT64_MAX;
  g_status.state = State::kEnded;
  g_status.endedThisMessage = true;
  const StatusTexts& texts = Texts();
  const std::string elapsed = Elapsed(SecondsSinceStart(Clock::now()));
  std::string text = ActionWord() + " ";
  if (code == SquareDone) {
    text += std::string(texts.finishedAfter) + " " + elapsed;
    // Actions 1-5 leave the seven action entries dimmed; the demonstrations do not.
    if (IsLoopAction(g_status.command))
      text += ", " + Verdict() + " | " + Filled(texts.enables, {MenuLabel(CmdCancel)});
  } else if (code == RunCancel) {
    text += CatalogueText(MsgCalculationCancelled) + " " + texts.after + " " + elapsed;
  } else if (code == SquareNoStorage) {
    text += (texts.noStorage ? std::string(texts.noStorage) : CatalogueText(MsgInsufficientStorage)) + " " +
            texts.after + " " + elapsed;
  } else {
    text += std::string(texts.returnCode) + " " + std::to_string(code) + " " + texts.after + " " + elapsed;
  }
  Show(text + " | " + MenuLabel(g_status.command));
}

void StatusAfterMessage(const WsMessage& message) {
  if (!g_status.enabled) return;
  if (g_status.endedThisMessage) {
    g_status.endedThisMessage = false;
    return;
  }
  if (g_status.state == State::kEnded) {
    const uint32_t m = message.message;
    if (m != kWsKeyDown && m != kWsChar && m != kWsCommand && m != kWsClose && m != kWsVScroll) return;
    g_status.state = State::kIdle;
  }
  if (g_status.state == State::kIdle) ShowKeys();
}

void StatusLook() {
  const uint64_t now = ReadCycleCounter();
  const double perSecond = g_status.cyclesPerSecond > 0 ? g_status.cyclesPerSecond : kAssumedCyclesPerSecond;
  const double gap = static_cast<double>(now - g_status.lastLookCycles);
  g_status.lastLookCycles = now;
  if (gap < kShortLook * perSecond && g_status.stride < kMaxStride)
    g_status.stride *= 2;
  else if (gap > kLongLook * perSecond && g_status.stride > 1)
    g_status.stride /= 2;
  StatusPollCountdown = g_status.stride;
  if (g_status.state == State::kRunning && now >= g_status.dueCycles) Tick(now);
}

void StatusStart() {
  const bool enabled = g_status.enabled;
  g_status = Status{};
  g_status.enabled = enabled;
  StatusPollCountdown = 1;
  SetRunNoticeHook(enabled ? RunNoticed : nullptr);
}

void StatusStop() {
  SetRunNoticeHook(nullptr);
  g_status.dueCycles = UINT64_MAX;
}

void SetStatusLineForTesting(bool on) {
  g_status.enabled = on;
}
