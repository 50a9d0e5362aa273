// Reading the memory ring back in tests: the lines stored since a mark, a short token for each
// line of the actions' logs, and the decimal values of field dumps.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/local_time.h"
#include "log/log.h"
#include "log/log_testing.h"

namespace supporttest {

// A fixed clock, so that no line depends on the time of the run.
inline LocalTime FixedClock() {
  return LocalTime{2014, 4, 15, 12, 0, 0};
}

// A fresh log as at program start, memory logging only (no disk file): English, ",".
inline void StartMemoryLog() {
  SetLocalTimeSource(FixedClock);
  ResetLogForTesting();
  RequestMemoryLogging();
  StartLogging();
}

inline uint32_t LogMark() {
  return MemoryLogWriteOffset();
}

// The 80-character lines stored since the mark, oldest first (the ring holds 12,786 lines, far more
// than one test writes).
inline std::vector<std::string> LogLinesSince(uint32_t mark) {
  constexpr uint32_t WrapLimit = MemoryLogBytes - 2 * LogLineBytes;
  std::vector<std::string> lines;
  const auto* area = reinterpret_cast<const char*>(MemoryLogArea());
  for (uint32_t offset = mark; offset != MemoryLogWriteOffset();) {
    lines.emplace_back(area + offset, 80);
    offset += LogLineBytes;
    if (offset >= WrapLimit) offset = 0;
  }
  return lines;
}

inline std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The number in a grouped field, separators and blanks removed ("" when there is none).
inline std::string Digits(const std::string& field) {
  std::string digits;
  for (char c : field)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

inline std::string MessageText(const std::string& line) {
  return Trim(line.substr(9, 38));
}
inline std::string ValueField(const std::string& line) {
  return Digits(line.substr(63, 13));
}
inline bool IsSeparatorLine(const std::string& line) {
  return line.substr(9, 67) == std::string(67, '-');
}

// One token a line: "-" for a separator; C, K, T or S and the size for a cycle line; "40"; "37/v",
// "42/v" and "81/v" with their values; otherwise the message text.
inline std::string Token(const std::string& line) {
  if (IsSeparatorLine(line)) return "-";
  const std::string text = MessageText(line);
  static const std::pair<const char*, const char*> cycleKinds[] = {
      {"ClassicCycles:", "C"}, {"KaratCycles:", "K"}, {"ToomCycles:", "T"}, {"SSACycles:", "S"}};
  for (const auto& [suffix, letter] : cycleKinds) {
    const std::string s(suffix);
    if (text.size() > s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0 &&
        text.rfind("Input", 0) == 0)
      return letter + Digits(line.substr(14, 13));
  }
  if (text == "Product Karat NOT EQUAL Classic") return "40";
  if (text == "Product Stoom NOT EQUAL Classic") return "37/" + ValueField(line);
  if (text == "Product SSA NOT EQUAL  Product Classic") return "42/" + ValueField(line);
  if (text == "Insufficient storage, calculation end") return "81/" + ValueField(line);
  return text;
}

inline std::vector<std::string> Tokens(const std::vector<std::string>& lines) {
  std::vector<std::string> tokens;
  for (const auto& line : lines) tokens.push_back(Token(line));
  return tokens;
}

// The decimal digits of the last dump under `label` (its text before the '%'), "" when absent.
// The label line holds the label and possibly the leading digits; continuation lines carry no time.
inline std::string DumpDigits(const std::vector<std::string>& lines, const std::string& label) {
  const std::string name = Trim(label.substr(0, label.find('%')));
  std::string digits;
  bool found = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.compare(9, name.size(), name) != 0 || line[9 + name.size()] != ' ') continue;
    found = true;
    digits = Digits(line.substr(9 + name.size()));
    for (size_t j = i + 1; j < lines.size() && lines[j].compare(0, 4, "    ") == 0; ++j)
      digits += Digits(lines[j]);
  }
  return found ? digits : "";
}

}  // namespace supporttest
