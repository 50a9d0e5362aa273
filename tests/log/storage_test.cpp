// The memory ring (12,786 slots, wrap, marker record) and the disk log (MMDDhhmm.LOG, new only,
// written through, Windows-1252 with CR LF), each test in a temporary directory of its own.
#if !defined(_WIN32)
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/disk_file.h"
#include "base/fatal.h"
#include "base/page_block.h"
#include "log_fixture.h"
#include "support/filling_disk.h"

namespace logtest {
namespace {

const std::string T = "09:05:07";
const std::string kMarker = std::string(24, ' ') + "W R A P P E D     A R O U N D" + std::string(29, ' ');
constexpr uint32_t kLastSlotMarker = 1048452;  // the bytes after slot 12,785

std::string Marker(uint32_t offset) {
  return std::string(reinterpret_cast<const char*>(MemoryLogArea()) + offset, 82);
}
std::string Numbered(uint32_t i) {
  char field[13];
  GroupedNumberField(i, field);
  return Line({{0, T}, {9, "k ="}, {63, std::string(field, 13)}});
}
std::string FileLine(const std::string& line) {
  return line + "\r\n";
}

// Starts memory and disk logging as the start-up sequence does.
void StartBoth() {
  RequestMemoryLogging();
  RequestDiskLogging();
  StartLogging();
}

TEST_F(LogTest, StartUpWritesRingThenFileWithTheRingCopiedFirst) {
  StartBoth();
  ASSERT_TRUE(DiskLogOpen());
  const std::string storage = Line({{0, T}, {9, "Storage logging enabeled"}});
  const std::string disk = Line({{0, T}, {9, "Disk logging enabeled"}});
  EXPECT_EQ(Lines(), (std::vector<std::string>{storage, disk}));
  EXPECT_EQ(ReadFile("04150905.LOG"), FileLine(storage) + FileLine(disk));
}

TEST_F(LogTest, EveryLineIsOnDiskAtOnceAndTheLastIsLoggingDisabled) {
  StartBoth();
  LogWriter(65, 42);
  // No buffering: the line is in the file while the log is still open.
  const std::string afterOne = ReadFile("04150905.LOG");
  ASSERT_EQ(afterOne.size(), 3u * 82);
  EXPECT_EQ(afterOne.substr(2 * 82), FileLine(Numbered(42)));
  EndLogging();
  const std::string file = ReadFile("04150905.LOG");
  ASSERT_EQ(file.size(), 4u * 82);
  EXPECT_EQ(file.substr(3 * 82), FileLine(Line({{0, T}, {9, "Logging disabled"}})));
  EXPECT_FALSE(DiskLogOpen());
  EXPECT_EQ(MemoryLogArea(), nullptr);
}

int g_stored = 0;
void CountStored() {
  ++g_stored;
}

TEST_F(LogTest, EndWithoutDiskLogWritesNoLineAndReleasesTheRing) {
  const size_t blocks = PageBlocksOutstanding();
  RequestMemoryLogging();
  StartLogging();
  EXPECT_EQ(PageBlocksOutstanding(), blocks + 1);
  g_stored = 0;
  SetLogRepaintHook(CountStored);
  EndLogging();
  EXPECT_EQ(g_stored, 0);
  EXPECT_EQ(PageBlocksOutstanding(), blocks);
}

TEST_F(LogTest, SecondStartInTheSameMinuteFailsAndARetryLaterSucceeds) {
  StartBoth();
  ResetLogForTesting();  // a second program, same directory, same minute
  StartBoth();
  EXPECT_FALSE(DiskLogOpen());
  EXPECT_EQ(Slot(1), Line({{0, T}, {9, "Disk-logging fails"}}));
  EXPECT_EQ(ReadFile("04150905.LOG").size(), 2u * 82);  // the first program's file is untouched
  // The request was withdrawn: a plain start does nothing.
  StartLogging();
  EXPECT_EQ(MemoryLogLineCount(), 2u);
  // "Log on disk" a minute later opens a file of that minute, holding the ring's lines first.
  g_now.minute = 6;
  RequestDiskLogging();
  StartLogging();
  EXPECT_TRUE(DiskLogOpen());
  EXPECT_EQ(ReadFile("04150906.LOG"), FileLine(Slot(0)) + FileLine(Slot(1)) + FileLine(Slot(2)));
  EXPECT_EQ(Slot(2), Line({{0, "09:06:07"}, {9, "Disk logging enabeled"}}));
}

TEST_F(LogTest, LogOnDiskWhileOpenChangesNothing) {
  StartBoth();
  RequestDiskLogging();
  StartLogging();
  EXPECT_EQ(MemoryLogLineCount(), 2u);
  EXPECT_EQ(ReadFile("04150905.LOG").size(), 2u * 82);
}

TEST_F(LogTest, FileNameHasLeadingZeros) {
  g_now = {2014, 12, 1, 0, 3, 0};
  StartBoth();
  EXPECT_EQ(ReadFile("12010003.LOG").size(), 2u * 82);
}

TEST_F(LogTest, RingWrapsAtTheLastSlotAndTheMarkerFollowsTheNewestLine) {
  StartBoth();  // slots 0 and 1
  for (uint32_t i = 2; i < 12785; ++i) LogWriter(65, i);
  EXPECT_FALSE(MemoryLogWrapped());
  EXPECT_EQ(MemoryLogLineCount(), 12785u);
  EXPECT_EQ(MemoryLogWriteOffset(), 12785u * 82);

  LogWriter(65, 12785);  // the 12,786th line fills slot 12,785
  EXPECT_TRUE(MemoryLogWrapped());
  EXPECT_EQ(MemoryLogWriteOffset(), 0u);
  EXPECT_EQ(MemoryLogLineCount(), 12786u);
  EXPECT_EQ(Slot(12785), Numbered(12785));
  EXPECT_EQ(Marker(kLastSlotMarker), kMarker);
  EXPECT_EQ(Slot(0), Line({{0, T}, {9, "Storage logging enabeled"}}));

  LogWriter(65, 12786);  // the 12,787th goes to slot 0, the marker to slot 1
  EXPECT_EQ(MemoryLogWriteOffset(), 82u);
  EXPECT_EQ(MemoryLogLineCount(), 12786u);
  EXPECT_EQ(Slot(0), Numbered(12786));
  EXPECT_EQ(Marker(82), kMarker);
  EXPECT_EQ(Slot(2), Numbered(2));

  // The file keeps every line and never the marker.
  const std::string file = ReadFile("04150905.LOG");
  ASSERT_EQ(file.size(), 12787u * 82);
  EXPECT_EQ(file.find("W R A P P E D"), std::string::npos);
  EXPECT_EQ(file.substr(12786u * 82), FileLine(Numbered(12786)));
}

TEST_F(LogTest, DiskLogOpenedAfterAWrapCopiesOnlyTheLinesSinceTheWrap) {
  RequestMemoryLogging();
  StartLogging();
  for (uint32_t i = 1; i < 12786 + 3; ++i) LogWriter(65, i);
  ASSERT_TRUE(MemoryLogWrapped());
  ASSERT_EQ(MemoryLogWriteOffset(), 3u * 82);
  RequestDiskLogging();
  StartLogging();
  const std::string expected = FileLine(Numbered(12786)) + FileLine(Numbered(12787)) +
                               FileLine(Numbered(12788)) +
                               FileLine(Line({{0, T}, {9, "Disk logging enabeled"}}));
  EXPECT_EQ(ReadFile("04150905.LOG"), expected);
}

TEST_F(LogTest, DiskFileIsWindows1252) {
  StartBoth();
  CurrentLanguage = LanguageGerman;
  LogWriter(16, 0);  // "Sprache ändert in Deutsch"
  EndLogging();
  std::string file = ReadFile("04150905.LOG");
  ASSERT_EQ(file.size() % 82, 0u);
  for (size_t at = 80; at < file.size(); at += 82) EXPECT_EQ(file.substr(at, 2), "\r\n");
  EXPECT_NE(file.find("Sprache \xE4ndert in Deutsch"), std::string::npos);
#if !defined(_WIN32)  // the C library's converter as a second reader (Windows has no iconv)
  iconv_t convert = iconv_open("UTF-8", "WINDOWS-1252");
  ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1));
  std::string utf8(file.size() * 3, '\0');
  char* in = file.data();
  char* out = utf8.data();
  size_t inLeft = file.size(), outLeft = utf8.size();
  EXPECT_NE(iconv(convert, &in, &inLeft, &out, &outLeft), static_cast<size_t>(-1));
  iconv_close(convert);
  EXPECT_EQ(inLeft, 0u);
  utf8.resize(utf8.size() - outLeft);
  EXPECT_NE(utf8.find("Sprache \xC3\xA4ndert in Deutsch"), std::string::npos);
  EXPECT_NE(utf8.find("Logging geended"), std::string::npos);
#endif
}

