// The program entry. Quadrel reads no command line: its inputs are menu commands, from the terminal
// or, when standard input is not a terminal, from a script of input events on standard input.
#include <signal.h>
#include <unistd.h>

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

int main() {
  // Before anything is opened: a closed standard descriptor must not become the log file.
  if (!OpenClosedStandardStreams()) {
    static const char kText[] = "quadrel: a standard descriptor is closed and /dev/null cannot be opened.\n";
    [[maybe_unused]] const ssize_t ignored = write(2, kText, sizeof kText - 1);
    return 3;
  }
  // A reader that went away is a write error to the writer, to the end of the program (the note on
  // standard error after the run included), never a death by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  return QuadrelMain(nullptr);
}
