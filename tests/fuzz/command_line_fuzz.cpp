// Fuzz target: the program's command line. The input is the arguments, split at NUL bytes (at most
// 64 of them after the program's name); what the reader prints goes nowhere.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::vector<std::string> words{"quadrel"};
  std::string word;
  for (size_t i = 0; i < size && words.size() <= 64; ++i) {
    if (bytes[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(bytes[i]);
    }
  }
  if (!word.empty() && words.size() <= 64) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  static FILE* sink = std::fopen("/dev/null", "w");
  int exitCode = -1;
  const bool goOn = ReadCommandLine(static_cast<int>(words.size()), argv.data(), sink, sink, &exitCode);
  if (!goOn && exitCode != 0 && exitCode != 64) std::abort();  // the usage's status or none
  return 0;
}
