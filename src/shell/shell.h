// The program: start-up, the main window and its dialogs, the command loop and the cancellation
// poll. The program runs on one thread (only the SSA routine's workers, set by --threads, square on
// others, and they touch none of this); the words of base/process_state.h tie the main window
// procedure, the command loop and the running computation together.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/platform.h"

// Geometry ---------------------------------------------------------------------------------------

struct WindowPlace {
  int32_t x, y, width, height;  // screen pixels
};
struct GeometryRow {
  int32_t screenWidth, screenHeight;
  WindowPlace main, log, algorithmHelp, programHelp;
};
constexpr int GeometryRows = 18;
constexpr int DefaultScreenSizeIndex = 4;  // 1024 x 768
extern const GeometryRow GeometryTable[GeometryRows];
extern uint32_t ScreenSizeIndex;
// The row whose screen matches width x height exactly, else the default row.
uint32_t SelectScreenSizeIndex(int32_t width, int32_t height);

// Main window ------------------------------------------------------------------------------------

extern bool DiskLogChosen;  // set by the log-on-disk command, never cleared
int64_t MainWindowProc(WsWindow window, uint32_t message, uint64_t first, int64_t second);
// Shared by the six information dialogs: OK (1) and cancel (2) end the dialog.
bool DialogProc(WsWindow dialog, uint32_t message, uint64_t first, int64_t second);

// Command loop and poll -------------------------------------------------------------------------

// The message record shared by the command loop and the poll; the exit code is the first parameter
// of the last message taken into it.
extern WsMessage LastMessage;
// Runs until the program is to end; leaves RunStatus 1 and CommandCode 0.
void CommandLoop();
// The cancellation poll installed in the number library's hook.
void QuadrelPoll(uint32_t* commandCode, uint32_t* runStatus);

// F1 opens the program help viewer, as its menu entry does (not while a help viewer is open): a
// key-down of F1 taken from the queue becomes that menu command to the main window. True when it did.
bool TranslateHelpKey(WsMessage* message);

// Status line ------------------------------------------------------------------------------------

// The screen's last row says what the program does: the clock measurement at start, the keys while
// idle, the action with its size, method and elapsed time while one runs, what ended and how after.
void StatusStart();  // a fresh state for a run of the program; installs the run-notice hook
void StatusStop();
void StatusMeasuringClock();                // before the processor report measures the clock
void StatusClockMeasured();                 // after it: the keys
void StatusActionBegins(uint32_t command);  // CmdAction1 to CmdAction7
// SquareDone finished, RunCancel cancelled, SquareNoStorage no storage, else that code.
void StatusActionEnds(uint32_t code);
// After each message of the command loop: the ended notice stays until the next key or command,
// then the keys, which follow the viewers opened and closed.
void StatusAfterMessage(const WsMessage& message);
// The poll's part: a countdown; at its end one cycle-counter reading (about every 0.25 to 1 ms), and
// once a second the new elapsed time.
extern int32_t StatusPollCountdown;
void StatusLook();
inline void StatusPoll() {
  if (--StatusPollCountdown <= 0) StatusLook();
}
// For tests: without the status line no text is ever set (on by default).
void SetStatusLineForTesting(bool on);

// Start-up ---------------------------------------------------------------------------------------

// Registers the classes, creates and shows the main window, runs the start-up sequence and the
// command loop; returns the exit code. The window system must be started.
int ProgramEntry();
// The opening log lines, the command loop, then the end of logging.
void StartupSequence();

// Reads the options: -t / --threads N (also -tN, --threads=N; N 1 to 256 or "all") sets the SSA
// routine's thread count; --log FILE (also --log=FILE) names the first log file; --help and
// --version write to out and end the program with 0; anything else gets one line on err and ends
// it with 64. Returns true when the program is to run; else *exitCode is its exit code.
bool ReadCommandLine(int argc, char** argv, FILE* out, FILE* err, int* exitCode);

// The one line that the program writes to standard error when it ends, saying where the log went:
// "quadrel: log written to 04150905.LOG", or that the log file could not be created (and why), or
// that it was cut short (with the error). Made from the log's state when the last run ended.
std::string LogEndLine();

// Starts the window system with options (nullptr: from standard input), runs the program and shuts
// the window system down. In a headless run every stored log line is echoed as UTF-8 to
// options->output (standard output when that is null). Returns the process exit code.
int QuadrelMain(const PlatformOptions* options);
