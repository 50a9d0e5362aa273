// The program's options. Quadrel's inputs are menu commands; the command line only sets how many
// threads the SSA routine runs on and the name of the first log file for the whole run, or asks for
// the usage or the version. Messages are worded as Linux programs word them, one line each.
#include <cstdlib>
#include <cstring>
#include <string>

#include "log/log.h"
#include "quadrel_texts.h"
#include "shell/shell.h"
#include "ssa/ssa.h"

namespace {

constexpr int UsageExitCode = 64;  // a command line the program cannot read
constexpr unsigned long MaxThreads = 256;

const char kUsage[] =
    "Usage: quadrel [-t N | --threads N] [--log FILE]\n"
    "A test bench for squaring very large integers: for each size of a fixed schedule it squares one\n"
    "input with the classic method, Karatsuba, Toom-3 and Schoenhage-Strassen (SSA), checks every\n"
    "product against the first and logs the processor cycles of each method.\n"
    "\n"
    "With a terminal on standard input the program shows its windows there (F10 opens the menu).\n"
    "Otherwise it runs headless: standard input is a script of input events, one a line (114 runs\n"
    "action 4; the README's \"The headless script\" lists the words), and every log line is echoed\n"
    "to standard output. The log is written to MMDDhhmm.LOG (month, day, hour and minute of the\n"
    "start) in the current directory; when the program ends, standard error says where it went.\n"
    "\n"
    "  -t, --threads N  run the SSA squaring on N threads: a number from 1 to 256, or \"all\" for every\n"
    "                   core the program may run on (1 by default: every figure as on one core)\n"
    "      --log FILE   write the log to FILE instead of MMDDhhmm.LOG; it is created new (an existing\n"
    "                   file is never touched); a later Log on disk takes the minute's name again\n"
    "  -h, --help       show this help and end\n"
    "      --version    show the version and end\n"
    "\n"
    "Exit status:\n";

// N of --threads: 1 .. 256, or "all" (0); false for anything else.
bool ReadThreadCount(const char* text, uint32_t* threads) {
  if (std::strcmp(text, "all") == 0) {
    *threads = 0;
    return true;
  }
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  const unsigned long n = std::strtoul(text, &end, 10);
  if (*end != '\0' || n < 1 || n > MaxThreads) return false;
  *threads = static_cast<uint32_t>(n);
  return true;
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

bool ReadCommandLine(int argc, char** argv, FILE* out, FILE* err, int* exitCode) {
  uint32_t threads = 1;
  const char* logName = nullptr;
  auto refuse = [&](const std::string& message) {
    std::fprintf(err, "quadrel: %s\n", message.c_str());
    *exitCode = UsageExitCode;
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, out);
      std::fputs(QuadrelExitStatuses, out);
      *exitCode = 0;
      return false;
    }
    if (std::strcmp(arg, "--version") == 0) {
      std::fputs("Quadrel Program Version " QUADREL_VERSION "\n", out);
      *exitCode = 0;
      return false;
    }
    // An option's value: the next argument, or what follows "=" (long options) or the letter (-t2).
    const char* value = nullptr;
    const bool threadsOption = std::strcmp(arg, "--threads") == 0 || std::strcmp(arg, "-t") == 0;
    const bool logOption = std::strcmp(arg, "--log") == 0;
    if (threadsOption || logOption) {
      if (i + 1 == argc)
        return refuse(std::string("option '") + arg + "' needs " +
                      (threadsOption ? "a thread count (1 to 256 or all)" : "a file name"));
      value = argv[++i];
    } else if (StartsWith(arg, "--threads=")) {
      value = arg + 10;
    } else if (StartsWith(arg, "-t")) {
      value = arg + 2;  // -t2, -tall; -t=2 gives "=2", which is no count
    } else if (StartsWith(arg, "--log=")) {
      value = arg + 6;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return refuse(std::string("unrecognized option '") + arg + "'");
    } else {
      return refuse(std::string("unexpected argument '") + arg + "'");
    }
    if (logOption || StartsWith(arg, "--log=")) {
      if (*value == '\0') return refuse("option '--log' needs a file name");
      logName = value;
    } else if (!ReadThreadCount(value, &threads)) {
      return refuse(std::string("invalid thread count '") + value + "' (expected 1 to 256 or all)");
    }
  }
  SsaSetThreads(threads);
  SetFirstDiskLogName(logName);
  return true;
}
