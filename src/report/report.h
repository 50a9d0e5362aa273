// The cycle report: reads the cycle lines of Quadrel log files (MMDDhhmm.LOG) and writes them as a
// table (CSV) or as a log-log plot of cycles against input size (SVG).
//
// A log file is a sequence of 82-byte lines: 80 Windows-1252 columns, CR, LF. A cycle line is
//   HH:MM:SS Input  ddd,ddd,ddd bits ClassicCycles:          ...  d,ddd,ddd,ddd
// with the input size in columns 14-26 and the count right-aligned to column 75; the digit groups
// are split by "," or "." (the separator of the language the line was written in). The reader needs
// nothing else of the program: it links neither the log nor the number library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The four squaring methods, in the order the comparison actions run them.
enum class Method : uint8_t { Classic, Karatsuba, Toom3, Ssa };
constexpr int MethodCount = 4;

// "classic", "Karatsuba", "Toom-3", "SSA".
const char* MethodName(Method method);

// One cycle line: the action whose run wrote it (1-5; 0 when no action header precedes it in the
// file), the input size in bits, the method and its processor cycles.
struct CycleFigure {
  uint32_t action;
  uint32_t bits;
  Method method;
  uint64_t cycles;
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

struct LogFigures {
  std::vector<CycleFigure> figures;  // in log order
  std::vector<uint32_t> actions;     // action numbers with at least one cycle line, ascending
  ProcessorBlock processor;
  size_t lines = 0;                // log lines read (marker records not counted)
  size_t malformedCycleLines = 0;  // lines that start like a cycle line but do not parse
  size_t firstMalformedLine = 0;   // 1-based line number of the first of those
};

enum class ReadResult { Ok, Empty, NotALog, NoCycleLine };

// Reads a whole log file image. Lines of other kinds, dump continuation lines and the ring's
// "W R A P P E D     A R O U N D" marker record are skipped. On any result but Ok, *out holds what
// was read so far and should not be reported.
ReadResult ReadLog(const char* data, size_t size, LogFigures* out);

// The line-level recognisers, for the reader and for tests. `line` holds the 80 columns (no CR LF).
bool ParseCycleLine(const char* line, uint32_t* bits, Method* method, uint64_t* cycles);
// Digits in groups of three split by one separator ("," or "."), no leading zeros except "0" itself,
// at most UINT64_MAX. `text` holds exactly the number, without spaces.
bool ParseGroupedNumber(const char* text, size_t length, uint64_t* value);

// Where one method overtakes another: from `bits` on (a logged size), `faster` needs fewer cycles
// than `slower`; `previousBits` is the last common size at which it still did not.
struct Overtaking {
  Method faster;
  Method slower;
  uint32_t previousBits;
  uint32_t bits;
};

// The fastest logged run of one method at each size, ascending by size.
struct SeriesPoint {
  uint32_t bits;
  uint64_t cycles;
};
std::vector<SeriesPoint> FastestPerSize(const std::vector<CycleFigure>& figures, Method method);

// Every change of the faster method between each pair of methods, over the sizes both have logged.
// A change that the very next common size reverses is taken for measurement noise and left out.
std::vector<Overtaking> FindOvertakings(const std::vector<CycleFigure>& figures);

// Output: the whole CSV text ("action,bits,method,cycles" and one row per cycle line) or the whole
// SVG document. `sources` are the logs in the order given; their figures are joined.
std::string WriteCsv(const std::vector<LogFigures>& sources);
std::string WriteSvg(const std::vector<LogFigures>& sources);

// Windows-1252 text as UTF-8, for the plot's title.
std::string Windows1252ToUtf8(const std::string& text);
