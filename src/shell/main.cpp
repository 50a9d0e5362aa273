// The program entry. Quadrel reads no command line: its inputs are menu commands, from the terminal
// or, when standard input is not a terminal, from a script of input events on standard input.
#include "shell/shell.h"

int main() {
  return QuadrelMain(nullptr);
}
