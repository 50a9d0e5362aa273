// Log storage: the memory ring and the disk log.
//
// The ring is one 1 MiB page block of 82-byte slots: the log ring holds 12,786 lines (slots 0 to
// 12,785). The write offset returns to 0 once it reaches the wrap limit 1,048,412 (1 MiB - 164);
// from then on the ring is wrapped and an 82-byte marker record follows the newest line, so that
// the slot order shows where the newest lines end. After the last slot the marker lies in the
// bytes from 1,048,452 on, inside the area but in no slot.
//
// The disk log MMDDhhmm.LOG in the current directory (the first one may be given another name) is
// created only if absent and each line is
// written through at once. It never holds the marker. It holds whole lines only: when the file takes
// a write only in part (a full disk, a size limit), it is cut back to its last whole line and closed,
// the disk-logging request is withdrawn (so that "Log on disk" may try again, as after a failed
// creation), "Write to disk fails" goes to the memory log, and the failure is kept for the note the
// program gives at its end.
//
// At the end "Logging disabled" is the disk log's last line; after a disk log that failed on the way
// it still ends the memory log and the echo. Without any disk log it is not written.
//
// When the 1 MiB block cannot be obtained, lines go to the disk log alone (if it is open) and are
// otherwise dropped; the next StartLogging ("Log on disk") tries to obtain the block again.
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/disk_file.h"
#include "base/fatal.h"
#include "base/local_time.h"
#include "base/page_block.h"
#include "log/log_internal.h"

namespace {

bool g_memoryRequested = false;
bool g_diskRequested = false;
uint8_t* g_area = nullptr;  // non-null: the memory area is obtained and memory logging is on
uint32_t g_writeOffset = 0;
bool g_wrapped = false;
uint32_t g_lineCount = 0;
volatile sig_atomic_t g_disk = -1;  // the open disk log, or -1 (also read by the signal handler)
std::string g_diskName;             // of the open disk log, or of the last one
std::string g_firstName;            // the name the first disk log takes in place of the minute's
uint64_t g_diskBytes = 0;           // bytes in the open disk log, all of them whole lines
DiskLogFailure g_failure{};
bool g_failed = false;
DiskLogFailure g_notMade{};
bool g_creationFailed = false;
bool g_failureToLog = false;  // message 6 waits until the line that met the failure is done
LogRepaintHook g_repaint = nullptr;
LogLineHook g_lineHook = nullptr;

// "Logging disabled" made ready for a second end signal: two records, the one in use named by
// g_lastLineReady, so that the handler never sees one half made.
uint8_t g_lastLine[2][LogLineBytes];
volatile sig_atomic_t g_lastLineReady = -1;
uint32_t g_lastLineLanguage = 0;

// Makes the last line ready anew after a stored line: its time, the current language's text.
void PrepareLastLine(const uint8_t line[LogLineBytes]) {
  const int ready = g_lastLineReady;
  const bool timed = line[2] == ':' && line[5] == ':';  // a dump's continuation lines have no time
  if (ready >= 0 && g_lastLineLanguage == CurrentLanguage &&
      (!timed || std::memcmp(g_lastLine[ready], line, 8) == 0))
    return;
  uint8_t* next = g_lastLine[ready == 0 ? 1 : 0];
  std::memset(next, ' ', 80);
  next[80] = '\r';
  next[81] = '\n';
  if (timed)
    std::memcpy(next, line, 8);
  else if (ready >= 0)
    std::memcpy(next, g_lastLine[ready], 8);
  std::memcpy(next + 9, CatalogueRecord(CurrentLanguage, MsgLoggingDisabled) + 1, TextChars);
  g_lastLineLanguage = CurrentLanguage;
  g_lastLineReady = ready == 0 ? 1 : 0;
}

// 24 spaces, the words, 29 spaces: 82 bytes, no CR LF.
constexpr char kMarkerWords[] = "W R A P P E D     A R O U N D";
static_assert(24 + sizeof kMarkerWords - 1 + 29 == LogLineBytes);

void PutMarker(uint8_t* at) {
  std::memset(at, ' ', LogLineBytes);
  std::memcpy(at + 24, kMarkerWords, sizeof kMarkerWords - 1);
}

// A fatal stop still ends the log with its last line and closes the file, without repainting a
// screen that may be going away.
void EndLoggingOnFatalStop() {
  g_repaint = nullptr;
  EndLogging();
}

// Writes whole lines to the open disk log. When the file takes them only in part it is cut back to
// its last whole line and closed; false then.
bool WriteToDisk(const void* lines, size_t count) {
  const size_t written = DiskFileWrite(g_disk, lines, count);
  if (written == count) {
    g_diskBytes += count;
    return true;
  }
  const int error = errno;
  const uint64_t whole = g_diskBytes + written / LogLineBytes * LogLineBytes;
  const int file = g_disk;
  g_disk = -1;  // before the close, for the signal handler
  if (written % LogLineBytes != 0) DiskFileTruncate(file, whole);
  DiskFileClose(file);
  g_diskRequested = false;
  g_failure.fileName = g_diskName;
  g_failure.error = error;
  g_failed = true;
  g_failureToLog = true;
  return false;
}

// MMDDhhmm.LOG from the name template, with the month, day, hour and minute of now.
std::string MinuteName() {
  const LocalTime now = GetLocalTime();
  char name[] = "LOGFILEX.LOG";
  const uint16_t parts[4] = {now.month, now.day, now.hour, now.minute};
  for (int i = 0; i < 4; ++i) {
    name[2 * i] = static_cast<char>('0' + parts[i] / 10 % 10);
    name[2 * i + 1] = static_cast<char>('0' + parts[i] % 10);
  }
  return name;
}

void OpenDiskLog() {
  std::string name = MinuteName();
  if (!g_firstName.empty()) name.swap(g_firstName);  // the given name, once
  g_firstName.clear();
  const int file = DiskFileCreateNew(name.c_str());
  if (file < 0) {
    g_notMade.fileName = name;
    g_notMade.error = errno;
    g_creationFailed = true;
    g_diskRequested = false;
    LogWriter(MsgDiskLoggingFails, 0);
    return;
  }
  g_disk = file;
  g_diskName = name;
  g_diskBytes = 0;
  // The lines already in the ring go first: slots 0 up to the write offset (after a wrap, only
  // the lines written since).
  if (g_area && g_writeOffset > 0 && !WriteToDisk(g_area, g_writeOffset)) {
    LogStorageFailure();
    return;
  }
  LogWriter(MsgDiskLoggingEnabled, 0);
}

}  // namespace

