// Shared pieces of the cycle-report tests: byte-exact log lines laid out as the log writer lays
// them out, a temporary directory, running a program, and reading back the plot.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "report/report.h"

// One 82-byte log line: the time in columns 0-7, `text` from column 9 (at most 38 characters),
// `right` ending in column 75, CR LF.
std::string LogLine(const std::string& text, const std::string& right = "", const char* time = "12:34:56");

// The digits of v in groups of three split by `separator`.
std::string GroupedDigits(uint64_t v, char separator);

// A cycle line of `method` for an input of `bits` bits and `cycles` cycles, grouped with `separator`.
std::string CycleLine(uint32_t bits, Method method, uint64_t cycles, char separator = ',');

// The dashed rule and an action header as the actions open their runs ("Action 4:", "Actie 4:", ...).
std::string SeparatorLine();
std::string ActionHeader(const std::string& text);

// The ring's 82-byte marker record (no CR LF).
std::string MarkerRecord();

// A directory of its own under the system's temporary folder, removed with everything in it.
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
  std::string File(const std::string& name) const { return path + "/" + name; }
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Runs a program in `directory` with `input` on its standard input and collects what it writes.
struct RunResult {
  int status = -1;  // exit status, or -1 when it did not exit normally or was stopped after 2 minutes
  std::string out, err;
};
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& directory,
                     const std::string& input = "");

// The plot read back with an XML parser: whether it is well-formed, its title text, and the
// points of each series (by method name) in document order.
struct PlotPoint {
  uint32_t action;
  uint32_t bits;
  uint64_t cycles;
  bool operator==(const PlotPoint&) const = default;
};
struct PlotContent {
  bool wellFormed = false;
  std::string error;
  std::string title, subtitle;  // the texts of the elements of class "title" and "subtitle"
  std::map<std::string, std::vector<PlotPoint>> series;
  std::vector<uint32_t> overtakingBits;  // data-bits of the overtaking lines
};
PlotContent ReadPlot(const std::string& svg);

// The figures of one method as plot points, in log order.
std::vector<PlotPoint> PointsOf(const std::vector<CycleFigure>& figures, Method method);
