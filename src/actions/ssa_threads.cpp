// The SSA routine's extra threads for one action: their blocks are taken once, for the largest run
// of the schedule that is shared out, and given back when the action ends. A worker's block is taken
// only while the most that one size of the schedule takes at once (the action's work block and the
// SSA routine's work area inside it) can still be had beside it: threads never leave a run without
// its storage, so "Insufficient storage" means the run itself could not be had. When some size of
// the schedule really runs on more than one thread, the action's log says so after its header lines:
// how many threads, and from which input size on (the smaller sizes run on one thread), so that no
// log of a threaded run reads as a single-core one and no single-core figure as a threaded one.
#include "actions/actions.h"
#include "base/page_block.h"
#include "log/log.h"
#include "log/messages.h"
#include "ssa/ssa.h"

void BeginSsaThreads(const uint32_t* schedule, size_t (*blockBytes)(uint32_t bits)) {
  const uint32_t kSel = 16 * SsaSel + SsaK;
  uint32_t limbs = 0, from = 0;
  size_t keep = 0;
  for (; *schedule != 0; ++schedule) {
    const size_t atOnce =
        PageBlockFootprint(blockBytes(*schedule)) + PageBlockFootprint(SsaWorkBytes(*schedule, kSel));
    if (atOnce > keep) keep = atOnce;
    if (!SsaSharesOut(*schedule, kSel)) continue;
    if (from == 0 || *schedule < from) from = *schedule;
    const uint32_t l = SsaThreadSpaceLimbs(*schedule, kSel);
    if (l > limbs) limbs = l;
  }
  if (SsaThreads() <= 1 || from == 0) return;
  const uint32_t used = SsaTakeThreadSpace(limbs, keep);
  if (used <= 1) return;
  LogWriterCount(MsgSsaThreads, used);
  LogWriterCount(MsgSsaThreadsFrom, from);
}

void EndSsaThreads() {
  SsaGiveBackThreadSpace();
}
