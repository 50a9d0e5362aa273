// The way out after a broken internal invariant: the cleanups that the log and the terminal
// back-end registered run (newest first), one clear line goes to standard error, and the process
// ends at once with exit status 3.
#pragma once

using FatalCleanup = void (*)();

// Registers a cleanup to run on a fatal stop (at most 8; a repeat of the same function is ignored).
void AddFatalCleanup(FatalCleanup cleanup);

// Runs the cleanups, writes "quadrel: internal error: <what>; the program stops." to standard error
// and ends the process with exit status 3 (tests use death tests).
[[noreturn]] void FatalStop(const char* what);

// From now on, memory that the program itself needs and cannot get (an allocation of the window
// system, the script reader, ...) is a stop of the same kind: the cleanups run, one line "quadrel:
// not enough memory for the program itself; it stops." goes to standard error, exit status 3. (The
// memory log and the work blocks of the actions are page blocks, whose refusal each caller handles.)
void StopWhenMemoryRunsOut();
