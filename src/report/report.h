// The cycle report: reads the cycle lines of Quadrel log files (MMDDhhmm.LOG) and writes them as a
// table (CSV), as log-log plots of cycles against input size (SVG), or as one line of text per plot
// naming where the fastest method changes.
//
// A log file is a sequence of 82-byte lines: 80 Windows-1252 columns, CR, LF. A cycle line is
//   HH:MM:SS Input  ddd,ddd,ddd bits ClassicCycles:          ...  d,ddd,ddd,ddd
// with the input size in columns 14-26 and the count right-aligned to column 75; the digit groups
// are split by "," or "." (the separator of the language the line was written in). The reader needs
// nothing else of the program: it links neither the log nor the number library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The four squaring methods, in the order the comparison actions run them.
enum class Method : uint8_t { Classic, Karatsuba, Toom3, Ssa };
constexpr int MethodCount = 4;

// "classic", "Karatsuba", "Toom-3", "SSA".
const char* MethodName(Method method);

// A series of the plot: a method, and for SSA the number of threads it ran on when a line of its
// action's run gave one (0 for a run on one thread). "SSA (4 threads)" is a series of its own.
struct Series {
  Method method;
  uint32_t threads;
  auto operator<=>(const Series&) const = default;
};
std::string SeriesName(Series series);

// One cycle line: the action whose run wrote it (1-5; 0 when no action header precedes it in the
// file), the input size in bits, the series and its processor cycles. `cold` marks the first
// cycle line of its method in its action's run (it paid for cold caches and fresh pages); `cut`
// a run that did not finish (see LogReader); `suspect` is set by MarkSuspects for cold and cut
// figures and for spikes.
struct CycleFigure {
  uint32_t action;
  uint32_t bits;
  Series series;
  uint64_t cycles;
  bool cold = false;
  bool suspect = false;
  bool cut = false;
};

// What the processor block at the start of a log says (fields empty when the block is absent).
struct ProcessorBlock {
  std::string vendor;           // e.g. "GenuineIntel"
  std::string type;             // e.g. "Original processor"
  std::string family;           // e.g. "06H"
  std::string model;            // e.g. "55H"
  std::string stepping;         // e.g. "07H"
  std::string cyclesPerSecond;  // as logged, digits and separators, e.g. "2,992,503,021"
  bool noCpuid = false;         // the log says the processor has no CPUID instruction
};

// The same processor: vendor, type, family, model and stepping agree (the measured cycles per
// second may differ from run to run).
bool SameProcessor(const ProcessorBlock& a, const ProcessorBlock& b);

// Lines of one kind that the reader skipped: how many, and the 1-based line number of the first.
struct SkippedLines {
  size_t count = 0;
  size_t first = 0;
  void Add(size_t line) {
    if (count++ == 0) first = line;
  }
};

struct LogFigures {
  std::vector<CycleFigure> figures;  // in log order
  std::vector<uint32_t> actions;     // action numbers with at least one cycle line, ascending
  ProcessorBlock processor;
  size_t lines = 0;                  // log lines read (marker records and printed screens not counted)
  bool echo = false;                 // read as the program's standard-output echo, not as a log file
  SkippedLines malformedCycleLines;  // lines that begin like a cycle line but do not read as one
  SkippedLines hugeCycleLines;       // cycle lines of 2^32 bits or more, which the program never logs
  SkippedLines badThreadLines;       // thread lines with a count the program never writes
};

enum class ReadResult { Ok, Empty, NotALog, NoCycleLine };

// Reads a log in pieces of any size, holding nothing of it but the line being read (at most one
// echoed line's worth; a longer line is skipped). Two forms are read, told apart by the first line:
// the log file (80-column Windows-1252 lines, CR LF or LF) and the program's standard-output echo
// (UTF-8 lines without their trailing blanks, LF or CR LF, with the screens a script printed, which
// are skipped). Lines of other kinds, dump continuation lines and the ring's "W R A P P E D     A R O
// U N D" marker record are skipped; a line that begins like a cycle line but does not read as one
// (a wrong width, a CR without LF inside it, a damaged column) is counted. Feed returns false once
// the first line has shown that the input is not a log: nothing more needs reading.
//
// A run that did not finish: Karatsuba logs the cycles of a run that a cancel or a refused work
// block stopped, Toom-3 (which never polls) those of a run whose work block was refused. Such a line
// is followed by the action's closing separator, "Calculation cancelled" or "Insufficient storage"
// (for Toom-3 only by the last) with no cycle line, separator or NOT EQUAL line between; it is
// marked `cut`. A finished Toom-3 run whose SSA run then found no storage reads the same, so it is
// left out too.
class LogReader {
 public:
  explicit LogReader(LogFigures* out);
  bool Feed(const char* data, size_t size);
  // After the last piece. On any result but Ok, *out holds what was read so far and should not be
  // reported.
  ReadResult Finish();

