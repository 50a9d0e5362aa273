// The three standard descriptors at start-up. A program started with one of them closed
// (`quadrel >&-`) would hand that number to the first file it opens, the log file, and the
// headless echo or the script notes would then land in the log. So before anything else is
// opened, every closed one of descriptors 0-2 is opened on /dev/null (NUL on Windows).
#pragma once

// Opens /dev/null on each closed standard descriptor (0 for reading, 1 and 2 for writing). Returns
// false when one stays closed (/dev/null cannot be opened), after one line on standard error that
// says so; the program must not go on then.
bool OpenClosedStandardStreams();

// Windows: a GUI-subsystem program started from a console writes its command line's output
// (usage, version, a bad option) to that console; once the program goes on to run, it gives the
// console back (those streams go to NUL). Nothing elsewhere.
void ReturnBorrowedConsole();

// A write that the system refuses with a signal fails with an error instead, for the writer to
// handle, and never ends the program: SIGPIPE (the reader went away) and SIGXFSZ (a file size
// limit, ulimit -f, met as a full disk: EFBIG, so that the log keeps its whole lines and says so).
// Windows has no such signals: such a write fails there by itself.
void TurnWriteSignalsIntoErrors();