bool RefuseTheRing(size_t bytes) {
  return bytes == MemoryLogBytes;
}

TEST_F(LogTest, WithoutTheRingLinesGoToTheDiskAloneAndALaterStartRetries) {
  SetPageBlockRefusalHook(RefuseTheRing);
  StartBoth();
  SetPageBlockRefusalHook(nullptr);
  EXPECT_EQ(MemoryLogArea(), nullptr);
  EXPECT_TRUE(DiskLogOpen());
  LogWriter(65, 5);
  EXPECT_EQ(ReadFile("04150905.LOG"),
            FileLine(Line({{0, T}, {9, "Disk logging enabeled"}})) + FileLine(Numbered(5)));
  StartLogging();
  ASSERT_NE(MemoryLogArea(), nullptr);
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line({{0, T}, {9, "Storage logging enabeled"}})}));
}

#if !defined(_WIN32)  // Windows does not let a process remove its current directory
TEST_F(LogTest, DirectoryThatCannotTakeTheFileFailsTheDiskLog) {
  // A current directory that has been removed takes no new file, whatever the user's rights.
  const std::string gone = directory_ + "/gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  StartBoth();
  EXPECT_FALSE(DiskLogOpen());
  EXPECT_EQ(Slot(1), Line({{0, T}, {9, "Disk-logging fails"}}));
  LogWriter(65, 1);
  EXPECT_EQ(Slot(2), Numbered(1));  // the log goes on in memory
}
#endif

