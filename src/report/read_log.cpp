// Reading a log file image: split it into lines, skip the ring's marker records, and pick out the
// cycle lines, the action headers and the processor block.
//
// Lines are 80 columns followed by CR LF; a line that lost its CR (a file converted to Unix line
// ends) is read the same. The memory ring's marker record is 82 bytes without CR LF, so a copy of
// the ring shows it glued to the line that follows; it is recognised by its 82 bytes before the
// line is split, and also as a line of its own when a copy turned it into one.
#include <algorithm>
#include <cstring>

#include "report/report.h"

namespace {

constexpr size_t Columns = 80;
constexpr size_t MarkerBytes = 82;
constexpr char MarkerText[] = "W R A P P E D     A R O U N D";  // 29 characters
constexpr size_t MarkerTextChars = sizeof(MarkerText) - 1;
constexpr size_t MarkerLead = 24;  // spaces before the text

// Columns of the ordinary line and of the cycle line.
constexpr size_t TextColumn = 9;  // the 38 message characters: 9-46
constexpr size_t TextChars = 38;
constexpr size_t SizeColumn = 14;  // the 13-character input size: text positions 5-17
constexpr size_t SizeChars = 13;
constexpr size_t LabelColumn = 33;  // "ClassicCycles:" and the other three: 33-46
constexpr size_t LabelChars = 14;
constexpr size_t CountColumn = 47;  // a 20-digit count starts at 50 at the earliest
constexpr size_t CountEnd = 76;     // the last digit is in column 75

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllSpaces(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != ' ') return false;
  return true;
}

bool IsMarkerRecord(const char* p) {
  return AllSpaces(p, MarkerLead) && std::memcmp(p + MarkerLead, MarkerText, MarkerTextChars) == 0 &&
         AllSpaces(p + MarkerLead + MarkerTextChars, MarkerBytes - MarkerLead - MarkerTextChars);
}

// The marker as a line of text: the marker characters with nothing but spaces around them.
bool IsMarkerLine(const char* p, size_t n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  while (n > 0 && *p == ' ') ++p, --n;
  return n == MarkerTextChars && std::memcmp(p, MarkerText, n) == 0;
}

// Columns 0-8 of a line written with a time: "HH:MM:SS ".
bool HasTimeStamp(const char* line) {
  const char* t = line;
  return IsDigit(t[0]) && IsDigit(t[1]) && t[2] == ':' && IsDigit(t[3]) && IsDigit(t[4]) && t[5] == ':' &&
         IsDigit(t[6]) && IsDigit(t[7]) && t[8] == ' ' && (t[0] - '0') * 10 + (t[1] - '0') < 24 &&
         t[3] < '6' && t[6] < '6';
}

bool TextIs(const char* line, const char* text) {
  size_t n = std::strlen(text);
  return std::memcmp(line + TextColumn, text, n) == 0 && AllSpaces(line + TextColumn + n, TextChars - n);
}

bool TextStartsWith(const char* line, const char* prefix) {
  return std::memcmp(line + TextColumn, prefix, std::strlen(prefix)) == 0;
}

// The dashed rule (message 31): dashes in columns 9-75.
bool IsSeparatorLine(const char* line) {
  for (size_t c = TextColumn; c < CountEnd; ++c)
    if (line[c] != '-') return false;
  return AllSpaces(line + CountEnd, Columns - CountEnd);
}

// "Action N:", "Actie N:" or "Aktion N:" (messages 48-53 and 62) alone on the line: N, else 0.
uint32_t ActionHeaderNumber(const char* line) {
  if (!AllSpaces(line + TextColumn + TextChars, Columns - TextColumn - TextChars)) return 0;
  static const char* const words[] = {"Action ", "Actie ", "Aktion "};
  for (const char* word : words) {
    size_t n = std::strlen(word);
    const char* p = line + TextColumn;
    if (std::memcmp(p, word, n) != 0) continue;
    char digit = p[n];
    if (digit < '1' || digit > '7' || p[n + 1] != ':' || !AllSpaces(p + n + 2, TextChars - n - 2)) return 0;
    return static_cast<uint32_t>(digit - '0');
  }
  return 0;
}

std::string Trimmed(const char* p, size_t n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  while (n > 0 && *p == ' ') ++p, --n;
  return std::string(p, n);
}

// The processor block that the program writes at start-up (in the language current then).
void ReadProcessorLine(const char* line, ProcessorBlock* cpu) {
  auto col = [&](size_t textPosition, size_t n) { return Trimmed(line + TextColumn + textPosition, n); };
  if (TextStartsWith(line, "   Vendor ID =")) {
    if (cpu->vendor.empty()) cpu->vendor = col(17, 12);
  } else if (TextStartsWith(line, "   Processor Type =")) {
    if (cpu->type.empty()) cpu->type = col(20, 18);
  } else if (TextStartsWith(line, "   Processor Family =")) {
    if (cpu->family.empty()) cpu->family = col(23, 3);
  } else if (TextStartsWith(line, "   Processor Model  =") || TextStartsWith(line, "   Processor Model =")) {
    if (cpu->model.empty()) cpu->model = col(23, 3);
  } else if (TextStartsWith(line, "   Stepping ID =")) {
    if (cpu->stepping.empty()) cpu->stepping = col(19, 3);
  } else if (TextIs(line, "Number_of_cycles_per_second =") || TextIs(line, "Aantal_cycles_per_seconde =")) {
    if (cpu->cyclesPerSecond.empty())
      cpu->cyclesPerSecond = Trimmed(line + CountColumn, CountEnd - CountColumn);
  } else if (TextIs(line, "CPUID instruction not supported") ||
             TextIs(line, "CPUID instructie niet uitvoerbaar")) {
    cpu->noCpuid = true;
  }
}

