// The program entry. Quadrel's inputs are menu commands, from the terminal or, when standard input
// is not a terminal, from a script of input events on standard input; the command line only sets
// the SSA routine's thread count (or asks for the usage or the version).
#include "shell/shell.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  if (!ReadCommandLine(argc, argv, stdout, stderr, &exitCode)) return exitCode;
  return QuadrelMain(nullptr);
}
