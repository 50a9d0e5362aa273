// The program entry. Quadrel's inputs are menu commands, from the terminal or, when standard input
// is not a terminal, from a script of input events on standard input; the command line only sets
// the SSA routine's thread count (or asks for the usage or the version).
#include <signal.h>
#include <unistd.h>

#include "base/disk_file.h"
#include "base/fatal.h"
#include "base/standard_streams.h"
#include "shell/shell.h"

namespace {

// Before the static constructors of the libraries (priority 101 runs first): an allocation that
// one of them cannot get under very little memory then ends in the one clear line, not an abort.
__attribute__((constructor(101))) void StopEarlyWhenMemoryRunsOut() {
  StopWhenMemoryRunsOut();
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: a closed standard descriptor must not become the log file.
  if (!OpenClosedStandardStreams()) {
#if defined(_WIN32)
    static const char kText[] = "quadrel: a standard descriptor is closed and NUL cannot be opened.\n";
#else
    static const char kText[] = "quadrel: a standard descriptor is closed and /dev/null cannot be opened.\n";
#endif
    [[maybe_unused]] const ssize_t ignored = write(2, kText, sizeof kText - 1);
    return 3;
  }
  // A reader that went away is a write error to the writer, to the end of the program (the note on
  // standard error after the run included), never a death by SIGPIPE. (Windows has no SIGPIPE: such
  // a write fails there by itself.)
#if !defined(_WIN32)
  signal(SIGPIPE, SIG_IGN);
#endif
  DiskFileTakeSizeLimitAsWriteError();
  int exitCode = 0;
  if (!ReadCommandLine(argc, argv, stdout, stderr, &exitCode)) return exitCode;
  return QuadrelMain(nullptr);
}
