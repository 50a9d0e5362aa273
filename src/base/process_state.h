// The shell's process-wide state (four 32-bit values) and the cancellation-poll hook.
//
// One thread reads and writes these values. The number library only reads RunStatus and calls the
// poll; the shell installs the real poll at start-up. Until then a poll does nothing.
#pragma once

#include <cstdint>

#include "base/status_codes.h"

extern uint32_t CommandCode;     // pending menu command; 0 none
extern uint32_t RunStatus;       // RunGoOn, RunQuit, RunExit or RunCancel (base/status_codes.h)
extern uint32_t CalcReturnCode;  // square status of the last squaring run (SquareDone, ...)
extern uint32_t ActionBusy;      // 1 while the seven action entries are grayed

// The cancellation poll: drains the message queue and leaves *runStatus non-zero when the running
// computation must stop. Called by long computations at fixed points; cheap when nothing waits.
using CancellationPollFn = void (*)(uint32_t* commandCode, uint32_t* runStatus);

// Installs the poll (nullptr: polls do nothing again).
void SetCancellationPoll(CancellationPollFn poll);

extern CancellationPollFn g_cancellationPoll;

// What the number library calls at its polling points; afterwards it reads RunStatus.
inline void CancellationPoll() {
  if (g_cancellationPoll) g_cancellationPoll(&CommandCode, &RunStatus);
}
