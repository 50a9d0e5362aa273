/*
 * Ends the process after a broken invariant or failed allocation: both ways run the registered
 * cleanups once, print one line and leave with status 3.
 */
#include "base/fatal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
FatalCleanup g_cleanups[8];
int g_cleanupCount = 0;
bool g_stopping = false;
}  // namespace

void AddFatalCleanup(FatalCleanup cleanup) {
  for (int i = 0; i < g_cleanupCount; ++i)
    if (g_cleanups[i] == cleanup) return;
  if (g_cleanupCount < 8) g_cleanups[g_cleanupCount++] = cleanup;
}

namespace {

void RunCleanups() {
  // A cleanup that fails fatally itself must not loop back into the cleanups.
  if (!g_stopping) {
    g_stopping = true;
    for (int i = g_cleanupCount - 1; i >= 0; --i) g_cleanups[i]();
  }
}

[[noreturn]] void OutOfMemory() {
  RunCleanups();
  // Fixed text and a bare write need no heap, which has just run out; the - 1 drops the
  // terminating zero.
  static const char kText[] = "quadrel: not enough memory for the program itself; it stops.\n";
  [[maybe_unused]] const ssize_t ignored = write(2, kText, sizeof kText - 1);
  _exit(3);
}

}  // namespace

void FatalStop(const char* what) {
  RunCleanups();
  std::fprintf(stderr, "quadrel: internal error: %s; the program stops.\n", what);
  // _exit flushes no stdio buffers.
  std::fflush(stderr);
  _exit(3);
}

void StopWhenMemoryRunsOut() {
  // operator new calls its handler again if that returns; OutOfMemory never does.
  std::set_new_handler(OutOfMemory);
}
