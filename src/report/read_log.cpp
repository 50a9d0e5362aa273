// Reading a log file or the program's echo: split it into lines as it comes, skip the ring's
// marker records and the echo's printed screens, and pick out the cycle lines, the action headers,
// SSA's thread count and the processor block.
//
// A log file's lines are 80 columns followed by CR LF; a line that lost its CR (a file converted to
// Unix line ends) is read the same. The memory ring's marker record is 82 bytes without CR LF, so a
// copy of the ring shows it glued to the line that follows; it is recognised by its 82 bytes at the
// start of a line, and also as a line of its own when a copy turned it into one. The echo on
// standard output holds the same lines as UTF-8 without their trailing blanks, one a line (LF, or
// CR LF from the Windows program), and whatever screens the script printed between
// "--- screen <columns>x<rows> ---" and "--- end of screen ---"; each line is turned back into its
// 80 Windows-1252 columns. A CR inside a line (not before its LF) ends that part of it: both parts
// are damaged lines. Only the line being read is held (256 bytes at most: anything longer is no log
// line, and its rest is skipped unseen), so a file of any size is read in the same small memory;
// its first line decides whether it is a log, and which form.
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
  } else if (TextStartsWith(line, "Number_of_cycles_per_second =") ||
             TextStartsWith(line, "Aantal_cycles_per_seconde =")) {
    // The figure ends in column 75. A program that had no storage to convert it wrote a note of its
    // own there ("not shown: insufficient storage", in its language): such a line gives no figure.
    const std::string figure = Trimmed(line + CountColumn, CountEnd - CountColumn);
    uint64_t value;
    if (cpu->cyclesPerSecond.empty() && AllSpaces(line + CountEnd, Columns - CountEnd) &&
        ParseGroupedNumber(figure.data(), figure.size(), &value))
      cpu->cyclesPerSecond = figure;
  } else if (TextIs(line, "CPUID instruction not supported") ||
             TextIs(line, "CPUID instructie niet uitvoerbaar")) {
    cpu->noCpuid = true;
  }
}

// The printed screen's first and last lines in the echo.
bool IsScreenStart(const char* p, size_t n) {
  return n >= 16 && std::memcmp(p, "--- screen ", 11) == 0 && std::memcmp(p + n - 4, " ---", 4) == 0;
}
bool IsScreenEnd(const char* p, size_t n) {
  constexpr char End[] = "--- end of screen ---";
  return n == sizeof End - 1 && std::memcmp(p, End, n) == 0;
}

// The texts that tell whether the Karatsuba or Toom-3 line before them finished (see LogReader),
// in each language: message 18, message 81 (the Dutch block holds "Trace 01" there), and the
// three NOT EQUAL messages.
constexpr const char* CancelTexts[] = {"Calculation cancelled", "Berekening afgebroken",
                                       "Berechnung abgebrochen"};
constexpr const char* NoStorageTexts[] = {"Insufficient storage, calculation end", "Trace 01",
                                          "Speichergrosse unzureichend, exit"};
constexpr const char* NotEqualTexts[] = {
    "Product Stoom NOT EQUAL Classic",        "Product Karat NOT EQUAL Classic",
    "Product SSA NOT EQUAL  Product Classic", "Product Stoom niet gelijk Klassiek",
    "Produkt Karat NIET GELIJK AAN Classic",  "Produkt SSA NIET GELIJK AAN Classic",
    "Produkt Stoom nicht gleich Classic",     "Produkt Karat NICHT GLEICH Classic",
    "Produkt SSA NICHT GLEICH Classic",
};

template <size_t N>
bool TextIsOneOf(const char* line, const char* const (&texts)[N]) {
  for (const char* text : texts)
    if (TextIs(line, text)) return true;
  return false;
}

// The most threads the program runs SSA on: a thread line with more is damaged.
constexpr uint32_t MaxThreads = 256;

enum class CycleParse { Ok, NoCycleLine, Huge };

// The line that gives SSA's thread count, in each language: the words before the count and after
// it (lower case, Windows-1252, single spaces; a closing ":" or "." on either part is ignored).
// The count may stand inside the text or as the line's value at the right.
struct ThreadWording {
  const char* before;
  const char* after;
};
constexpr ThreadWording ThreadWordings[] = {
    {"ssa runs on", "threads"},       // English
    {"ssa l\xe4uft auf", "threads"},  // German
    {"ssa draait op", "threads"},     // Dutch
};
// The line after it: the smallest input size of the run that SSA shares out among the threads (the
// sizes below run on one thread).
constexpr ThreadWording TeamFromWordings[] = {
    {"ssa on threads from", "bits"},   // English
    {"ssa auf threads ab", "bits"},    // German
    {"ssa op threads vanaf", "bits"},  // Dutch
};

