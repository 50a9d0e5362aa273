// Starting, stopping and steering the window system's back-ends: the terminal (ncursesw) when
// standard input is a terminal, else the headless one that reads a script of input events; in the
// Windows build the system's own windows (Win32) when the program is started on a desktop (standard
// input neither a pipe nor a file). Start-up and the program's cancellation poll use this; windows,
// menus and painting are in platform.h.
#pragma once

#include <cstdint>
#include <cstdio>

enum class PlatformBackEnd { kAuto, kTerminal, kHeadless };
struct PlatformOptions {
  PlatformBackEnd backEnd = PlatformBackEnd::kAuto;  // kAuto: terminal when standard input is one
  int32_t screenWidth = 1024;                        // headless screen in pixels
  int32_t screenHeight = 768;
  FILE* script = nullptr;  // headless script (nullptr: standard input)
  FILE* output = nullptr;  // the "screen" word prints here (nullptr: standard output)
  FILE* errors = nullptr;  // script errors go here (nullptr: standard error)
};
// Starts the window system with a back-end (options nullptr: the defaults). A terminal that cannot
// be started falls back to headless with a note on standard error. False if already started.
bool PlatformStart(const PlatformOptions* options);
// Restores the terminal and forgets every window, menu, class and queued message (handle numbers
// still never come back). Safe to call twice.
void PlatformShutdown();
bool PlatformIsHeadless();
// Puts the terminal back as it was (cursor, screen, modes); safe from a signal handler or a fatal
// stop, idempotent, a no-op headless. The terminal back-end also does it on crash signals by itself.
void PlatformRestoreTerminal();

// SIGINT, SIGTERM and SIGHUP, in both back-ends from PlatformStart to PlatformShutdown: the first
// counts as closing the main window (at the queue's next look, so a running computation sees it at
// its next poll); a second ends the process at once with the last words below, the terminal
// restored and exit status 128 + its number. SIGPIPE is ignored meanwhile (a write to a reader
// that went away fails with EPIPE instead).
// The first end signal taken since PlatformStart, or 0.
int PlatformEndSignal();
// What the handler does at a second signal before the exit; nullptr for nothing. It runs inside
// the signal handler, so it may only do what is safe there (write(2) of bytes prepared earlier).
using PlatformLastWords = void (*)();
void PlatformSetLastWords(PlatformLastWords lastWords);
// Windows has no such signals: the console's Ctrl+C, Ctrl+Break and close events take their place
// in every back-end (the first closes the main window, the run ends with the status of a normal
// end, and PlatformEndSignal stays 0); a second one ends the process at once after the last words,
// with exit status STATUS_CONTROL_C_EXIT.
// The program's cancellation poll calls this first each time it runs, before it looks at the queue.
// It only counts down; a script event due at this poll is posted now, so the same poll's look sees it.
void PlatformNotePoll();
// A timed run is about to begin (the run notice, before the run's first cycle-counter reading).
// The Win32 back-end looks at the system's queue now, for inside a run it looks only after about a
// millisecond of it (one look there costs more than a short square); our own window system's looks
// are cheap at every poll and do nothing here.
void PlatformNoteRun();
