// The SSA routine's extra threads for one action: their blocks are taken once, for the largest run
// of the schedule, and given back when the action ends. A worker's block is taken only while the
// most that one size of the schedule takes at once (the action's work block and the SSA routine's
// work area inside it) can still be had beside it: threads never leave a run without its storage,
// so "Insufficient storage" means the run itself could not be had. When more than one thread is
// set, the action's log says how many the runs use, in a line of its own after the header lines,
// so that no log of a threaded run reads as a single-core one.
#include "actions/actions.h"
#include "base/page_block.h"
#include "log/log.h"
#include "ssa/ssa.h"

void BeginSsaThreads(const uint32_t* schedule, size_t (*blockBytes)(uint32_t bits)) {
  const uint32_t kSel = 16 * SsaSel + SsaK;
  uint32_t limbs = 0;
  size_t keep = 0;
  for (; *schedule != 0; ++schedule) {
    const uint32_t w = SsaThreadSpaceLimbs(*schedule, kSel);
    if (w > limbs) limbs = w;
    const size_t atOnce =
        PageBlockFootprint(blockBytes(*schedule)) + PageBlockFootprint(SsaWorkBytes(*schedule, kSel));
    if (atOnce > keep) keep = atOnce;
  }
  const uint32_t used = SsaTakeThreadSpace(limbs, keep);
  if (SsaThreads() > 1) LogWriterCount(MsgSsaThreads, used);
}

void EndSsaThreads() {
  SsaGiveBackThreadSpace();
}
