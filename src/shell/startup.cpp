// Program start-up: geometry, window classes, the main window, the opening log lines, the command
// loop and the end of logging.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/fatal.h"
#include "base/process_state.h"
#include "log/log.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/viewers/viewers.h"

namespace {

FILE* g_echo = nullptr;  // headless runs echo every stored line here

// The headless echo: each line as it is stored, as UTF-8 without its trailing blanks. It does not
// read the memory ring, so it goes on without one. A reader that went away (EPIPE: `| head -1`)
// ends the echo; the program and its log go on.
void EchoLine(const uint8_t line[LogLineBytes]) {
  if (!g_echo) return;
  int length = 80;
  while (length > 0 && line[length - 1] == ' ') --length;
  char utf8[3 * 80 + 1];
  size_t bytes = WsToUtf8(reinterpret_cast<const char*>(line), static_cast<size_t>(length), utf8);
  utf8[bytes++] = '\n';
  errno = 0;
  if (std::fwrite(utf8, 1, bytes, g_echo) != bytes || std::fflush(g_echo) != 0) {
    if (errno == EPIPE) {
      g_echo = nullptr;
      return;
    }
    std::clearerr(g_echo);
  }
}

constexpr uint32_t kRedraw = kWsClassRedrawOnWidth | kWsClassRedrawOnHeight;

void RegisterClasses() {
  WsRegisterClass(
      {"Quadrel", MainWindowProc, kRedraw, ExamIcon.name, kWsArrowCursor, kWsWhiteBrush, MenuEnglish});
  WsRegisterClass({"HelpDisp", AlgorithmHelpProc, kRedraw, nullptr, kWsArrowCursor, kWsWhiteBrush, 0});
  WsRegisterClass({"HelpDisp2", ProgramHelpProc, kRedraw, nullptr, kWsArrowCursor, kWsWhiteBrush, 0});
  WsRegisterClass({"LogDisp", LogViewerProc, kRedraw, nullptr, kWsArrowCursor, kWsWhiteBrush, 0});
}

// Where the log went, looked at as the log closes, for the one line on standard error after the run.
struct LogOutcome {
  bool memoryMissing = false;
  std::string file;  // the last log file made, "" when none was
  bool cut = false;  // a log file stopped taking lines
  DiskLogFailure cutShort;
  bool notMade = false;  // a log file could not be created
  DiskLogFailure notCreated;
};
LogOutcome g_outcome;

void NoteMemoryLog() {
  g_outcome.memoryMissing = MemoryLogArea() == nullptr;
}

// After EndLogging, whose last line may still meet a full disk.
void NoteDiskLog() {
  g_outcome.file = DiskLogName();
  g_outcome.cut = DiskLogFailed(&g_outcome.cutShort);
  g_outcome.notMade = DiskLogNotMade(&g_outcome.notCreated);
}

std::string Reason(int error) {
  return error == EEXIST ? std::string(std::strerror(error)) + ": an existing file is never touched"
                         : std::string(std::strerror(error));
}

}  // namespace

std::string LogEndLine() {
  const LogOutcome& o = g_outcome;
  const bool lastCut = o.cut && !o.file.empty() && o.cutShort.fileName == o.file;
  const char* const rest = o.memoryMissing ? "nowhere (no memory log either)" : "in the memory log only";
  std::string line = "quadrel: ";
  if (!o.file.empty() && !lastCut) {
    line += "log written to " + o.file;
  } else if (lastCut) {
    line += "log file " + o.file + " cut short (" + Reason(o.cutShort.error) +
            "): it holds whole lines up to there, the lines after it were kept " + rest;
  } else if (o.notMade && o.memoryMissing) {
    return line + "nothing was logged: " + o.notCreated.fileName + " could not be created (" +
           Reason(o.notCreated.error) + ") and the memory log (1 MiB) could not be obtained";
  } else if (o.notMade) {
    return line + "no log file: " + o.notCreated.fileName + " could not be created (" +
           Reason(o.notCreated.error) + "); the lines were kept in memory only";
  } else {
    return line + "no log file was made";
  }
  if (o.cut && !lastCut)
    line += "; " + o.cutShort.fileName + " was cut short before (" + Reason(o.cutShort.error) + ")";
  if (o.notMade && o.notCreated.fileName != o.file)
    line += "; " + o.notCreated.fileName + " could not be created (" + Reason(o.notCreated.error) + ")";
  if (o.memoryMissing && !lastCut) line += "; the memory log (1 MiB) could not be obtained";
  return line;
}

void StartupSequence() {
  HelpLineCount[0] = HelpLineCount[1] = HelpTextLines;
  RequestMemoryLogging();
  RequestDiskLogging();
  StartLogging();  // "Storage logging enabeled", then "Disk logging enabeled" or "Disk-logging fails"
  SetLanguage(LanguageEnglish);
  LogWriter(MsgSetLanguage, 0);
  StatusMeasuringClock();
  ReportProcessor();
  StatusClockMeasured();
  LogWriter(MsgProgramVersion, 0);
  LogWriter(MsgDate, 0);
  LogWriter(MsgSeparator, 0);
  RedrawLogTail();
  CommandLoop();
  NoteMemoryLog();
  EndLogging();
  NoteDiskLog();
}

int ProgramEntry() {
  ActionBusy = 0;
  SetLanguage(LanguageEnglish);
  DiskLogChosen = false;
  LastMessage = WsMessage{};
  ScreenSizeIndex = SelectScreenSizeIndex(WsScreenWidth(), WsScreenHeight());
  RegisterQuadrelResources();
  RegisterClasses();
  const WindowPlace& place = GeometryTable[ScreenSizeIndex].main;
  const WsWindow main =
      WsCreateWindow(kWsExClientEdge | kWsExWindowEdge, "Quadrel", "Quadrel Program         ",
                     kWsOverlappedWindow | kWsMaximize, place.x, place.y, place.width, place.height, 0, 0);
  WsShowWindow(main, kWsShowDefault);
  // Painted before the opening lines are drawn, so that the first paint does not wipe the tail.
  WsUpdateWindow(main);
  SetCancellationPoll(QuadrelPoll);
  StartupSequence();
  SetCancellationPoll(nullptr);
  return static_cast<int>(LastMessage.first);
}

int QuadrelMain(const PlatformOptions* options) {
  if (!PlatformStart(options)) {
    std::fputs("quadrel: the window system could not be started.\n", stderr);
    return 1;
  }
  AddFatalCleanup(PlatformRestoreTerminal);
  g_echo = nullptr;
  if (PlatformIsHeadless()) g_echo = options && options->output ? options->output : stdout;
  SetLogLineHook(EchoLine);
  SetLogRepaintHook(RedrawLogTail);
  PlatformSetLastWords(WriteLastLogLineAtOnce);
  StatusStart();
  g_outcome = LogOutcome{};
  int exitCode = ProgramEntry();
  // Ended by a signal (taken as closing the main window): the status says which.
  if (const int signal = PlatformEndSignal()) exitCode = 128 + signal;
  StatusStop();
  PlatformSetLastWords(nullptr);
  SetLogRepaintHook(nullptr);
  SetLogLineHook(nullptr);
  PlatformShutdown();
  FILE* errors = options && options->errors ? options->errors : stderr;
  std::fprintf(errors, "%s\n", LogEndLine().c_str());
  std::fflush(errors);
  return exitCode;
}