 private:
  enum class Form : uint8_t { Undecided, LogFile, Echo };
  void Append(const char* data, size_t size);
  void EndLine(bool glued);
  void Line(const char* text, size_t length, bool tooLong, bool glued);
  void LogLine(const char* line);
  LogFigures* out_;
  char pending_[256];  // the line being read: 80 characters of up to 3 UTF-8 bytes, and a CR
  size_t pendingSize_ = 0;
  bool pendingTooLong_ = false;
  bool atLineStart_ = true;
  bool crPending_ = false;  // the last piece ended in a CR: a line end if a LF comes next
  bool glued_ = false;      // the line being read follows a CR without LF
  Form form_ = Form::Undecided;
  bool inScreen_ = false;  // inside a printed screen of the echo
  bool firstLine_ = true;
  bool notALog_ = false;
  bool sawBytes_ = false;
  size_t open_ = SIZE_MAX;     // the Karatsuba or Toom-3 figure that may yet turn out cut
  uint32_t action_ = 0;        // the action whose run the lines belong to
  uint32_t actionBefore_ = 0;  // what it was before the newest header
  uint32_t threads_ = 0;       // SSA's thread count in this run, 0 when not given
  uint32_t threadsBefore_ = 0;
  uint32_t teamFrom_ = 0;  // the smallest size that runs on those threads, 0 when not given
  uint32_t teamFromBefore_ = 0;
  char previous_[80];  // the previous 80-column line with a time, if hasPrevious_
  bool hasPrevious_ = false;
  bool previousIsHeader_ = false;
  uint8_t seenInRun_ = 0;  // methods with a cycle line in the current run, one bit each
  uint8_t seenBefore_ = 0;
  bool actionSeen_[8] = {};
};

// Reads a whole log file image held in memory.
ReadResult ReadLog(const char* data, size_t size, LogFigures* out);

// The line-level recognisers, for the reader and for tests. `line` holds the 80 columns (no CR LF).
bool ParseCycleLine(const char* line, uint32_t* bits, Method* method, uint64_t* cycles);
// The start of a cycle line: the time, "Input", blanks and a digit (columns 0-9 and on), in the
// first `length` bytes of a line of any width.
bool BeginsLikeCycleLine(const char* text, size_t length);
// Digits in groups of three split by one separator ("," or "."), no leading zeros except "0" itself,
// at most UINT64_MAX. `text` holds exactly the number, without spaces.
bool ParseGroupedNumber(const char* text, size_t length, uint64_t* value);
// The line that tells how many threads SSA runs on in this action ("SSA runs on 4 threads" and its
// German and Dutch forms): the count, or 0 when the line is not one.
uint32_t ParseThreadLine(const char* line);
// The line after it that gives the smallest input size SSA shares out among those threads ("SSA on
// threads from 2,097,152 bits" and its German and Dutch forms; the sizes below run on one thread):
// the size, or 0 when the line is not one. Older logs have no such line: every size counts.
uint32_t ParseTeamFromLine(const char* line);

// Figures left out of the fastest-method line and the crossovers, drawn hollow: the cold first
// figure of each method in each run, and a figure more than 3 times both neighbours of its series
// (the next smaller and larger sizes, cold figures not counted). Series are taken per processor
// and action, as the plots take them.
void MarkSuspects(std::vector<LogFigures>* sources);

// One plot: the figures of one action on one processor (kept in log order).
struct Plot {
  size_t processor;  // index into Report::processors
  uint32_t action;
  std::vector<const CycleFigure*> figures;
};
struct Report {
  std::vector<ProcessorBlock> processors;  // in order of first appearance
  std::vector<Plot> plots;                 // by processor, then by action
};
// The plots of the sources (whose figures MarkSuspects has marked), keeping only the actions in
// `actions` unless it is empty. The report points into `sources`.
Report MakeReport(const std::vector<LogFigures>& sources, const std::vector<uint32_t>& actions);

// The fastest run of one series at each size, suspect figures left out, ascending by size.
struct SeriesPoint {
  uint32_t bits;
  uint64_t cycles;
};
std::vector<SeriesPoint> FastestPerSize(const std::vector<const CycleFigure*>& figures, Series series);
// The series that have figures, in order: classic, Karatsuba, Toom-3, SSA, SSA on more threads.
std::vector<Series> SeriesIn(const std::vector<const CycleFigure*>& figures);

// A change of the fastest method: from `bits` on (a logged size) `fastest` is the fastest series;
// `previousBits` is the last size looked at before, 0 for the first one.
struct Crossover {
  Series fastest;
  uint32_t previousBits;
  uint32_t bits;
};
// The fastest series from the first size on, and every later change of it, in size order. Suspect
// figures are left out; leads of less than 10 % are ties, which change nothing; a change that the
// next size does not confirm is taken for noise.
std::vector<Crossover> FindCrossovers(const std::vector<const CycleFigure*>& figures);

// Outputs are written in pieces through `put`. CSV: "action,bits,method,cycles,suspect" and one
// row per cycle line of the kept actions, in the order of the files and lines; SVG: one plot per
// processor and action, stacked; summary: one line per plot,
//   action 4: classic fastest from 201 bits; Karatsuba fastest from 2,401 bits; Toom-3 never fastest
// naming the processor after the action when the report has more than one.
using Put = std::function<void(std::string_view)>;
void WriteCsv(const std::vector<LogFigures>& sources, const std::vector<uint32_t>& actions, const Put& put);
void WriteSvg(const Report& report, const Put& put);
void WriteSummary(const Report& report, const Put& put);
// The same, as one string (for tests and small reports).
std::string CsvText(const std::vector<LogFigures>& sources, const std::vector<uint32_t>& actions = {});
std::string SvgText(const Report& report);
std::string SummaryText(const Report& report);

// "GenuineIntel, family 06H, model 55H, stepping 07H" (and the cycles per second when asked).
std::string ProcessorText(const ProcessorBlock& cpu, bool withCyclesPerSecond);
// 1234567 -> "1,234,567"
std::string Grouped(uint64_t v);

// Windows-1252 text as UTF-8, for the plot's title.
std::string Windows1252ToUtf8(const std::string& text);
// UTF-8 text (as the program's echo writes it) back to Windows-1252, into at most `room` bytes:
// the number of bytes, or SIZE_MAX when the text is no UTF-8 of Windows-1252 characters or needs
// more room. U+FFFD, which the five unassigned bytes became, comes back as 0x81.
size_t Utf8ToWindows1252(const char* text, size_t length, char* out, size_t room);