bool LooksLikeCycleLine(const char* line) {
  return std::memcmp(line + TextColumn, "Input", 5) == 0 && std::memcmp(line + 27, " bits ", 6) == 0;
}

}  // namespace

const char* MethodName(Method method) {
  switch (method) {
    case Method::Classic:
      return "classic";
    case Method::Karatsuba:
      return "Karatsuba";
    case Method::Toom3:
      return "Toom-3";
    case Method::Ssa:
      return "SSA";
  }
  return "?";
}

bool ParseGroupedNumber(const char* text, size_t length, uint64_t* value) {
  if (length == 0) return false;
  size_t lead = 0;
  while (lead < length && lead < 4 && IsDigit(text[lead])) ++lead;
  if (lead == 0 || lead > 3 || (text[0] == '0' && length > 1)) return false;
  if ((length - lead) % 4 != 0) return false;
  char separator = length > lead ? text[lead] : 0;
  if (separator != 0 && separator != ',' && separator != '.') return false;
  unsigned __int128 v = 0;
  for (size_t i = 0; i < length; ++i) {
    bool separatorPlace = i >= lead && (i - lead) % 4 == 0;
    if (separatorPlace) {
      if (text[i] != separator) return false;
      continue;
    }
    if (!IsDigit(text[i])) return false;
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
    if (v > UINT64_MAX) return false;
  }
  *value = static_cast<uint64_t>(v);
  return true;
}

bool ParseCycleLine(const char* line, uint32_t* bits, Method* method, uint64_t* cycles) {
  static const char* const labels[MethodCount] = {
      "ClassicCycles:", "  KaratCycles:", "   ToomCycles:", "    SSACycles:"};
  if (!HasTimeStamp(line) || !LooksLikeCycleLine(line)) return false;
  int m = 0;
  while (m < MethodCount && std::memcmp(line + LabelColumn, labels[m], LabelChars) != 0) ++m;
  if (m == MethodCount || !AllSpaces(line + CountEnd, Columns - CountEnd)) return false;

  // The size field: leading blanks, then the grouped number up to its last column.
  const char* size = line + SizeColumn;
  size_t blanks = 0;
  while (blanks < SizeChars && size[blanks] == ' ') ++blanks;
  uint64_t sizeValue;
  if (!ParseGroupedNumber(size + blanks, SizeChars - blanks, &sizeValue) || sizeValue > UINT32_MAX)
    return false;

  // The count: right-aligned to column 75, blanks before it.
  size_t start = CountEnd;
  while (start > CountColumn && line[start - 1] != ' ') --start;
  if (!AllSpaces(line + CountColumn, start - CountColumn)) return false;
  uint64_t count;
  if (!ParseGroupedNumber(line + start, CountEnd - start, &count)) return false;

  *bits = static_cast<uint32_t>(sizeValue);
  *method = static_cast<Method>(m);
  *cycles = count;
  return true;
}

ReadResult ReadLog(const char* data, size_t size, LogFigures* out) {
  *out = LogFigures{};
  if (size == 0) return ReadResult::Empty;

  uint32_t action = 0;        // the action whose run the lines belong to
  uint32_t actionBefore = 0;  // what it was before the newest header
  const char* previous = nullptr;
  const char* header = nullptr;  // the header line when it is the previous line
  bool firstLine = true;
  bool actionSeen[8] = {};
  size_t pos = 0;
  while (pos < size) {
    if (size - pos >= MarkerBytes && IsMarkerRecord(data + pos)) {
      pos += MarkerBytes;
      continue;
    }
    const char* start = data + pos;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', size - pos));
    size_t length = (lf ? lf : data + size) - start;
    pos += length + (lf ? 1 : 0);
    if (length > 0 && start[length - 1] == '\r') --length;
    if (IsMarkerLine(start, length)) continue;
    ++out->lines;

    const char* line = length == Columns ? start : nullptr;
    if (firstLine) {
      // A log begins with a line written with a time (the first message of the start-up).
      if (!line || !HasTimeStamp(line)) return ReadResult::NotALog;
      firstLine = false;
    }
    if (!line || !HasTimeStamp(line)) {  // dump continuations and foreign lines
      previous = line;
      header = nullptr;
      continue;
    }

    uint32_t bits;
    Method method;
    uint64_t cycles;
    if (ParseCycleLine(line, &bits, &method, &cycles)) {
      out->figures.push_back({action, bits, method, cycles});
      actionSeen[action] = true;
    } else if (LooksLikeCycleLine(line)) {
      if (out->malformedCycleLines++ == 0) out->firstMalformedLine = out->lines;
    } else if (uint32_t n = ActionHeaderNumber(line)) {
      if (header && ActionHeaderNumber(header) == n) {
        // Two equal "Action N:" lines in a row are the internal-error report of the SSA element
        // arithmetic (message 53 twice), not a header: the run goes on under its own action.
        action = actionBefore;
        header = nullptr;
      } else if (previous && IsSeparatorLine(previous)) {
        actionBefore = action;
        action = n;
        header = line;
        previous = line;
        continue;
      }
    } else {
      ReadProcessorLine(line, &out->processor);
    }
    previous = line;
    header = nullptr;
  }

  if (firstLine) return ReadResult::NotALog;  // nothing but marker records
  for (uint32_t a = 0; a < 8; ++a)
    if (actionSeen[a]) out->actions.push_back(a);
  return out->figures.empty() ? ReadResult::NoCycleLine : ReadResult::Ok;
}
