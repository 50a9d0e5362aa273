// Schönhage–Strassen squaring.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/status_codes.h"

// Squares input into result by SSA. kSel: bits 0-3 a forced k (0: from the band table), bits 4-31 the
// inner level's k (0: automatic); the single value 16 means k = 16. Status as the Zel squaring entries:
// 0, 4, 5, 6, 11, or the RunStatus value (1, 9, 10) after a cancelling poll; and 12 for a kSel that
// SsaKSelRejected refuses (result cleared, nothing else done).
void SsaSquare(uint32_t* status, uint32_t* result, uint32_t* input, uint32_t kSel);

constexpr uint32_t SsaStatusKSelRejected = SquareKSelRejected;

// Sizes of one run, from the input's bit length L and kSel. WorkWords is 0 when the sizes of a huge
// input with a small forced k do not fit 32-bit words (SsaSquare then reports 11, no storage).
struct SsaParameters {
  uint32_t L, ByteLength, k, D, n, ModDW, ContentDwords, ContentBits, ContentBytes, g, KaratsChunk, WorkWords;
};

// Sizes of the inner negacyclic level for one outer ModDW.
struct InnerParameters {
  uint32_t k, D, n, ModDW, PieceDwords, ThetaExp, g;
};

uint32_t RecommendedK(uint32_t L);    // the band table, k for a bit length L >= 1
uint32_t KSelForcedK(uint32_t kSel);  // 0: k from the table
uint32_t KSelSel(uint32_t kSel);      // the inner k, 0: automatic
SsaParameters ChooseSsaParameters(uint32_t L, uint32_t kSel);
bool UsesInnerLevel(uint32_t modDW);  // ModDW 320, 384 and >= 512
// Inner sizes for an outer ModDW; sel 0 chooses them. Meaningful only where SsaKSelRejected is false.
InnerParameters ChooseInnerParameters(uint32_t outerModDW, uint32_t sel);
// Words of the inner table and elements, and the outer work space that holds them.
uint64_t InnerWorkWords(const InnerParameters& inner);
uint32_t OuterWorkSpaceWords(const SsaParameters& p);

// A kSel is refused before the run, with no fallback, when the run would reach the inner level with
// sizes that cannot work: inner k = 0 (an outer ModDW with no trailing zero bit), a forced inner k
// whose 2^k exceeds or does not divide the outer ModDW, or an inner table and elements larger than
// the outer work space. A forced inner k is ignored where the element size never reaches the inner
// level.
bool SsaKSelRejected(const SsaParameters& p, uint32_t kSel);

// Threads ------------------------------------------------------------------------------------------
//
// One square can run on several threads: the pointwise stage's element squares (with the inner
// level's work for each element) and the groups of the outer transforms are shared out; the squares
// are bit-identical for every thread count, and the cancellation poll is called on the calling thread
// alone, exactly as often as on one thread.

// 1 (the start value) runs on the calling thread alone; 0 takes every core the process may run on
// (its CPU affinity mask); larger counts are capped at 256.
void SsaSetThreads(uint32_t threads);
uint32_t SsaThreads();  // the count set, >= 1

// Every extra thread of a run needs a scratch element and a work space of its own, this many 32-bit
// limbs for a run of L bits with kSel.
uint32_t SsaThreadSpaceLimbs(uint32_t L, uint32_t kSel);
// Takes those page blocks once for an action's runs of up to `limbs` limbs each (one block per extra
// thread, whose thread is started then; a refused block or thread means fewer threads) and returns
// the thread count those runs will use. With keepBytes, a block is taken only while keepBytes (the
// most that one of the action's runs takes at once, in the pages of its blocks: PageBlockFootprint)
// can still be had beside it, so that the threads never leave a run without its storage. The
// action's runs use no more threads than that; runs outside an action take blocks of their own.
uint32_t SsaTakeThreadSpace(uint32_t limbs, size_t keepBytes = 0);
// The work area of one SSA run of L bits with kSel, in bytes (0 when it has none).
size_t SsaWorkBytes(uint32_t L, uint32_t kSel);
void SsaGiveBackThreadSpace();
// True when a run of L bits with kSel is large enough to be shared out, so that it runs on the threads
// set (when more than one is set and their blocks are granted); smaller runs stay on the calling
// thread, since waking the workers would cost them more than it saves.
bool SsaSharesOut(uint32_t L, uint32_t kSel);

// Phases ------------------------------------------------------------------------------------------
//
// Benchmark seam: the phases of one square, in the order they run. Clear: the result's limbs (at
// once only for a result that shares words with the input; else the recomposition clears it range by
// range); Allocation: the team, the work area and its pages on a team; Load: the input into the
// lower half and its copy into the upper half; Forward: the forward transform and the poll after it;
// Pointwise: the element squares; Inverse: the inverse transform, which divides each element by D
// as soon as it is final; Divide: the division's own time (none now: kept so that the phases line up
// with older figures); Recomposition: the coefficients added into the result; Free: the blocks
// given back.
enum class SsaPhase : uint8_t {
  Clear,
  Allocation,
  Load,
  Forward,
  Pointwise,
  Inverse,
  Divide,
  Recomposition,
  Free
};
constexpr uint32_t SsaPhaseCount = 9;
// While a clock is set, every run writes the steady clock's nanoseconds at its start and at the end of
// each phase it finishes (phases it does not reach keep what they held). nullptr: no clock, the only
// cost a test of one word per phase.
struct SsaPhaseClock {
  uint64_t start;
  uint64_t end[SsaPhaseCount];
};
void SetSsaPhaseClock(SsaPhaseClock* clock);
