// The log tests' fixture: every test starts from program start (log state reset, English, ","),
// with a fixed clock and in a temporary directory of its own, so that disk logs land there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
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
    previousDirectory_ = std::filesystem::current_path().string();
    // A directory of a new random name (create_directory is false when the name exists).
    std::random_device random;
    bool made = false;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
      directory_ =
          (std::filesystem::temp_directory_path() / ("quadrel-log-" + std::to_string(random()))).string();
      made = std::filesystem::create_directory(directory_);
    }
    ASSERT_TRUE(made);
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    ResetLogForTesting();
    SetLocalTimeSource(nullptr);
    std::filesystem::current_path(previousDirectory_);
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
