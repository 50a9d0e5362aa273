// Log storage: the memory ring and the disk log.
//
// The ring is one 1 MiB page block of 82-byte slots: the log ring holds 12,786 lines (slots 0 to
// 12,785). The write offset returns to 0 once it reaches the wrap limit 1,048,412 (1 MiB - 164);
// from then on the ring is wrapped and an 82-byte marker record follows the newest line, so that
// the slot order shows where the newest lines end. After the last slot the marker lies in the
// bytes from 1,048,452 on, inside the area but in no slot.
//
// The disk log MMDDhhmm.LOG in the current directory is created only if absent and each line is
// written through at once. It never holds the marker.
//
// When the 1 MiB block cannot be obtained, lines go to the disk log alone (if it is open) and are
// otherwise dropped; the next StartLogging ("Log on disk") tries to obtain the block again.
#include <cstring>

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
int g_disk = -1;  // the open disk log, or -1
LogRepaintHook g_repaint = nullptr;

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

void OpenDiskLog() {
  const LocalTime now = GetLocalTime();
  char name[] = "LOGFILEX.LOG";
  const uint16_t parts[4] = {now.month, now.day, now.hour, now.minute};
  for (int i = 0; i < 4; ++i) {
    name[2 * i] = static_cast<char>('0' + parts[i] / 10 % 10);
    name[2 * i + 1] = static_cast<char>('0' + parts[i] % 10);
  }
  const int file = DiskFileCreateNew(name);
  if (file < 0) {
    g_diskRequested = false;
    LogWriter(MsgDiskLoggingFails, 0);
    return;
  }
  // The lines already in the ring go first: slots 0 up to the write offset (after a wrap, only
  // the lines written since).
  if (g_area && g_writeOffset > 0) DiskFileWrite(file, g_area, g_writeOffset);
  g_disk = file;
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

void StoreLogLine(const uint8_t line[LogLineBytes]) {
  if (g_disk >= 0) DiskFileWrite(g_disk, line, LogLineBytes);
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
    DiskFileClose(g_disk);
    g_disk = -1;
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

void SetLogRepaintHook(LogRepaintHook hook) {
  g_repaint = hook;
}

void ResetStorageState() {
  DiskFileClose(g_disk);
  g_disk = -1;
  PageBlockFree(g_area);
  g_area = nullptr;
  g_memoryRequested = false;
  g_diskRequested = false;
  g_writeOffset = 0;
  g_wrapped = false;
  g_lineCount = 0;
  g_repaint = nullptr;
}
