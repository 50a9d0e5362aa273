// The headless back-end: standard input is a script of input events, one a line, read only while
// the program waits for a message, so that a script runs the same way every time. The words are
// listed with PlatformScriptLine in platform/script.h and in the README.
//
// Events for the k-th cancellation poll wait in a heap ordered by the poll they are due at (and, at
// one poll, by their lines), so that a line queues its event and a poll takes the due ones in time
// that grows with the log of their number. The program's poll counts down one shared number
// (gPlatformPollCountdown) that reaches 0 exactly at the poll where the nearest event is due; only
// then does PlatformPollDue run, so a poll with nothing due costs a call and one decrement. Events
// due at one poll are delivered one after another, and an end signal stops them (the rest stay
// queued). At most 1,000,000 events wait, in at most 128 MiB; a line beyond gets its note.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/script.h"
#include "platform/ws_internal.h"

namespace ws_own {

static int64_t gPlatformPollCountdown = INT64_MAX / 4;

namespace {

constexpr int64_t kFar = INT64_MAX / 4;
constexpr uint64_t kMaxPollCount = uint64_t{1} << 50;  // far beyond any run, far below kFar

enum class Kind { kCommand, kKey, kMenu, kClose, kFocus, kResize, kScreen };
struct Event {
  Kind kind = Kind::kScreen;
  uint32_t number = 0;
  std::vector<std::pair<uint32_t, uint32_t>> keys;  // key code, modifiers
  std::string target;
  int32_t width = 0, height = 0;
  uint64_t position = 0;  // menu
};
// An event as its line gave it (the words after the count), parsed again when it is due: a short
// text costs less than the parsed form and is checked when its line is read.
struct Pending {
  int64_t due;
  int64_t line;
  uint64_t order;  // lines in the order they came
  std::string text;
};
// The heap's order: the earliest due first, at one poll the earliest line.
bool Later(const Pending& a, const Pending& b) {
  return a.due != b.due ? a.due > b.due : a.order > b.order;
}
constexpr size_t kPendingLimit = 1000000;
constexpr size_t kPendingBytesLimit = size_t{128} << 20;
size_t gPendingLimit = kPendingLimit, gPendingBytesLimit = kPendingBytesLimit;
size_t PendingBytes(const Pending& p) {
  return sizeof(Pending) + (p.text.capacity() > 15 ? p.text.capacity() : 0);
}

std::vector<Pending> gPending;  // a heap under Later
size_t gPendingBytes = 0;
uint64_t gPendingOrder = 0;
int64_t gPollBase = 0, gPollSetTo = kFar;
int64_t gLineNumber = 0;

// The script is read in bounded memory: a line holds at most kLineCap bytes before its line end; a
// longer one is skipped, its note given as soon as it passes the cap. Lines come from a buffer of our
// own, filled by length (WsReadScript: every byte counts, a NUL byte too), so that an end signal
// wakes the wait.
constexpr size_t kLineCap = 4096;
char gBuffer[8192];
size_t gBufferStart = 0, gBufferEnd = 0;
std::string gPartial;      // the line read so far
size_t gPartialBytes = 0;  // its length so far, also past the cap
bool gScriptEnded = false;
bool gEndOfInput = false;
bool gMainClosedAtEnd = false;
std::vector<WsWindow> gDialogsClosedAtEnd;

FILE* Errors() {
  return gWs.errors ? gWs.errors : stderr;
}
FILE* Output() {
  return gWs.output ? gWs.output : stdout;
}

void Note(int64_t line, const std::string& what) {
  std::fprintf(Errors(), "script line %lld: %s\n", static_cast<long long>(line), what.c_str());
  std::fflush(Errors());
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Decimal digits only (no sign, no blank); a value beyond 64 bits reads as UINT64_MAX, so that
// every range check below refuses it.
bool Number(const std::string& s, uint64_t* value) {
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    v = v > (UINT64_MAX - digit) / 10 ? UINT64_MAX : v * 10 + digit;
  }
  *value = v;
  return true;
}

bool KeyByName(const std::string& word, uint32_t* key, uint32_t* modifiers) {
  std::string name = Lower(word);
  *modifiers = 0;
  for (;;) {
    if (name.rfind("alt+", 0) == 0 && name.size() > 4) {
      *modifiers |= kWsModAlt, name = name.substr(4);
    } else if (name.rfind("ctrl+", 0) == 0 && name.size() > 5) {
      *modifiers |= kWsModControl, name = name.substr(5);
    } else if (name.rfind("shift+", 0) == 0 && name.size() > 6) {
      *modifiers |= kWsModShift, name = name.substr(6);
    } else {
      break;
    }
  }
  static const struct {
    const char* name;
    uint32_t key;
  } kNames[] = {{"up", kWsKeyArrowUp},     {"down", kWsKeyArrowDown},
                {"left", kWsKeyArrowLeft}, {"right", kWsKeyArrowRight},
                {"pageup", kWsKeyPageUp},  {"pagedown", kWsKeyPageDown},
                {"home", kWsKeyHome},      {"end", kWsKeyEnd},
                {"enter", kWsKeyEnter},    {"escape", kWsKeyEscape},
                {"esc", kWsKeyEscape},     {"tab", kWsKeyTab},
                {"space", kWsKeySpace},    {"backspace", kWsKeyBackspace},
                {"insert", kWsKeyInsert},  {"delete", kWsKeyDelete}};
  for (auto& n : kNames)
    if (name == n.name) return *key = n.key, true;
  if (name.size() >= 2 && name[0] == 'f') {
    uint64_t f;
    if (Number(name.substr(1), &f) && f >= 1 && f <= 12)
      return *key = kWsKeyF1 + static_cast<uint32_t>(f - 1), true;
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return *key = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(name[0]))), true;
  return false;
}

// Reads one event from words[from...]; on failure says why.
bool Parse(const std::vector<std::string>& w, size_t from, Event* e, std::string* why) {
  size_t n = w.size() - from;
  const std::string word = Lower(w[from]);
  uint64_t value;
  if (Number(w[from], &value)) {
    if (n != 1) return *why = "a command number stands alone on its line", false;
    if (value > UINT32_MAX) return *why = "command number too large", false;
    e->kind = Kind::kCommand;
    e->number = static_cast<uint32_t>(value);
    return true;
  }
  if (word == "key") {
    if (n < 2) return *why = "key needs at least one key name", false;
    e->kind = Kind::kKey;
    for (size_t i = from + 1; i < w.size(); ++i) {
      uint32_t key, modifiers;
      if (!KeyByName(w[i], &key, &modifiers)) return *why = "unknown key name '" + w[i] + "'", false;
      e->keys.push_back({key, modifiers});
    }
    return true;
  }
  if (word == "menu") {
    if (n != 2 || !Number(w[from + 1], &value)) return *why = "menu needs one popup position", false;
    e->kind = Kind::kMenu;
    e->position = value;
    e->target = w[from + 1];
    return true;
  }
  if (word == "close" || word == "focus") {
    if (n > 2 || (word == "focus" && n != 2)) return *why = word + " takes one window name", false;
    e->kind = word == "close" ? Kind::kClose : Kind::kFocus;
    if (n == 2) e->target = w[from + 1];
    return true;
  }
  if (word == "resize") {
    uint64_t width, height;
    if (n != 4 || !Number(w[from + 2], &width) || !Number(w[from + 3], &height) || width > 100000 ||
        height > 100000)
      return *why = "resize needs a window name, a width and a height in pixels", false;
    e->kind = Kind::kResize;
    e->target = w[from + 1];
    e->width = static_cast<int32_t>(width);
    e->height = static_cast<int32_t>(height);
    return true;
  }
  if (word == "screen") {
    if (n != 1) return *why = "screen takes no arguments", false;
    e->kind = Kind::kScreen;
    return true;
  }
  return *why = "unknown event word '" + w[from] + "'", false;
}

WsWindow Resolve(const std::string& target) {
  if (target.empty()) {
    if (WsWindow d = WsActiveDialog()) return d;
    return WsGetFocus();
  }
  if (target == "main") return WsMainWindow();
  if (target == "dialog") return WsActiveDialog();
  return WsFindWindow(target.c_str());
}

void Execute(const Event& e, int64_t line) {
  switch (e.kind) {
    case Kind::kCommand: {
      WsWindow main = WsMainWindow();
      int popup, entry;
      if (!main) return Note(line, "no main window for command " + std::to_string(e.number));
      if (WsActiveDialog())
        return Note(line, "a dialog is open; command " + std::to_string(e.number) + " not chosen");
      if (!WsFindCommand(main, e.number, &popup, &entry))
        return Note(line, "no menu entry has command " + std::to_string(e.number));
      // As a user does it: open the popup (its owner sets the states), then choose the entry.
      WsCloseMenu();
      WsOpenPopup(main, popup);
      if (gWs.menu.owner != main || gWs.menu.popup != popup) return;
      if (!WsChooseOpenEntry(entry)) {
        WsCloseMenu();
        Note(line, "menu entry " + std::to_string(e.number) + " is grayed; not chosen");
      }
      return;
    }
    case Kind::kKey:
      for (auto& k : e.keys) WsInputKey(k.first, k.second);
      return;
    case Kind::kMenu: {
      WsWindow main = WsMainWindow();
      WsMenu bar = WsGetMenu(main);
      const int count = bar ? WsGetMenuEntryCount(bar) : -1;
      if (count < 0 || e.position >= static_cast<uint64_t>(count))
        return Note(line, "the main window has no popup " + e.target);
      if (WsActiveDialog()) return Note(line, "a dialog is open; the menu is not opened");
      WsCloseMenu();
      WsOpenPopup(main, static_cast<int>(e.position));
      return;
    }
    case Kind::kClose:
    case Kind::kFocus:
    case Kind::kResize: {
      WsWindow w = Resolve(e.target);
      if (!w) return Note(line, "no window '" + (e.target.empty() ? std::string("focused") : e.target) + "'");
      if (e.kind == Kind::kClose) {
        WsPostMessage(w, kWsClose, 0, 0);
      } else if (e.kind == Kind::kFocus) {
        if (WsActiveDialog() && w != WsActiveDialog()) return Note(line, "a dialog is open; focus stays");
        WsSetFocus(w);
      } else {
        WsRect r;
        WsGetWindowRect(w, &r);
        WsMoveWindow(w, r.left, r.top, e.width, e.height);
      }
      return;
    }
    case Kind::kScreen: {
      FILE* out = Output();
      std::fprintf(out, "--- screen %dx%d ---\n", WsScreenCols(), WsScreenRows());
      std::string s = WsComposeScreen();
      std::fwrite(s.data(), 1, s.size(), out);
      std::fprintf(out, "--- end of screen ---\n");
      std::fflush(out);
      return;
    }
  }
}

int64_t PollsDone() {
  return gPollBase + (gPollSetTo - gPlatformPollCountdown);
}

void Rearm() {
  int64_t done = PollsDone();
  const int64_t next = gPending.empty() ? kFar : gPending.front().due - done;
  gPollBase = done;
  gPollSetTo = std::max<int64_t>(1, next);
  gPlatformPollCountdown = gPollSetTo;
}

bool ProcessLine(const std::string& raw, int64_t line) {
  std::string text = raw;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::vector<std::string> w = Words(text);
  if (w.empty() || w[0][0] == '#') return true;
  Event e;
  std::string why;
  if (Lower(w[0]) == "poll") {
    uint64_t k;
    if (w.size() < 3 || !Number(w[1], &k) || k < 1)
      return Note(line, "poll needs a count of 1 or more and an event"), false;
    if (k > kMaxPollCount) return Note(line, "poll count " + w[1] + " is too large"), false;
    if (Lower(w[2]) == "poll") return Note(line, "poll cannot hold another poll"), false;
    if (!Parse(w, 2, &e, &why)) return Note(line, why), false;
    std::string event = w[2];
    for (size_t i = 3; i < w.size(); ++i) event += ' ' + w[i];
    Pending p{PollsDone() + static_cast<int64_t>(k), line, gPendingOrder++, std::move(event)};
    if (gPending.size() >= gPendingLimit || gPendingBytes + PendingBytes(p) > gPendingBytesLimit)
      return Note(line, "too many events wait for polls (1,000,000 at most, in 128 MiB); not kept"), false;
    gPendingBytes += PendingBytes(p);
    gPending.push_back(std::move(p));
    std::push_heap(gPending.begin(), gPending.end(), Later);
    Rearm();
    return true;
  }
  if (!Parse(w, 0, &e, &why)) return Note(line, why), false;
  Execute(e, line);
  return true;
}

bool SomethingWaits() {
  return WsPeekMessage(nullptr);
}

bool EndOfInput() {
  if (WsWindow d = WsActiveDialog()) {
    if (std::find(gDialogsClosedAtEnd.begin(), gDialogsClosedAtEnd.end(), d) == gDialogsClosedAtEnd.end()) {
      gDialogsClosedAtEnd.push_back(d);
      WsCloseMenu();
      WsPostMessage(d, kWsClose, 0, 0);
      return true;
    }
    return false;
  }
  WsWindow main = WsMainWindow();
  if (main && !gMainClosedAtEnd) {
    gMainClosedAtEnd = true;
    WsCloseMenu();
    WsPostMessage(main, kWsClose, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

static void PlatformPollDue() {
  const int64_t done = PollsDone();
  // One at a time from the heap's top: an event may queue no other (a poll holds no poll), and an
  // end signal between two leaves the rest for the program's end.
  while (!gPending.empty() && gPending.front().due <= done && !WsEndSignalWaiting()) {
    std::pop_heap(gPending.begin(), gPending.end(), Later);
    Pending p = std::move(gPending.back());
    gPending.pop_back();
    gPendingBytes -= PendingBytes(p);
    if (gPending.empty()) {
      gPending.shrink_to_fit();
      gPendingBytes = 0;
    }
    Rearm();
    Event e;
    std::string why;
    if (Parse(Words(p.text), 0, &e, &why)) Execute(e, p.line);
  }
  Rearm();
}

void PlatformNotePoll() {
  if (--gPlatformPollCountdown == 0) PlatformPollDue();
}

bool PlatformScriptLine(const char* line, int64_t lineNumber) {
  if (!line) return false;
  return ProcessLine(line, lineNumber);
}

void WsHeadlessReset() {
  gPending.clear();
  gPending.shrink_to_fit();
  gPendingBytes = 0;
  gPendingOrder = 0;
  gPollBase = 0;
  gPollSetTo = kFar;
  gPlatformPollCountdown = kFar;
  gLineNumber = 0;
  gBufferStart = gBufferEnd = 0;
  gPartial.clear();
  gPartialBytes = 0;
  gScriptEnded = false;
  gEndOfInput = false;
  gMainClosedAtEnd = false;
  gDialogsClosedAtEnd.clear();
}

namespace {

enum class Read { kLine, kEnd, kSignal };

// Takes the next whole line into *line (line end removed); *tooLong when it went past the cap
// (then *line is empty). kSignal: an end signal came while waiting; what was read so far is kept.
Read NextLine(FILE* script, std::string* line, bool* tooLong) {
  for (;;) {
    while (gBufferStart < gBufferEnd) {
      const char* from = gBuffer + gBufferStart;
      const size_t left = gBufferEnd - gBufferStart;
      const char* newline = static_cast<const char*>(std::memchr(from, '\n', left));
      const size_t take = newline ? static_cast<size_t>(newline - from) : left;
      if (gPartialBytes + take <= kLineCap) {
        gPartial.append(from, take);
      } else if (gPartialBytes <= kLineCap) {
        // Said at once, so that a line that never ends (/dev/zero) gets its note too.
        Note(gLineNumber + 1, "longer than 4,096 bytes; skipped");
      }
      gPartialBytes += take;
      gBufferStart += take + (newline ? 1 : 0);
      if (newline) {
        *tooLong = gPartialBytes > kLineCap;
        *line = *tooLong ? std::string() : gPartial;
        gPartial.clear();
        gPartialBytes = 0;
        return Read::kLine;
      }
    }
    if (gScriptEnded) {
      if (gPartialBytes == 0) return Read::kEnd;
      // A last line without its line end.
      *tooLong = gPartialBytes > kLineCap;
      *line = *tooLong ? std::string() : gPartial;
      gPartial.clear();
      gPartialBytes = 0;
      return Read::kLine;
    }
    gBufferStart = gBufferEnd = 0;
    switch (WsReadScript(script, gBuffer, sizeof gBuffer, &gBufferEnd)) {
      case WsScriptRead::kData:
        break;
      case WsScriptRead::kEnd:
        gScriptEnded = true;
        break;
      case WsScriptRead::kSignal:
        return Read::kSignal;
    }
  }
}

}  // namespace

bool WsHeadlessWait() {
  FILE* script = gWs.script ? gWs.script : stdin;
  for (;;) {
    if (gEndOfInput) return EndOfInput();
    std::string text;
    bool tooLong = false;
    const Read got = NextLine(script, &text, &tooLong);
    if (got == Read::kSignal) return true;  // the queue turns it into closing the main window
    if (got == Read::kEnd) {
      gEndOfInput = true;
      continue;
    }
    ++gLineNumber;
    if (!tooLong) ProcessLine(text, gLineNumber);  // a line too long has had its note
    if (SomethingWaits()) return true;
  }
}

}  // namespace ws_own

// The test seams of platform/script.h, for our own window system's headless back-end.
void PlatformSetPendingLimitsForTesting(size_t events, size_t bytes) {
  ws_own::gPendingLimit = events ? events : ws_own::kPendingLimit;
  ws_own::gPendingBytesLimit = bytes ? bytes : ws_own::kPendingBytesLimit;
}

void PlatformSetScriptLineCountForTesting(int64_t lines) {
  ws_own::gLineNumber = lines;
}
