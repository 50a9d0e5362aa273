// The extra threads' own scratch elements and work spaces. A thread's block is laid out as the tail
// of a run's work area from its scratch element on: the scratch element (ModDW + 1 limbs, its upper
// half reaching into the gap), the gap of 4 KaratsChunk limbs, and the work space of
// 5 KaratsChunk - ModDW - 1 limbs: 9 KaratsChunk limbs in all.
#include "base/page_block.h"
#include "ssa/ssa.h"
#include "ssa/ssa_threads.h"

namespace {

// Blocks taken once for an action's runs; while an action holds them (even none), its runs use
// these and no more.
void* g_actionBlocks[SsaMaxThreads];
uint32_t g_actionCount = 0;
uint32_t g_actionLimbs = 0;
bool g_actionHolds = false;

// Below this many limbs of elements (inputs of some 2,000,000 bits) a run of an action, cold and
// once, costs less on one thread than with waking the workers and touching their blocks; such runs
// stay on the calling thread.
constexpr uint64_t kTeamMinimumLimbs = 1u << 18;
uint64_t g_teamMinimumLimbs = kTeamMinimumLimbs;

uint32_t BlockLimbs(const SsaParameters& p) {
  return 9 * p.KaratsChunk;
}

SsaThreadSpace SpaceIn(void* block, const SsaParameters& p) {
  auto* limbs = static_cast<uint32_t*>(block);
  limbs[0] = 2 * p.ModDW;
  return {limbs, limbs + (p.ModDW + 1) + 4 * p.KaratsChunk};
}

}  // namespace

uint32_t SsaThreadSpaceLimbs(uint32_t L, uint32_t kSel) {
  if (L == 0) return 0;
  const SsaParameters p = ChooseSsaParameters(L, kSel);
  return p.WorkWords == 0 ? 0 : BlockLimbs(p);
}

size_t SsaWorkBytes(uint32_t L, uint32_t kSel) {
  if (L == 0) return 0;
  return size_t{ChooseSsaParameters(L, kSel).WorkWords} * 4;
}

uint32_t SsaTakeThreadSpace(uint32_t limbs, size_t keepBytes) {
  SsaGiveBackThreadSpace();
  const uint32_t threads = SsaThreads();
  if (threads <= 1 || limbs == 0) return 1;
  g_actionHolds = true;
  g_actionLimbs = limbs;
  const size_t blockBytes = size_t{limbs} * 4;
  // One worker at a time, its thread started only when its block comes: a thread's stack takes
  // address space too. Weighed before (the block beside what must stay free) and again after (the
  // stack and the block taken).
  while (g_actionCount + 1 < threads) {
    if (keepBytes > 0 && !PageBlockWouldGrant(keepBytes + PageBlockFootprint(blockBytes))) break;
    if (SsaWorkersFor(g_actionCount + 2) < g_actionCount + 1) break;  // the system refused the thread
    void* block = PageBlockAlloc(blockBytes);
    if (!block) break;
    if (keepBytes > 0 && !PageBlockWouldGrant(keepBytes)) {
      PageBlockFree(block);
      break;
    }
    g_actionBlocks[g_actionCount++] = block;
  }
  return 1 + g_actionCount;
}

void SsaGiveBackThreadSpace() {
  for (uint32_t i = 0; i < g_actionCount; ++i) PageBlockFree(g_actionBlocks[i]);
  g_actionCount = 0;
  g_actionLimbs = 0;
  g_actionHolds = false;
}

void SetSsaTeamMinimumLimbs(uint64_t limbs) {
  g_teamMinimumLimbs = limbs == UINT64_MAX ? kTeamMinimumLimbs : limbs;
}

bool SsaRunIsSharedOut(const SsaParameters& p) {
  return uint64_t{p.D} * (p.ModDW + 1) >= g_teamMinimumLimbs;
}

bool SsaSharesOut(uint32_t L, uint32_t kSel) {
  if (L == 0) return false;
  const SsaParameters p = ChooseSsaParameters(L, kSel);
  return p.WorkWords != 0 && SsaRunIsSharedOut(p);
}

void SsaFormTeam(SsaRunTeam* run, const SsaParameters& p) {
  run->ownCount = 0;
  SsaTeam& team = run->team;
  team.count = 1;
  team.space[0] = {nullptr, nullptr};
  const uint32_t threads = SsaThreads();
  if (threads <= 1 || !SsaRunIsSharedOut(p)) return;
  const uint32_t limbs = BlockLimbs(p);
  if (g_actionHolds && g_actionLimbs >= limbs) {
    // The action's blocks, as many as the pool has threads for and no more than the threads set;
    // none when the action has none.
    if (g_actionCount == 0) return;
    const uint32_t workers = SsaWorkersFor(threads < 1 + g_actionCount ? threads : 1 + g_actionCount);
    const uint32_t use = workers < g_actionCount ? workers : g_actionCount;
    for (uint32_t t = 0; t < use; ++t) team.space[team.count++] = SpaceIn(g_actionBlocks[t], p);
  } else {
    const uint32_t workers = SsaWorkersFor(threads);
    while (run->ownCount < workers) {
      void* block = PageBlockAlloc(size_t{limbs} * 4);
      if (!block) break;
      run->ownBlocks[run->ownCount++] = block;
      team.space[team.count++] = SpaceIn(block, p);
    }
  }
  if (team.count > 1) SsaKeepWorkersAwake(team.count - 1);
}

void SsaDisbandTeam(SsaRunTeam* run) {
  if (run->team.count > 1) SsaKeepWorkersAwake(0);
  for (uint32_t i = 0; i < run->ownCount; ++i) PageBlockFree(run->ownBlocks[i]);
  run->ownCount = 0;
  run->team.count = 1;
}
