// The shell's process-wide words and the cancellation-poll hook.
//
// One thread reads and writes these words. The number library only reads RunStatus and calls the
// poll; the shell installs the real poll at start-up. Until then a poll does nothing.
#pragma once

#include <cstdint>

extern uint32_t CommandCode;     // pending menu command; 0 none
extern uint32_t RunStatus;       // 0 normal, 1 quit / loop ended, 9 exit requested, 10 cancel requested
extern uint32_t CalcReturnCode;  // return code of the last squaring run (0 success, 11 no storage, ...)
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
