// The program's options. Quadrel's inputs are menu commands; the command line only sets how many
// threads the SSA routine runs on for the whole run, or asks for the usage or the version.
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"
#include "ssa/ssa.h"

namespace {

constexpr int UsageExitCode = 64;  // a command line the program cannot read
constexpr unsigned long MaxThreads = 256;

const char kUsage[] =
    "Usage: quadrel [--threads N]\n"
    "A test bench for squaring very large integers. With a terminal on standard input the program\n"
    "shows its windows there; otherwise it reads a script of input events from standard input and\n"
    "writes the log to standard output.\n"
    "\n"
    "  -t, --threads N  run the SSA squaring on N threads: a number from 1 to 256, or \"all\" for every\n"
    "                   core the program may run on (1 by default: every figure as on one core)\n"
    "  -h, --help       show this help and end\n"
    "      --version    show the version and end\n";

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

}  // namespace

bool ReadCommandLine(int argc, char** argv, FILE* out, FILE* err, int* exitCode) {
  uint32_t threads = 1;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, out);
      *exitCode = 0;
      return false;
    }
    if (std::strcmp(arg, "--version") == 0) {
      std::fputs("Quadrel Program Version 3.0\n", out);
      *exitCode = 0;
      return false;
    }
    const char* value = nullptr;
    if (std::strcmp(arg, "--threads") == 0 || std::strcmp(arg, "-t") == 0) {
      if (i + 1 == argc) {
        std::fprintf(err, "quadrel: %s needs a thread count (1 to 256, or all); see quadrel --help\n", arg);
        *exitCode = UsageExitCode;
        return false;
      }
      value = argv[++i];
    } else if (std::strncmp(arg, "--threads=", 10) == 0) {
      value = arg + 10;
    } else {
      std::fprintf(err, "quadrel: unknown option '%s'; see quadrel --help\n", arg);
      *exitCode = UsageExitCode;
      return false;
    }
    if (!ReadThreadCount(value, &threads)) {
      std::fprintf(err, "quadrel: '%s' is no thread count (1 to 256, or all); see quadrel --help\n", value);
      *exitCode = UsageExitCode;
      return false;
    }
  }
  SsaSetThreads(threads);
  return true;
}
