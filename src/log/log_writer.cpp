// The log writer: one message number and one value become one 82-byte log line (or, for a field
// dump, a label line and continuation lines), handed to StoreLogLine.
//
// Columns of an ordinary line: 0-7 time HH:MM:SS, 9-46 the 38 text characters, 63-75 the grouped
// value, 76 the sign of a negative signed value. Cycle counts end in column 75 and may reach back
// to column 50; the date stands in columns 38-47; a dashed rule fills columns 47-75.
#include <cstring>

#include "base/local_time.h"
#include "log/log_internal.h"

char GroupSeparator = ',';

namespace {

constexpr uint8_t FlagDashedRule = 0x01;
constexpr uint8_t FlagValue8 = 0x02;
constexpr uint8_t FlagValue16 = 0x04;
constexpr uint8_t FlagValue32 = 0x08;
constexpr uint8_t FlagCycles = 0x10;
constexpr uint8_t FlagDump = 0x20;
constexpr uint8_t FlagDate = 0x40;
constexpr uint8_t FlagSigned = 0x80;

constexpr int TextColumn = 9;
constexpr int ValueColumn = 63;  // the 13-character grouped field, 63-75
constexpr int LastColumn = 75;   // every number ends here
constexpr int SignColumn = 76;
constexpr int DateColumn = 38;
constexpr int RuleColumn = 47;
constexpr int DumpColumn = 4;      // continuation lines of a dump: columns 4-75
constexpr int DumpLineChars = 72;  // 18 groups of separator and three digits

// A nested call (a line written while another is being built, e.g. from the repaint hook) is
// dropped, not queued.
bool g_busy = false;

void BlankLine(uint8_t* line) {
  std::memset(line, ' ', 80);
  line[80] = '\r';
  line[81] = '\n';
}

void PutTwoDigits(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>('0' + v / 10 % 10);
  at[1] = static_cast<uint8_t>('0' + v % 10);
}

// The unsigned 64-bit count in decimal with digit groups, no leading zeros, its last digit in
// column 75.
void PutCycleCount(uint8_t* line, uint64_t count) {
  int column = LastColumn;
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) line[column--] = static_cast<uint8_t>(GroupSeparator);
    line[column--] = static_cast<uint8_t>('0' + count % 10);
    count /= 10;
    ++digits;
  } while (count != 0);
}

void PutTimeAndDate(uint8_t* line, uint8_t flag) {
  const LocalTime now = GetLocalTime();
  PutTwoDigits(line + 0, now.hour);
  line[2] = ':';
  PutTwoDigits(line + 3, now.minute);
  line[5] = ':';
  PutTwoDigits(line + 6, now.second);
  if (flag & FlagDate) {
    uint8_t* date = line + DateColumn;
    const bool english = CurrentLanguage == LanguageEnglish;
    const char mark = english ? '/' : '-';
    PutTwoDigits(date + 0, english ? now.month : now.day);
    date[2] = static_cast<uint8_t>(mark);
    PutTwoDigits(date + 3, english ? now.day : now.month);
    date[5] = static_cast<uint8_t>(mark);
    PutTwoDigits(date + 6, now.year / 100u);
    PutTwoDigits(date + 8, now.year % 100u);
  }
}

// The value field of flags 0x02 / 0x04 / 0x08 (first that is set), signed under 0x80.
void PutValue(uint8_t* line, uint8_t flag, uint32_t value) {
  uint32_t magnitude;
  bool negative = false;
  const bool isSigned = flag & FlagSigned;
  if (flag & FlagValue8) {
    magnitude = value & 0xFFu;
    if (isSigned && (magnitude & 0x80u)) negative = true, magnitude = 0x100u - magnitude;
  } else if (flag & FlagValue16) {
    magnitude = value & 0xFFFFu;
    if (isSigned && (magnitude & 0x8000u)) negative = true, magnitude = 0x10000u - magnitude;
  } else if (flag & FlagValue32) {
    magnitude = value;
    if (isSigned && (magnitude & 0x80000000u)) negative = true, magnitude = 0u - magnitude;
  } else {
    return;
  }
  char field[13];
  GroupedNumberField(magnitude, field);
  std::memcpy(line + ValueColumn, field, 13);
  if (negative) line[SignColumn] = '-';
}

// The multi-line layout of a dump's d characters after its label: with r = d mod 72, the first r
// stand at the end of the label line when they fit beside the label (r <= 64 - k for a label of k
// characters), else on a line of their own; the rest follow 72 to a line in columns 4-75. Lines
// after the label line carry no time.
void StoreLabelledLines(uint8_t* line, const uint8_t* chars, uint32_t d) {
  const uint32_t r = d % DumpLineChars;
  int k = TextChars;
  while (k > 0 && line[TextColumn + k - 1] == ' ') --k;

  if (r > static_cast<uint32_t>(64 - k)) {
    StoreLogLine(line);
    BlankLine(line);
  }
  if (r > 0) std::memcpy(line + LastColumn + 1 - r, chars, r);
  StoreLogLine(line);
  for (uint32_t p = r; p < d; p += DumpLineChars) {
    BlankLine(line);
    std::memcpy(line + DumpColumn, chars + p, DumpLineChars);
    StoreLogLine(line);
  }
}

