// The observer that tests install to see (and disturb) each timed run; the program installs none.
#include "actions/run_observer.h"

#include "actions/actions.h"

namespace {
RunObserver g_runObserver = nullptr;
}  // namespace

void SetRunObserver(RunObserver observer) {
  g_runObserver = observer;
}

void AfterTimedRun(uint8_t cycleMessage) {
  if (g_runObserver) g_runObserver(cycleMessage);
}