// Lower-case ASCII, the words of `text` joined by single spaces, a closing ":" or "." dropped.
std::string Words(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (!out.empty()) out += ' ';
    for (char c : words[i]) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  while (!out.empty() && (out.back() == ':' || out.back() == '.')) out.pop_back();
  return out;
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

namespace {

CycleParse ParseCycle(const char* line, uint32_t* bits, Method* method, uint64_t* cycles) {
  static const char* const labels[MethodCount] = {
      "ClassicCycles:", "  KaratCycles:", "   ToomCycles:", "    SSACycles:"};
  if (!HasTimeStamp(line) || std::memcmp(line + TextColumn, "Input", 5) != 0 ||
      std::memcmp(line + 27, " bits ", 6) != 0)
    return CycleParse::NoCycleLine;
  int m = 0;
  while (m < MethodCount && std::memcmp(line + LabelColumn, labels[m], LabelChars) != 0) ++m;
  if (m == MethodCount || !AllSpaces(line + CountEnd, Columns - CountEnd)) return CycleParse::NoCycleLine;

  // The size field: leading blanks, then the grouped number up to its last column.
  const char* size = line + SizeColumn;
  size_t blanks = 0;
  while (blanks < SizeChars && size[blanks] == ' ') ++blanks;
  uint64_t sizeValue;
  if (!ParseGroupedNumber(size + blanks, SizeChars - blanks, &sizeValue)) return CycleParse::NoCycleLine;

  // The count: right-aligned to column 75, blanks before it.
  size_t start = CountEnd;
  while (start > CountColumn && line[start - 1] != ' ') --start;
  if (!AllSpaces(line + CountColumn, start - CountColumn)) return CycleParse::NoCycleLine;
  uint64_t count;
  if (!ParseGroupedNumber(line + start, CountEnd - start, &count)) return CycleParse::NoCycleLine;
  if (sizeValue > UINT32_MAX) return CycleParse::Huge;

  *bits = static_cast<uint32_t>(sizeValue);
  *method = static_cast<Method>(m);
  *cycles = count;
  return CycleParse::Ok;
}

}  // namespace

bool ParseCycleLine(const char* line, uint32_t* bits, Method* method, uint64_t* cycles) {
  return ParseCycle(line, bits, method, cycles) == CycleParse::Ok;
}

bool BeginsLikeCycleLine(const char* text, size_t length) {
  if (length < 16 || !HasTimeStamp(text) || std::memcmp(text + TextColumn, "Input ", 6) != 0) return false;
  size_t at = TextColumn + 6;
  while (at < length && text[at] == ' ') ++at;
  return at < length && IsDigit(text[at]);
}

namespace {

// The number of a line worded as one of `wordings`, or 0.
template <size_t N>
uint32_t ParseWordedNumber(const char* line, const ThreadWording (&wordings)[N]) {
  if (!HasTimeStamp(line) || !AllSpaces(line + CountEnd, Columns - CountEnd)) return 0;
  // Quick test before splitting: every wording begins with "SSA".
  const char* text = line + TextColumn;
  size_t n = CountEnd - TextColumn;
  while (n > 0 && *text == ' ') ++text, --n;
  if (n < 3 || (text[0] | 0x20) != 's' || (text[1] | 0x20) != 's' || (text[2] | 0x20) != 'a') return 0;
  std::vector<std::string> words;
  for (size_t i = 0; i < n;) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && text[j] != ' ') ++j;
    words.emplace_back(text + i, j - i);
    i = j;
  }
  for (size_t k = 0; k < words.size(); ++k) {
    uint64_t count;
    if (!ParseGroupedNumber(words[k].data(), words[k].size(), &count)) continue;
    if (count > UINT32_MAX) count = UINT32_MAX;  // no count the program writes, as 2^32 - 1
    std::string before = Words(words, 0, k), after = Words(words, k + 1, words.size());
    for (const ThreadWording& w : wordings) {
      std::string wantBefore = w.before, wantAfter = w.after;
      if ((before == wantBefore && after == wantAfter) ||
          (before == wantBefore + " " + wantAfter && after.empty()))
        return static_cast<uint32_t>(count);
    }
  }
  return 0;
}

}  // namespace