// A dump's digits are the characters after the last space of its text.
void StoreDump(uint8_t* line, const uint32_t* dumpText) {
  uint32_t count = 0;
  const uint8_t* text = nullptr;
  if (dumpText) {
    count = dumpText[0];
    text = reinterpret_cast<const uint8_t*>(dumpText + 1);
  }
  uint32_t start = count;
  while (start > 0 && text[start - 1] != ' ') --start;
  StoreLabelledLines(line, text + start, count - start);
}

void WriteLine(uint8_t message, uint32_t value, uint32_t valueHigh, const uint32_t* dumpText) {
  if (g_busy) return;
  if (message >= MessageCount) return;  // no such message: nothing to write
  g_busy = true;

  uint8_t line[LogLineBytes];
  BlankLine(line);
  // The dump label record is always the English one: the dump writes its label there.
  const uint8_t* record = CatalogueRecord(message == 1 ? LanguageEnglish : CurrentLanguage, message);
  const uint8_t flag = record[0];
  std::memcpy(line + TextColumn, record + 1, TextChars);

  PutValue(line, flag, value);
  if (flag & FlagCycles) PutCycleCount(line, (uint64_t{valueHigh} << 32) | value);
  PutTimeAndDate(line, flag);
  if (flag & FlagDashedRule) std::memset(line + RuleColumn, '-', LastColumn + 1 - RuleColumn);

  if (flag & FlagDump)
    StoreDump(line, dumpText);
  else
    StoreLogLine(line);
  g_busy = false;
  LogStorageFailure();
}

}  // namespace

void GroupedNumberField(uint32_t value, char out[13]) {
  // Ten digit positions, the separator after the first, fourth and seventh: d,ddd,ddd,ddd.
  for (int i = 12; i >= 0; --i) {
    if (i == 1 || i == 5 || i == 9) {
      out[i] = GroupSeparator;
    } else {
      out[i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
  }
  // Leading zeros and the separators among them become spaces; the last digit always stays.
  for (int i = 0; i < 12 && (out[i] == '0' || out[i] == GroupSeparator); ++i) out[i] = ' ';
}

void LogWriter(uint8_t message, uint32_t value, uint32_t valueHigh) {
  WriteLine(message, value, valueHigh, nullptr);
}

void LogWriterCount(uint8_t message, uint32_t value) {
  if (g_busy) return;
  const uint8_t* record = CatalogueRecord(CurrentLanguage, message);
  if (message < MessageCount || !record) return;
  g_busy = true;
  uint8_t line[LogLineBytes];
  BlankLine(line);
  char digits[13];  // least significant first, grouped in threes as the value columns are
  int count = 0;
  do {
    if (count % 4 == 3) digits[count++] = GroupSeparator;
    digits[count++] = static_cast<char>('0' + value % 10);
  } while ((value /= 10) != 0);
  // The text after the count moves right by the characters beyond the first; such a line has no
  // value of its own, so even 38 characters and a ten-digit count end well before column 80.
  int column = TextColumn;
  for (int p = 0; p < TextChars; ++p) {
    if (record[1 + p] == '#') {
      while (count > 0) line[column++] = static_cast<uint8_t>(digits[--count]);
    } else {
      line[column++] = record[1 + p];
    }
  }
  PutTimeAndDate(line, record[0]);
  StoreLogLine(line);
  g_busy = false;
}

void LogWriterDump(uint8_t message, const uint32_t* dumpText) {
  WriteLine(message, 0, 0, dumpText);
}

void LogWriterDumpNote(uint8_t message, uint8_t noteMessage) {
  const uint8_t* note = CatalogueRecord(CurrentLanguage, noteMessage);
  if (g_busy || message >= MessageCount || noteMessage < MessageCount || !note) return;
  g_busy = true;
  uint8_t line[LogLineBytes];
  BlankLine(line);
  const uint8_t* record = CatalogueRecord(LanguageEnglish, message);
  std::memcpy(line + TextColumn, record + 1, TextChars);
  PutTimeAndDate(line, 0);
  uint32_t chars = TextChars;
  while (chars > 0 && note[chars] == ' ') --chars;
  StoreLabelledLines(line, note + 1, chars);
  g_busy = false;
  LogStorageFailure();
}

void ResetWriterState() {
  g_busy = false;
  GroupSeparator = ',';
}
