// Program start-up: geometry, window classes, the main window, the opening log lines, the command
// loop and the end of logging.
#include <cerrno>
#include <cstdio>
#include <cstring>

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

bool g_memoryMissing = false;
bool g_diskMissing = false;
bool g_diskFailed = false;
DiskLogFailure g_diskFailure{};

// What the user is told on standard error after the run when the log did not go where it should.
void ReportLogTrouble(bool memoryMissing, bool diskMissing) {
  if (g_diskFailed) {
    // A log file that stopped taking lines: its own text, naming the file and the error.
    std::fprintf(stderr,
                 "quadrel: writing the log file %s failed (%s); it holds whole lines up to there, and the\n"
                 "lines after it were kept %s.\n",
                 g_diskFailure.fileName, std::strerror(g_diskFailure.error),
                 memoryMissing ? "nowhere (no memory log either)" : "in the memory log only");
    return;
  }
  if (memoryMissing && diskMissing) {
    std::fputs("quadrel: neither the memory log nor the log file could be obtained; nothing was logged.\n",
               stderr);
  } else if (memoryMissing) {
    std::fputs(
        "quadrel: the memory log (1 MiB) could not be obtained; the lines went to the log file only.\n",
        stderr);
  } else if (diskMissing) {
    std::fputs(
        "quadrel: the log file could not be created in the current directory (not writable, or a file of\n"
        "that name exists); the lines were kept in memory only.\n",
        stderr);
  }
}

// Looks, before the log is closed, whether it went where it was asked to go.
void NoteLogState() {
  g_memoryMissing = MemoryLogArea() == nullptr;
  g_diskMissing = !DiskLogOpen();
  g_diskFailed = DiskLogFailed(&g_diskFailure);
}

}  // namespace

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
  NoteLogState();
  EndLogging();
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
  g_memoryMissing = g_diskMissing = g_diskFailed = false;
  int exitCode = ProgramEntry();
  // Ended by a signal (taken as closing the main window): the status says which.
  if (const int signal = PlatformEndSignal()) exitCode = 128 + signal;
  StatusStop();
  PlatformSetLastWords(nullptr);
  SetLogRepaintHook(nullptr);
  SetLogLineHook(nullptr);
  PlatformShutdown();
  ReportLogTrouble(g_memoryMissing, g_diskMissing);
  return exitCode;
}
