#include "base/fatal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

void FatalStop(const char* what) {
  // A cleanup that fails fatally itself must not loop back into the cleanups.
  if (!g_stopping) {
    g_stopping = true;
    for (int i = g_cleanupCount - 1; i >= 0; --i) g_cleanups[i]();
  }
  std::fprintf(stderr, "quadrel: internal error: %s; the program stops.\n", what);
  std::fflush(stderr);
  _exit(3);
}
