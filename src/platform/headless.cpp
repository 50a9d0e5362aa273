// The headless back-end: standard input is a script of input events, one a line, read only while
// the program waits for a message, so that a script runs the same way every time. The words are
// listed with PlatformScriptLine in platform/script.h and in the README.
//
// Events for the k-th cancellation poll wait in a list. The program's poll counts down one shared
// number (gPlatformPollCountdown) that reaches 0 exactly at the poll where the nearest event is due;
// only then does PlatformPollDue run, so a poll with nothing due costs a call and one decrement.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/script.h"
#include "platform/ws_internal.h"

static int64_t gPlatformPollCountdown = INT64_MAX / 4;

namespace {

constexpr int64_t kFar = INT64_MAX / 4;

enum class Kind { kCommand, kKey, kMenu, kClose, kFocus, kResize, kScreen };
struct Event {
  Kind kind = Kind::kScreen;
  uint32_t number = 0;
  std::vector<std::pair<uint32_t, uint32_t>> keys;  // key code, modifiers
  std::string target;
  int32_t width = 0, height = 0;
};
struct Pending {
  int64_t due;
  Event event;
  int line;
};

std::vector<Pending> gPending;
int64_t gPollBase = 0, gPollSetTo = kFar;
int gLineNumber = 0;
bool gEndOfInput = false;
bool gMainClosedAtEnd = false;
std::vector<WsWindow> gDialogsClosedAtEnd;

FILE* Errors() {
  return gWs.errors ? gWs.errors : stderr;
}
FILE* Output() {
  return gWs.output ? gWs.output : stdout;
}

void Note(int line, const std::string& what) {
  std::fprintf(Errors(), "script line %d: %s\n", line, what.c_str());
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

bool Number(const std::string& s, int64_t* value) {
  if (s.empty() || s.size() > 12) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *value = std::strtoll(s.c_str(), nullptr, 10);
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
    int64_t f;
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
  int64_t value;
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
    e->number = static_cast<uint32_t>(value);
    return true;
  }
  if (word == "close" || word == "focus") {
    if (n > 2 || (word == "focus" && n != 2)) return *why = word + " takes one window name", false;
    e->kind = word == "close" ? Kind::kClose : Kind::kFocus;
    if (n == 2) e->target = w[from + 1];
    return true;
  }
  if (word == "resize") {
    int64_t width, height;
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

void Execute(const Event& e, int line) {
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
      if (!bar || static_cast<int>(e.number) >= WsGetMenuEntryCount(bar))
        return Note(line, "the main window has no popup " + std::to_string(e.number));
      if (WsActiveDialog()) return Note(line, "a dialog is open; the menu is not opened");
      WsCloseMenu();
      WsOpenPopup(main, static_cast<int>(e.number));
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
  int64_t next = kFar;
  for (auto& p : gPending) next = std::min(next, p.due - done);
  gPollBase = done;
  gPollSetTo = std::max<int64_t>(1, next);
  gPlatformPollCountdown = gPollSetTo;
}

bool ProcessLine(const std::string& raw, int line) {
  std::string text = raw;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::vector<std::string> w = Words(text);
  if (w.empty() || w[0][0] == '#') return true;
  Event e;
  std::string why;
  if (Lower(w[0]) == "poll") {
    int64_t k;
    if (w.size() < 3 || !Number(w[1], &k) || k < 1)
      return Note(line, "poll needs a count of 1 or more and an event"), false;
    if (Lower(w[2]) == "poll") return Note(line, "poll cannot hold another poll"), false;
    if (!Parse(w, 2, &e, &why)) return Note(line, why), false;
    gPending.push_back({PollsDone() + k, e, line});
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
  int64_t done = PollsDone();
  std::vector<Pending> due;
  for (auto it = gPending.begin(); it != gPending.end();) {
    if (it->due <= done) {
      due.push_back(*it);
      it = gPending.erase(it);
    } else {
      ++it;
    }
  }
  Rearm();
  for (auto& p : due) Execute(p.event, p.line);
}

void PlatformNotePoll() {
  if (--gPlatformPollCountdown == 0) PlatformPollDue();
}

bool PlatformScriptLine(const char* line, int lineNumber) {
  if (!line) return false;
  return ProcessLine(line, lineNumber);
}

void WsHeadlessReset() {
  gPending.clear();
  gPollBase = 0;
  gPollSetTo = kFar;
  gPlatformPollCountdown = kFar;
  gLineNumber = 0;
  gEndOfInput = false;
  gMainClosedAtEnd = false;
  gDialogsClosedAtEnd.clear();
}

namespace {
// One line of any length with its line end, or false at the end of the input. A carriage return
// before the line feed (a script written on Windows) is left to the line's parser.
bool ReadScriptLine(FILE* script, std::string* text) {
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, script)) {
    text->append(chunk);
    if (!text->empty() && text->back() == '\n') return true;
  }
  return !text->empty();
}
}  // namespace

bool WsHeadlessWait() {
  FILE* script = gWs.script ? gWs.script : stdin;
  for (;;) {
    if (gEndOfInput) return EndOfInput();
    std::string text;
    if (!ReadScriptLine(script, &text)) {
      gEndOfInput = true;
      continue;
    }
    ProcessLine(text, ++gLineNumber);
    if (SomethingWaits()) return true;
  }
}
