// Temporary files of the test process's own, in place of std::tmpfile(). The C runtime of the
// Windows build makes tmpfile's names in one place for every process, so test programs running
// at once under Wine could be handed the same name (once a fixture got no file at all). These
// names hold the process id and a count: quadrel-test-<pid>-<n>.tmp in the system's temporary
// folder, made when the TempFile is made and removed with it.
#pragma once

#include <unistd.h>  // getpid (the MinGW-w64 headers have it too)

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class TempFile {
 public:
  TempFile() : path_(NextPath()), file_(std::fopen(path_.string().c_str(), "w+b")) {}
  ~TempFile() {
    if (file_) std::fclose(file_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Open for reading and writing, binary; nullptr when the file could not be made.
  FILE* get() const { return file_; }

 private:
  static std::filesystem::path NextPath() {
    static unsigned count = 0;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = ".";
    return folder / ("quadrel-test-" + std::to_string(getpid()) + "-" + std::to_string(++count) + ".tmp");
  }

  std::filesystem::path path_;
  FILE* file_;
};

}  // namespace testsupport