TEST_F(LogTest, FatalStopClosesTheLogWithItsLastLine) {
  EXPECT_EXIT(
      {
        StartBoth();
        LogWriter(65, 9);
        FatalStop("test");
      },
      ::testing::ExitedWithCode(3), "internal error: test");
#if !defined(_WIN32)  // a Windows death test runs in a new process, set up in a directory of its own
  const std::string file = ReadFile("04150905.LOG");
  ASSERT_EQ(file.size(), 4u * 82);
  EXPECT_EQ(file.substr(3 * 82), FileLine(Line({{0, T}, {9, "Logging disabled"}})));
#endif
}

// A line is on disk whole or not at all; once the disk log fails it is closed, the ring goes on and
// says so once, and "Log on disk" may open a new file.
std::string g_lastLine;
void KeepLastLine(const uint8_t line[LogLineBytes]) {
  g_lastLine.assign(reinterpret_cast<const char*>(line), LogLineBytes);
}

TEST_F(LogTest, AFullDiskKeepsWholeLinesOnlyAndTheRingGoesOnWithOneNote) {
  const std::string writeFails = Line({{0, T}, {9, "Write to disk fails"}, {74, "28"}});
  struct Case {
    size_t room;        // bytes the disk takes
    size_t wholeLines;  // lines the file keeps
  };
  // Room for part of the ring's copy, for part of a later line, and for exactly three lines.
  for (const Case c : {Case{50, 0}, Case{3 * 82 + 50, 3}, Case{3 * 82, 3}}) {
    SCOPED_TRACE(c.room);
    ResetLogForTesting();
    std::filesystem::remove("04150905.LOG");
    supporttest::DiskRoom = c.room;
    SetDiskFileWriteCall(supporttest::FillingDisk);
    StartBoth();
    for (uint32_t i = 1; i <= 4; ++i) LogWriter(65, i);
    SetDiskFileWriteCall(nullptr);

    const std::string file = ReadFile("04150905.LOG");
    ASSERT_EQ(file.size(), c.wholeLines * 82);
    const std::vector<std::string> ring = Lines();
    for (size_t i = 0; i < c.wholeLines; ++i) EXPECT_EQ(file.substr(82 * i, 82), FileLine(ring[i]));
    EXPECT_FALSE(DiskLogOpen());
    EXPECT_EQ(std::count(ring.begin(), ring.end(), writeFails), 1);
    EXPECT_EQ(ring.back(), Numbered(4));  // every line is in the ring
    DiskLogFailure failure{};
    ASSERT_TRUE(DiskLogFailed(&failure));
    EXPECT_EQ(failure.fileName, "04150905.LOG");
    EXPECT_EQ(failure.error, ENOSPC);
    // No last line goes to a file that failed; the ring and the echo still get it.
    SetLogLineHook(KeepLastLine);
    EndLogging();
    EXPECT_EQ(ReadFile("04150905.LOG").size(), c.wholeLines * 82);
    EXPECT_EQ(g_lastLine.substr(0, 80), Line({{0, T}, {9, "Logging disabled"}}));
  }
  // "Log on disk" a minute later opens a new file with the ring's lines.
  ResetLogForTesting();
  std::filesystem::remove("04150905.LOG");
  supporttest::DiskRoom = 82;
  SetDiskFileWriteCall(supporttest::FillingDisk);
  StartBoth();
  SetDiskFileWriteCall(nullptr);
  g_now.minute = 6;
  RequestDiskLogging();
  StartLogging();
  EXPECT_TRUE(DiskLogOpen());
  EXPECT_EQ(ReadFile("04150906.LOG").size(), 4u * 82);  // 12, 14, 6, 14
}