void RequestMemoryLogging() {
  g_memoryRequested = true;
}
void RequestDiskLogging() {
  g_diskRequested = true;
}

void StartLogging() {
  AddFatalCleanup(EndLoggingOnFatalStop);
  SetLanguage(CurrentLanguage);  // the separator follows the language
  if (g_memoryRequested && !g_area) {
    g_area = static_cast<uint8_t*>(PageBlockAlloc(MemoryLogBytes));
    if (g_area) {
      g_writeOffset = 0;
      g_wrapped = false;
      g_lineCount = 0;
      LogWriter(MsgStorageLoggingEnabled, 0);
    }
  }
  if (g_diskRequested && g_disk < 0) OpenDiskLog();
}

void LogStorageFailure() {
  if (!g_failureToLog) return;
  g_failureToLog = false;
  LogWriter(MsgWriteToDiskFails, static_cast<uint32_t>(g_failure.error));  // with the error number
}

void StoreLogLine(const uint8_t line[LogLineBytes]) {
  if (g_disk >= 0) WriteToDisk(line, LogLineBytes);
  PrepareLastLine(line);
  if (g_lineHook) g_lineHook(line);
  if (g_area) {
    const bool wrappedBefore = g_wrapped;
    const uint32_t slot = g_writeOffset;
    g_writeOffset += LogLineBytes;
    if (g_writeOffset >= MemoryLogWrapLimit) {
      g_writeOffset = 0;
      g_wrapped = true;
    }
    std::memcpy(g_area + slot, line, LogLineBytes);
    if (!wrappedBefore) ++g_lineCount;
    if (g_wrapped) PutMarker(g_area + slot + LogLineBytes);
  }
  RepaintLogTail();
}

void RepaintLogTail() {
  if (g_repaint) g_repaint();
}

void EndLogging() {
  if (g_disk >= 0) {
    LogWriter(MsgLoggingDisabled, 0);  // the file's last line
    g_lastLineReady = -1;              // written: a signal from now on adds none
    const int file = g_disk;
    g_disk = -1;
    DiskFileClose(file);
  } else if (g_failed) {
    // The disk log failed on the way: the memory log and the echo end as after any end.
    LogWriter(MsgLoggingDisabled, 0);
  }
  if (g_area) {
    PageBlockFree(g_area);
    g_area = nullptr;
  }
}

const uint8_t* MemoryLogArea() {
  return g_area;
}
uint32_t MemoryLogWriteOffset() {
  return g_writeOffset;
}
bool MemoryLogWrapped() {
  return g_wrapped;
}
uint32_t MemoryLogLineCount() {
  return g_lineCount;
}
bool DiskLogOpen() {
  return g_disk >= 0;
}
bool DiskLogFailed(DiskLogFailure* failure) {
  if (g_failed && failure) *failure = g_failure;
  return g_failed;
}
bool DiskLogNotMade(DiskLogFailure* failure) {
  if (g_creationFailed && failure) *failure = g_notMade;
  return g_creationFailed;
}
const std::string& DiskLogName() {
  return g_diskName;
}
void SetFirstDiskLogName(const char* name) {
  g_firstName = name ? name : "";
}

void SetLogRepaintHook(LogRepaintHook hook) {
  g_repaint = hook;
}
void SetLogLineHook(LogLineHook hook) {
  g_lineHook = hook;
}

void WriteLastLogLineAtOnce() {
  const int ready = g_lastLineReady;
  if (g_disk < 0 || ready < 0) return;
  // A signal lands between system calls, so a line is half-written only when its write came back
  // short and is being continued: then the file does not end on a whole line.
  const int64_t at = DiskFileOffset(g_disk);
  if (at < 0 || at % LogLineBytes != 0) return;
  DiskFileWriteAtOnce(g_disk, g_lastLine[ready], LogLineBytes);
}

void ResetStorageState() {
  const int file = g_disk;
  g_disk = -1;
  DiskFileClose(file);
  g_diskBytes = 0;
  g_failed = g_failureToLog = false;
  g_failure = DiskLogFailure{};
  g_creationFailed = false;
  g_notMade = DiskLogFailure{};
  g_diskName.clear();
  g_firstName.clear();
  PageBlockFree(g_area);
  g_area = nullptr;
  g_memoryRequested = false;
  g_diskRequested = false;
  g_writeOffset = 0;
  g_wrapped = false;
  g_lineCount = 0;
  g_repaint = nullptr;
  g_lineHook = nullptr;
  g_lastLineReady = -1;
  g_lastLineLanguage = 0;
}
