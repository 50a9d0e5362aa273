// The SSA routine's extra threads for one action: their blocks are taken once, for the largest run
// of the schedule, and given back when the action ends. When more than one thread is set, the
// action's log says how many the runs use, in a line of its own after the header lines, so that no
// log of a threaded run reads as a single-core one.
#include "actions/actions.h"
#include "log/log.h"
#include "ssa/ssa.h"

void BeginSsaThreads(const uint32_t* schedule) {
  const uint32_t kSel = 16 * SsaSel + SsaK;
  uint32_t words = 0;
  for (; *schedule != 0; ++schedule) {
    const uint32_t w = SsaThreadSpaceLimbs(*schedule, kSel);
    if (w > words) words = w;
  }
  const uint32_t used = SsaTakeThreadSpace(words);
  if (SsaThreads() > 1) LogWriterCount(MsgSsaThreads, used);
}

void EndSsaThreads() {
  SsaGiveBackThreadSpace();
}
