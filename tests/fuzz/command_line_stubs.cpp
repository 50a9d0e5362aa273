// What the command-line reader hands on, in the fuzz build of the reader alone: the thread count and
// the first log file's name are kept and nothing else is done with them.
#include <cstdint>
#include <string>

#include "log/log.h"
#include "ssa/ssa.h"

namespace {
uint32_t g_threads = 1;
std::string g_logName;
}  // namespace

void SsaSetThreads(uint32_t threads) {
  g_threads = threads;
}

void SetFirstDiskLogName(const char* name) {
  g_logName = name ? name : "";
}
