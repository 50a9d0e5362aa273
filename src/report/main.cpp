// quadrel-report: the cycle lines of Quadrel log files as an SVG plot or a CSV table.
//
// Every input is read and checked before anything is written, so a bad input leaves no output
// file behind. The output file is created only if it does not exist, unless --force is given.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "report/report.h"

#if defined(_WIN32)
// Windows: files and standard output in binary mode, so that the log's CR LF lines are read as they
// are and the output is written byte for byte; handles are never inherited there anyway.
#include <io.h>
constexpr int kOpenFlags = O_BINARY | O_NOINHERIT;
#else
constexpr int kOpenFlags = O_CLOEXEC;
#endif

namespace {

constexpr int StatusOk = 0;
constexpr int StatusOutputFailed = 1;
constexpr int StatusBadInput = 2;
constexpr int StatusUsage = 64;

const char HelpText[] =
    "Usage: quadrel-report [--csv] [-o FILE [--force]] LOGFILE...\n"
    "\n"
    "Reads the cycle lines of one or more Quadrel log files (MMDDhhmm.LOG, as the program writes\n"
    "them in its current directory) and writes them as a plot or a table.\n"
    "\n"
    "Without --csv the output is an SVG picture: processor cycles against input size in bits, both\n"
    "axes logarithmic, one series per method (classic, Karatsuba, Toom-3, SSA) whose points are the\n"
    "logged figures (the line joins the fastest run at each size), dashed lines at the sizes where\n"
    "one method overtakes another, and a title naming the action(s) and the processor from the\n"
    "log's processor block. For the overtakings, figures within 10 % of each other are a tie, a\n"
    "dense schedule is smoothed over the sizes within 20 % of each other, and a lead that the next\n"
    "size does not confirm is taken for noise.\n"
    "\n"
    "With --csv the output is a table with the header line\n"
    "  action,bits,method,cycles\n"
    "and one row per cycle line, in the order of the files and lines: the action number (1-5;\n"
    "empty when no action header precedes the line), the input size in bits, the method (classic,\n"
    "Karatsuba, Toom-3 or SSA) and the cycle count, without digit grouping.\n"
    "\n"
    "Cycle lines are read in any of the three languages and with either digit-group separator\n"
    "(\",\" or \".\"); a file may hold several actions. Lines of other kinds are skipped, and so is\n"
    "the marker of a log ring that wrapped around (\"W R A P P E D     A R O U N D\").\n"
    "A line that begins like a cycle line but does not read as one is skipped, with a warning.\n"
    "\n"
    "Options:\n"
    "  --csv          write the CSV table instead of the SVG plot\n"
    "  -o, --output FILE\n"
    "                 write to FILE instead of standard output; FILE must not exist yet\n"
    "  -f, --force    with -o, replace FILE if it exists\n"
    "  -h, --help     show this text and exit\n"
    "  --             end of options (for a log file whose name begins with '-')\n"
    "\n"
    "Nothing but the output is written. Exit status:\n"
    "  0   the output was written\n"
    "  1   the output could not be written (FILE exists without --force, cannot be created, or a\n"
    "      write failed)\n"
    "  2   an input file is missing, unreadable, empty, not a Quadrel log, or holds no cycle line\n"
    "      (one message names the first such file; no output is written)\n"
    "  64  wrong usage: an unknown option, -o without FILE, or no log file\n";

int UsageError(const std::string& what) {
  std::fprintf(stderr, "quadrel-report: %s (see quadrel-report --help)\n", what.c_str());
  return StatusUsage;
}

// The whole file, or false with a message in *error.
bool ReadFile(const char* path, std::string* data, std::string* error) {
  int fd = open(path, O_RDONLY | kOpenFlags);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    *error = "is a directory, not a log file";
    return false;
  }
  data->clear();
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    data->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool csv = false, force = false;
  const char* output = nullptr;
  std::vector<const char*> inputs;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      std::fputs(HelpText, stdout);
      return StatusOk;
    } else if (options && arg == "--csv") {
      csv = true;
    } else if (options && (arg == "-f" || arg == "--force")) {
      force = true;
    } else if (options && (arg == "-o" || arg == "--output")) {
      if (i + 1 >= argc) return UsageError(arg + " needs a file name");
      if (output) return UsageError("only one output file can be given");
      output = argv[++i];
    } else if (options && arg.rfind("--output=", 0) == 0) {
      if (output) return UsageError("only one output file can be given");
      output = argv[i] + 9;
      if (!*output) return UsageError("--output= needs a file name");
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + arg + "'");
    } else {
      inputs.push_back(argv[i]);
    }
  }
  if (inputs.empty()) return UsageError("no log file given");
  if (force && !output) return UsageError("--force needs -o FILE");

  std::vector<LogFigures> sources(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::string data, error;
    if (!ReadFile(inputs[i], &data, &error)) {
      std::fprintf(stderr, "quadrel-report: %s: cannot read: %s\n", inputs[i], error.c_str());
      return StatusBadInput;
    }
    const char* problem = nullptr;
    switch (ReadLog(data.data(), data.size(), &sources[i])) {
      case ReadResult::Ok:
        break;
      case ReadResult::Empty:
        problem = "the file is empty, not a Quadrel log";
        break;
      case ReadResult::NotALog:
        problem = "not a Quadrel log (it does not begin with an 80-column log line with a time)";
        break;
      case ReadResult::NoCycleLine:
        problem = "a Quadrel log without cycle lines (only actions 1 to 5 log cycles)";
        break;
    }
    if (problem) {
      std::fprintf(stderr, "quadrel-report: %s: %s\n", inputs[i], problem);
      return StatusBadInput;
    }
    const LogFigures& f = sources[i];
    if (f.malformedCycleLines)
      std::fprintf(stderr, "quadrel-report: %s: %zu damaged cycle line%s skipped (the first is line %zu)\n",
                   inputs[i], f.malformedCycleLines, f.malformedCycleLines == 1 ? "" : "s",
                   f.firstMalformedLine);
  }

  std::string text = csv ? WriteCsv(sources) : WriteSvg(sources);
  if (!output) {
#if defined(_WIN32)
    _setmode(STDOUT_FILENO, O_BINARY);
#endif
    if (!WriteAll(STDOUT_FILENO, text)) {
      std::fprintf(stderr, "quadrel-report: cannot write to standard output: %s\n", std::strerror(errno));
      return StatusOutputFailed;
    }
    return StatusOk;
  }
  int fd = open(output, O_WRONLY | O_CREAT | kOpenFlags | (force ? O_TRUNC : O_EXCL), 0644);
  if (fd < 0) {
    if (errno == EEXIST)
      std::fprintf(stderr, "quadrel-report: %s exists; give --force to replace it\n", output);
    else
      std::fprintf(stderr, "quadrel-report: cannot create %s: %s\n", output, std::strerror(errno));
    return StatusOutputFailed;
  }
  bool written = WriteAll(fd, text);
  int writeError = errno;
  if (close(fd) != 0 && written) {
    written = false;
    writeError = errno;
  }
  if (!written) {
    std::fprintf(stderr, "quadrel-report: cannot write %s: %s\n", output, std::strerror(writeError));
    if (!force) unlink(output);  // the half-written file is ours; a replaced one is gone either way
    return StatusOutputFailed;
  }
  return StatusOk;
}