// A line whose write comes back short (half of it), with a signal before the rest goes out.
ptrdiff_t WriteWithASignalInTheMiddle(int file, const void* bytes, size_t count) {
  static bool half = false;
  half = !half;
  if (!half) WriteLastLogLineAtOnce();
  return DiskFileSystemWrite(file, bytes, half ? count / 2 : count);
}

// The last line for a second end signal is ready in advance: the language of the newest line, its
// time; it is not written into a line that is half-written, nor without a disk log.
TEST_F(LogTest, TheLastLineForASecondSignalIsReadyInTheCurrentLanguage) {
  StartBoth();
  CurrentLanguage = LanguageGerman;
  g_now.second = 42;
  LogWriter(65, 1);
  SetDiskFileWriteCall(WriteWithASignalInTheMiddle);
  LogWriter(65, 2);
  SetDiskFileWriteCall(nullptr);
  WriteLastLogLineAtOnce();
  const std::string file = ReadFile("04150905.LOG");
  ASSERT_EQ(file.size(), 5u * 82);
  EXPECT_EQ(file.substr(4 * 82), FileLine(Line({{0, "09:05:42"}, {9, "Logging geended"}})));
  ResetLogForTesting();
  RequestMemoryLogging();
  StartLogging();
  WriteLastLogLineAtOnce();  // no disk log: nothing, and no fault
}

}  // namespace
}  // namespace logtest
