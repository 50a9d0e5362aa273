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