uint32_t ParseThreadLine(const char* line) {
  return ParseWordedNumber(line, ThreadWordings);
}

uint32_t ParseTeamFromLine(const char* line) {
  return ParseWordedNumber(line, TeamFromWordings);
}

LogReader::LogReader(LogFigures* out) : out_(out) {
  *out_ = LogFigures{};
}

bool LogReader::Feed(const char* data, size_t size) {
  if (size > 0) sawBytes_ = true;
  while (size > 0 && !notALog_) {
    if (crPending_) {  // the last piece ended in a CR
      crPending_ = false;
      if (*data == '\n') {
        ++data, --size;
        EndLine(false);
        continue;
      }
      EndLine(true);
    }
    const char* lf = static_cast<const char*>(std::memchr(data, '\n', size));
    const size_t take = lf ? static_cast<size_t>(lf - data) : size;
    const char* cr = static_cast<const char*>(std::memchr(data, '\r', take));
    if (cr) {
      // Up to a CR: the line's end when a LF follows (here or in the next piece), else a glue.
      const size_t before = static_cast<size_t>(cr - data);
      Append(data, before);
      data += before + 1, size -= before + 1;
      if (before + 1 < take) {
        EndLine(true);
      } else if (lf) {
        ++data, --size;
        EndLine(false);
      } else {
        crPending_ = true;
      }
      continue;
    }
    Append(data, take);
    if (pendingTooLong_ && firstLine_ && !inScreen_) {  // a first line longer than any log line
      Line(pending_, pendingSize_, true, false);
      break;
    }
    if (!lf) break;
    data += take + 1, size -= take + 1;
    EndLine(false);
  }
  return !notALog_;
}

void LogReader::Append(const char* data, size_t size) {
  while (size > 0 && !pendingTooLong_) {
    const size_t room = sizeof pending_ - pendingSize_;
    const size_t keep = std::min(size, room);
    std::memcpy(pending_ + pendingSize_, data, keep);
    // A marker record at the start of a line: its 82 bytes go, the line goes on after them.
    if (form_ != Form::Echo && atLineStart_ && pendingSize_ < MarkerBytes &&
        pendingSize_ + keep >= MarkerBytes && IsMarkerRecord(pending_)) {
      const size_t used = MarkerBytes - pendingSize_;
      pendingSize_ = 0;
      data += used, size -= used;
      continue;
    }
    pendingSize_ += keep;
    if (pendingSize_ >= MarkerBytes) atLineStart_ = false;
    if (size > room) pendingTooLong_ = true;
    return;
  }
}

// The line read so far is done: at its LF, or (glued) at a CR without LF, which glues the next
// part to it.
void LogReader::EndLine(bool glued) {
  Line(pending_, pendingSize_, pendingTooLong_, glued || glued_);
  glued_ = glued;
  pendingSize_ = 0;
  pendingTooLong_ = false;
  atLineStart_ = true;
}

void LogReader::Line(const char* text, size_t length, bool tooLong, bool glued) {
  if (form_ != Form::LogFile) {  // the screens a script printed into the echo
    if (inScreen_) {
      if (!tooLong && IsScreenEnd(text, length)) inScreen_ = false;
      return;
    }
    if (!tooLong && !glued && IsScreenStart(text, length)) {
      inScreen_ = true;
      return;
    }
  }
  if (!tooLong && form_ != Form::Echo && IsMarkerLine(text, length)) return;
  if (!glued_) ++out_->lines;  // the parts after a CR without LF are on the same line

  // The line's 80 columns, when it has them.
  char columns[Columns];
  const char* line = nullptr;
  if (!tooLong && !glued) {
    if (form_ != Form::Echo && length == Columns) {
      line = text;
    } else if (form_ != Form::LogFile) {
      const size_t n = Utf8ToWindows1252(text, length, columns, Columns);
      // The echo cuts a line's trailing blanks; a log file's line that lost columns keeps them.
      if (n != SIZE_MAX && n > TextColumn && columns[n - 1] != ' ') {
        std::memset(columns + n, ' ', Columns - n);
        line = columns;
      }
    }
  }
  if (firstLine_) {
    // A log begins with a line written with a time (the first message of the start-up).
    if (!line || !HasTimeStamp(line)) {
      notALog_ = true;
      return;
    }
    form_ = line == text ? Form::LogFile : Form::Echo;
    out_->echo = form_ == Form::Echo;
    firstLine_ = false;
  }
  if (!line) {
    if (BeginsLikeCycleLine(text, length)) out_->malformedCycleLines.Add(out_->lines);
    hasPrevious_ = false;
    return;
  }
  LogLine(line);
}

