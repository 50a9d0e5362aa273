// The program entry. Quadrel's inputs are menu commands, from the terminal or, when standard input
// is not a terminal, from a script of input events on standard input; the command line only sets
// the SSA routine's thread count (or asks for the usage or the version).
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
  if (!OpenClosedStandardStreams()) return 3;
  // To the end of the program (the note on standard error after the run included).
  TurnWriteSignalsIntoErrors();
  int exitCode = 0;
  if (!ReadCommandLine(argc, argv, stdout, stderr, &exitCode)) return exitCode;
  ReturnBorrowedConsole();
  return QuadrelMain(nullptr);
}
