// The log tests' fixture: every test starts from program start (log state reset, English, ","),
// with a fixed clock and in a temporary directory of its own, so that disk logs land there.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/local_time.h"
#include "log/log.h"
#include "log/log_testing.h"

namespace logtest {

// 15 April 2014, 09:05:07.
inline LocalTime g_now = {2014, 4, 15, 9, 5, 7};
inline LocalTime FixedClock() {
  return g_now;
}

// The 80 characters of the line in ring slot s (nullptr-safe: empty when no area).
inline std::string Slot(uint32_t s) {
  const uint8_t* area = MemoryLogArea();
  if (!area) return {};
  return std::string(reinterpret_cast<const char*>(area) + 82 * s, 80);
}

// The lines stored so far, oldest first (before the ring wraps).
inline std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  for (uint32_t s = 0; s < MemoryLogLineCount(); ++s) lines.push_back(Slot(s));
  return lines;
}

// An 80-character line: `text` placed at `column` over spaces (pieces applied in order).
struct Piece {
  int column;
  std::string text;
};
inline std::string Line(std::initializer_list<Piece> pieces) {
  std::string line(80, ' ');
  for (const Piece& p : pieces) line.replace(p.column, p.text.size(), p.text);
  return line;
}

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    std::fclose(f);
  }
  return bytes;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogForTesting();
    g_now = {2014, 4, 15, 9, 5, 7};
    SetLocalTimeSource(FixedClock);
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previousDirectory_ = cwd;
    std::string pattern = (std::filesystem::temp_directory_path() / "quadrel-log-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    ASSERT_EQ(chdir(directory_.c_str()), 0);
  }
  void TearDown() override {
    ResetLogForTesting();
    SetLocalTimeSource(nullptr);
    EXPECT_EQ(chdir(previousDirectory_.c_str()), 0);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  // Memory logging on, as at start-up (logs "Storage logging enabeled" into slot 0).
  void StartMemoryLog() {
    RequestMemoryLogging();
    StartLogging();
    ASSERT_NE(MemoryLogArea(), nullptr);
  }

  std::string previousDirectory_;
  std::string directory_;
};

}  // namespace logtest
