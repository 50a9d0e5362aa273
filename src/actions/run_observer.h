// The test seam after every timed run of actions 1-5 (SetRunObserver in actions.h).
#pragma once

#include <cstdint>

// Calls the installed observer, if any, with the runner's cycle message.
void AfterTimedRun(uint8_t cycleMessage);
