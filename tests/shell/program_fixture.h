// Runs the whole program in-process with the headless window system: a script of input events in,
// the echoed log lines and printed screens out, in a temporary directory of its own (the log file
// lands there), with a clock that steps one second at each reading so that no test waits for the
// real clock and none depends on the current time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "actions/actions.h"
#include "base/local_time.h"
#include "base/page_block.h"
#include "base/process_state.h"
#include "base/run_notice.h"
#include "log/log.h"
#include "log/log_testing.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "shell/shell.h"
#include "shell/viewers/viewers.h"
#include "support/temp_file.h"

namespace shelltest {

// 15 April 2014, 09:05, the seconds stepping at each reading (wrapping inside the minute, so that
// the log file is always 04150905.LOG).
inline uint32_t g_clockReadings = 0;
inline LocalTime SteppingClock() {
  return LocalTime{2014, 4, 15, 9, 5, static_cast<uint16_t>(g_clockReadings++ % 60)};
}
inline constexpr const char* kLogFileName = "04150905.LOG";

inline std::string ReadAll(FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return text;
}

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    bytes = ReadAll(f);
    std::fclose(f);
  }
  return bytes;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

struct ProgramRun {
  int exitCode = -1;
  std::vector<std::string> log;      // the echoed log lines, in order (UTF-8, trailing blanks cut)
  std::vector<std::string> screens;  // each printed screen
  std::string errors;                // script notes and other complaints
  std::string endLine;               // the program's last line on standard error: where the log went

  // The texts of the log lines, without their "hh:mm:ss " time stamp.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const std::string& line : log) texts.push_back(line.size() > 9 ? line.substr(9) : std::string());
    return texts;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& t : Texts()) n += t == text;
    return n;
  }
  // Index of the first log line whose text starts with `text`, or -1.
  int Find(const std::string& text, int from = 0) const {
    const std::vector<std::string> texts = Texts();
    for (int i = from; i < static_cast<int>(texts.size()); ++i) {
      if (texts[i].rfind(text, 0) == 0) return i;
    }
    return -1;
  }
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '_' : c;
    dir_ =
        std::filesystem::temp_directory_path() / ("quadrel_shell_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    g_clockReadings = 0;
    SetLocalTimeSource(SteppingClock);
    SetPageBlockRefusalHook(nullptr);
    SetRunObserver(nullptr);
  }
  void TearDown() override {
    SetRunObserver(nullptr);
    SetPageBlockRefusalHook(nullptr);
    SetLocalTimeSource(nullptr);
    ResetLogForTesting();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }

  // One run of the program as a fresh process would make it.
  ProgramRun Run(const std::string& script, int32_t screenWidth = 1024, int32_t screenHeight = 768) {
    ResetLogForTesting();
    SetFirstDiskLogName(firstLogName_.c_str());  // as --log sets it
    if (reportCounter_) SetReportCycleCounterForTesting(reportCounter_);
    ResetViewersForTesting();
    CalcReturnCode = 0;
    testsupport::TempFile inFile, outFile, errorsFile;
    FILE* in = inFile.get();
    FILE* out = outFile.get();
    FILE* errors = errorsFile.get();
    std::fwrite(script.data(), 1, script.size(), in);
    std::rewind(in);
    PlatformOptions options;
    options.backEnd = PlatformBackEnd::kHeadless;
    options.screenWidth = screenWidth;
    options.screenHeight = screenHeight;
    options.script = in;
    options.output = out;
    options.errors = errors;
    ProgramRun run;
    run.exitCode = QuadrelMain(&options);
    bool inScreen = false;
    std::string screen;
    for (const std::string& line : SplitLines(ReadAll(out))) {
      if (line.rfind("--- screen", 0) == 0) {
        inScreen = true;
        screen.clear();
      } else if (line == "--- end of screen ---") {
        inScreen = false;
        run.screens.push_back(screen);
      } else if (inScreen) {
        screen += line + "\n";
      } else {
        run.log.push_back(line);
      }
    }
    run.errors = ReadAll(errors);
    // The line that says where the log went comes last; the complaints before it stay in errors.
    const size_t last = run.errors.rfind('\n', run.errors.size() >= 2 ? run.errors.size() - 2 : 0);
    const size_t from = last == std::string::npos ? 0 : last + 1;
    if (run.errors.compare(from, 9, "quadrel: ") == 0) {
      run.endLine = run.errors.substr(from);
      run.errors.erase(from);
    }
    return run;
  }

  std::string LogFile() const { return ReadFile(kLogFileName); }

  std::filesystem::path home_, dir_;
  ReportCycleCounter reportCounter_ = nullptr;  // the processor report's counter in each run
  std::string firstLogName_;                    // the first log file's name ("": the minute's name)
};

// The rows of a screen.
inline std::vector<std::string> Rows(const std::string& screen) {
  return SplitLines(screen);
}

// Whether the open popup on this screen shows `label` grayed (its side borders dotted).
inline bool PopupEntryGrayed(const std::string& screen, const std::string& label) {
  for (const std::string& row : Rows(screen)) {
    if (row.find(label) != std::string::npos) return row.find("┊") != std::string::npos;
  }
  ADD_FAILURE() << "no popup entry \"" << label << "\" on the screen:\n" << screen;
  return false;
}

}  // namespace shelltest
