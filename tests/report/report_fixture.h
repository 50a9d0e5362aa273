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
// `limits` lowers the child's resource limits (RLIMIT_AS, RLIMIT_FSIZE, ...) before it starts;
// SIGXFSZ is ignored, so that a write beyond RLIMIT_FSIZE fails with EFBIG.
struct Limit {
  int resource;
  uint64_t value;
};
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& directory,
                     const std::string& input = "", const std::vector<Limit>& limits = {});

// The plots read back with an XML parser: whether the picture is well-formed, and for each plot
// its title and processor texts, the points of each series (by series name) in document order,
// the crossover lines, and the box of every text (0.6 em a character, 0.8 em above the baseline
// and 0.2 em below it; the rotated axis title is left out).
struct PlotPoint {
  uint32_t action;
  uint32_t bits;
  uint64_t cycles;
  bool suspect = false;  // drawn hollow
  bool operator==(const PlotPoint&) const = default;
};
struct TextBox {
  double left, top, right, bottom;
  std::string text;
};
// A piece of the strip under the size axis: the fastest method from one size to the next.
struct StripPiece {
  std::string fastest, fill;
  uint32_t from, to;
  double left, right;
};
struct PlotView {
  std::string title, subtitle;  // the texts of the elements of class "title" and "subtitle"
  std::map<std::string, std::vector<PlotPoint>> series;
  std::map<std::string, std::string> colours;  // each series' colour (its group's stroke)
  std::vector<StripPiece> strip;
  std::vector<double> crossoverX;             // where the dashed lines stand
  std::vector<uint32_t> crossoverBits;        // data-bits of the dashed lines
  std::vector<std::string> crossoverFastest;  // their data-fastest
  std::vector<std::string> crossoverTexts;    // the panel's list
  std::vector<TextBox> texts;
};
struct PlotContent {
  bool wellFormed = false;
  std::string error;
  std::vector<PlotView> plots;
};
PlotContent ReadPlot(const std::string& svg);

// The first two text boxes of a plot that meet, as "'a' and 'b'", or "" when none do.
std::string MeetingTexts(const PlotView& plot);

// The figures of one method as plot points, in log order (suspect as marked).
std::vector<PlotPoint> PointsOf(const std::vector<CycleFigure>& figures, Method method);

// Reads, marks and lays out logs held in memory, as the program does.
struct MadeReport {
  std::vector<LogFigures> sources;
  Report report;
};
MadeReport MakeReportOf(const std::vector<std::string>& logs, const std::vector<uint32_t>& actions = {});
