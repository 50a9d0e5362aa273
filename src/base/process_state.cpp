/*
 * Gives the shared run state its idle starting values and keeps the installed poll.
 */
#include "base/process_state.h"

uint32_t CommandCode = 0;
uint32_t RunStatus = RunGoOn;
uint32_t CalcReturnCode = SquareDone;
uint32_t ActionBusy = 0;

CancellationPollFn g_cancellationPoll = nullptr;

void SetCancellationPoll(CancellationPollFn poll) {
  g_cancellationPoll = poll;
}