// One line of 80 columns.
void LogReader::LogLine(const char* line) {
  auto remember = [&](bool header) {
    hasPrevious_ = true;
    std::memcpy(previous_, line, Columns);
    previousIsHeader_ = header;
  };
  if (!HasTimeStamp(line)) {  // dump continuations and foreign lines
    remember(false);
    return;
  }
  // Whether the Karatsuba or Toom-3 line before this one finished.
  auto close = [&](bool cut, bool toomToo) {
    if (open_ == SIZE_MAX) return;
    CycleFigure& f = out_->figures[open_];
    if (cut && (toomToo || f.series.method == Method::Karatsuba)) f.cut = true;
    open_ = SIZE_MAX;
  };

  uint32_t bits;
  Method method;
  uint64_t cycles;
  const CycleParse parse = ParseCycle(line, &bits, &method, &cycles);
  if (parse == CycleParse::Ok) {
    close(false, false);
    uint8_t bit = static_cast<uint8_t>(1u << static_cast<int>(method));
    Series series{method, method == Method::Ssa && bits >= teamFrom_ ? threads_ : 0};
    out_->figures.push_back({action_, bits, series, cycles, (seenInRun_ & bit) == 0, false});
    seenInRun_ |= bit;
    actionSeen_[action_] = true;
    if (method == Method::Karatsuba || method == Method::Toom3) open_ = out_->figures.size() - 1;
  } else if (parse == CycleParse::Huge) {
    out_->hugeCycleLines.Add(out_->lines);
  } else if (BeginsLikeCycleLine(line, Columns)) {
    out_->malformedCycleLines.Add(out_->lines);
  } else if (IsSeparatorLine(line) || TextIsOneOf(line, CancelTexts)) {
    close(true, false);
  } else if (TextIsOneOf(line, NoStorageTexts)) {
    close(true, true);
  } else if (TextIsOneOf(line, NotEqualTexts)) {
    close(false, false);
  } else if (uint32_t n = ActionHeaderNumber(line)) {
    close(false, false);
    if (hasPrevious_ && previousIsHeader_ && ActionHeaderNumber(previous_) == n) {
      // Two equal "Action N:" lines in a row are the internal-error report of the SSA element
      // arithmetic (message 53 twice), not a header: the run goes on under its own action.
      action_ = actionBefore_;
      threads_ = threadsBefore_;
      teamFrom_ = teamFromBefore_;
      seenInRun_ = seenBefore_;
    } else if (hasPrevious_ && IsSeparatorLine(previous_)) {
      actionBefore_ = action_, threadsBefore_ = threads_, seenBefore_ = seenInRun_;
      teamFromBefore_ = teamFrom_;
      action_ = n, threads_ = 0, teamFrom_ = 0, seenInRun_ = 0;
      remember(true);
      return;
    }
  } else if (uint32_t count = ParseThreadLine(line)) {
    if (count > MaxThreads)
      out_->badThreadLines.Add(out_->lines);
    else
      threads_ = count > 1 ? count : 0;  // one thread is SSA as usual
  } else if (uint32_t from = ParseTeamFromLine(line)) {
    teamFrom_ = from;
  } else {
    ReadProcessorLine(line, &out_->processor);
  }
  remember(false);
}

ReadResult LogReader::Finish() {
  if (notALog_) return ReadResult::NotALog;
  if (crPending_) {
    crPending_ = false;
    EndLine(false);
  }
  if (pendingSize_ > 0 || pendingTooLong_) {
    EndLine(false);
    if (notALog_) return ReadResult::NotALog;
  }
  if (firstLine_) return out_->lines == 0 && !sawBytes_ ? ReadResult::Empty : ReadResult::NotALog;
  out_->actions.clear();
  for (uint32_t a = 0; a < 8; ++a)
    if (actionSeen_[a]) out_->actions.push_back(a);
  return out_->figures.empty() ? ReadResult::NoCycleLine : ReadResult::Ok;
}

ReadResult ReadLog(const char* data, size_t size, LogFigures* out) {
  LogReader reader(out);
  reader.Feed(data, size);
  return reader.Finish();
}

bool SameProcessor(const ProcessorBlock& a, const ProcessorBlock& b) {
  return a.vendor == b.vendor && a.type == b.type && a.family == b.family && a.model == b.model &&
         a.stepping == b.stepping && a.noCpuid == b.noCpuid;
}
