// Schönhage–Strassen squaring. The input is cut into D/2 pieces of ContentBits bits, the lower half
// of D residues modulo 2^n + 1; the cyclic square of that sequence has no wrapped terms (2 (D/2 - 1)
// < D), and D times each coefficient stays below 2^n, so transform, pointwise square, inverse
// transform and an exact division by D give the coefficients, which add up at their bit offsets.
//
// Work area (WorkWords words, one block per run):
//   [0, D]                   element offsets, slot D the scratch element
//   D + 1 + i (ModDW + 1)    element i, i = 0 .. D; element D is the scratch (2 ModDW limbs)
//   then 4 KaratsChunk       the gap that the scratch's upper half extends into
//   then 5 KaratsChunk - ModDW - 1 words of work space: the Karatsuba core's work area, or the
//                            inner level's table and elements
// On more than one thread every extra thread squares elements and shifts twiddles in a block of its
// own laid out as this area's tail from the scratch element on; the elements stay where they are.
#include <chrono>
#include <cstring>

#include "base/page_block.h"
#include "base/process_state.h"
#include "ssa/ssa.h"
#include "ssa/ssa_internal.h"
#include "ssa/ssa_threads.h"
#include "zel/limb_pairs.h"
#include "zel/limb_passes.h"
#include "zel/zel.h"

namespace {

SsaPhaseClock* g_phaseClock = nullptr;

uint64_t Nanoseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

inline void PhaseEnds(SsaPhase phase) {
  if (g_phaseClock) [[unlikely]]
    g_phaseClock->end[static_cast<uint32_t>(phase)] = Nanoseconds();
}

enum class Pointwise { Fixed, Karatsuba, Inner, Schoolbook };

Pointwise PointwiseFor(uint32_t modDW) {
  if (modDW == 3 || modDW == 4) return Pointwise::Fixed;
  if (modDW == 128 || modDW == 256) return Pointwise::Karatsuba;
  if (UsesInnerLevel(modDW)) return Pointwise::Inner;
  return Pointwise::Schoolbook;
}

// The bit length of the input, counting from its highest non-zero limb; 0 when it does not fit 32 bits.
uint32_t InputBitLength(const uint32_t* input, uint32_t significant) {
  const uint64_t bits = 32 * uint64_t{significant - 1} + 32 - __builtin_clz(input[significant]);
  return bits > UINT32_MAX ? 0 : static_cast<uint32_t>(bits);
}

// Element i of the lower half: the next ContentDwords limbs of the input (fewer at its end), zero
// limbs up to ModDW; an element with nothing in it becomes MinFlag alone.
void LoadElement(uint32_t* element, const uint32_t* inputLimbs, uint32_t significant, uint32_t i,
                 const SsaParameters& p) {
  const uint64_t from = uint64_t{i} * p.ContentDwords;
  uint32_t take = 0;
  if (from < significant)
    take = static_cast<uint32_t>(significant - from < p.ContentDwords ? significant - from : p.ContentDwords);
  // Bits above L are 0, so whole limbs carry exactly the remaining bytes.
  std::memcpy(element + 1, inputLimbs + from, size_t{take} * 4);
  std::memset(element + 1 + take, 0, size_t{p.ModDW - take} * 4);
  element[0] = LimbsAreZero(element + 1, take) ? SsaMinFlag : p.ModDW;
}

// The steps that treat every element on its own: loading, the pointwise square, the division by D.
struct ElementJob {
  uint32_t* area;
  const uint32_t* table;
  Pointwise method;
  uint32_t modDW;
  InnerParameters inner;
  uint32_t D, perChunk;
  const SsaParameters* p;
  const uint32_t* inputLimbs;
  uint32_t significant;
};

// Element i squared modulo 2^n + 1 with the thread's own scratch and work space.
void SquareOne(const ElementJob& job, uint32_t i, const SsaThreadSpace& space) {
  uint32_t* e = job.area + job.table[i];
  const uint32_t M = job.modDW;
  switch (job.method) {
    case Pointwise::Fixed:
      SquareElement(e, space.scratch, SquareMethod::Fixed, M);
      break;
    case Pointwise::Karatsuba:
      SquareElement(e, space.scratch, SquareMethod::Karatsuba, M, space.workSpace);
      break;
    case Pointwise::Inner:
      NegacyclicSquare(e, space.scratch, M, job.inner, space.workSpace);
      break;
    case Pointwise::Schoolbook:
      SquareElement(e, space.scratch, SquareMethod::Schoolbook, M);
      break;
  }
}

// Divide by D: exact, since D times every coefficient is below 2^n. The inverse transform's last
// sweep does it to each element as soon as the element is final.
void DivideOne(const void* context, uint32_t* e) {
  const auto& p = *static_cast<const SsaParameters*>(context);
  if (e[0] & SsaMinFlag) return;
  if (e[0] & SsaMaxFlag) {  // 2^n / D = 2^(n - k)
    e[0] = p.ModDW;
    e[p.ModDW] = 1u << (32 - p.k);
    return;
  }
  ZelShiftRight(e, p.k);
}

void LoadOne(const ElementJob& job, uint32_t i, const SsaThreadSpace&) {
  LoadElement(job.area + job.table[i], job.inputLimbs, job.significant, i, *job.p);
}

// On a team each thread also copies its elements into the upper half.
void LoadAndCopyOne(const ElementJob& job, uint32_t i, const SsaThreadSpace& space) {
  LoadOne(job, i, space);
  uint32_t* e = job.area + job.table[i];
  std::memcpy(job.area + job.table[i + job.D], e, size_t{job.modDW + 1} * 4);
}

template <void (*One)(const ElementJob&, uint32_t, const SsaThreadSpace&)>
void Chunk(const void* context, uint32_t chunk, const SsaThreadSpace& space) {
  const auto& job = *static_cast<const ElementJob*>(context);
  const uint32_t from = chunk * job.perChunk;
  const uint32_t to = from + job.perChunk < job.D ? from + job.perChunk : job.D;
  for (uint32_t i = from; i < to; ++i) One(job, i, space);
}
constexpr SsaChunkFn LoadChunk = Chunk<LoadOne>;
constexpr SsaChunkFn LoadAndCopyChunk = Chunk<LoadAndCopyOne>;
constexpr SsaChunkFn PointwiseChunk = Chunk<SquareOne>;

// Elements per chunk: some eight chunks per thread, so that uneven elements (flagged ones cost
// nothing) even out.
uint32_t ElementsPerChunk(uint32_t D, uint32_t threads) {
  const uint32_t chunks = 8 * threads;
  return D <= chunks ? 1 : (D + chunks - 1) / chunks;
}

// The element squares in smaller chunks, some 64 per thread: an element's square takes from
// microseconds to milliseconds, and the last chunks of the stage leave threads idle for as long as
// one chunk takes.
uint32_t SquaresPerChunk(uint32_t D, uint32_t threads) {
  const uint32_t chunks = 64 * threads;
  return D <= chunks ? 1 : (D + chunks - 1) / chunks;
}

// The populate stage: chunk c writes a zero word into every 4 KiB of the block's c-th 2 MiB (a huge
// page where the system gives them), so that the threads make the pages together, each its own,
// instead of meeting in the faults of the pages that the load's chunks share.
constexpr size_t kPopulateChunkBytes = size_t{2} << 20;
constexpr size_t kTouchStrideBytes = 4096;

struct PopulateJob {
  uint32_t* block;
  size_t bytes;
};

void PopulateChunk(const void* context, uint32_t chunk, const SsaThreadSpace&) {
  const auto& job = *static_cast<const PopulateJob*>(context);
  const size_t from = chunk * kPopulateChunkBytes;
  const size_t to = from + kPopulateChunkBytes < job.bytes ? from + kPopulateChunkBytes : job.bytes;
  auto* words = reinterpret_cast<volatile uint32_t*>(job.block);
  for (size_t at = from; at < to; at += kTouchStrideBytes) words[at / 4] = 0;
}

void Populate(const SsaTeam& team, uint32_t* block, size_t bytes) {
  const PopulateJob job{block, bytes};
  SsaRunChunks(team, static_cast<uint32_t>((bytes + kPopulateChunkBytes - 1) / kPopulateChunkBytes), 0,
               PopulateChunk, &job);
}

// Elements 0 .. count-1 through one step, on the team or on this thread alone.
void RunOverElements(const SsaTeam& team, ElementJob job, uint32_t count, SsaChunkFn chunk) {
  job.D = count;
  if (team.count > 1) {
    SsaRunChunks(team, (count + job.perChunk - 1) / job.perChunk, 0, chunk, &job);
  } else {
    job.perChunk = count;
    chunk(&job, 0, team.space[0]);
  }
}

// Recomposition. Coefficient j (position (D - j) mod D after the division by D) adds its ModDW limbs
// at limb j ContentDwords. The result is cut into ranges of limbs; each range is cleared and then
// takes, in increasing j, the parts of the coefficients that fall into it, with their carries run
// upwards inside the range; a carry out of its top is counted instead. When every range is done the
// counts are added at the ranges' upper ends in increasing order, each carry running upwards as far
// as it goes (parts beyond the result's last limb are dropped, as the result's length asks). The sum
// is the same whatever the ranges and whatever the order of the additions, and nothing polls here,
// so on a team the ranges are shared out.
constexpr uint32_t kMaxRanges = 1024;

struct RecomposeJob {
  const uint32_t* area;
  const uint32_t* table;
  uint32_t D, modDW, contentDwords;
  uint32_t* resultLimbs;
  uint64_t resultLength, rangeLimbs;
  uint32_t* carries;  // one count per range
};

void RecomposeRange(const void* context, uint32_t range, const SsaThreadSpace&) {
  const auto& job = *static_cast<const RecomposeJob*>(context);
  const uint64_t a = range * job.rangeLimbs;
  const uint64_t b = a + job.rangeLimbs < job.resultLength ? a + job.rangeLimbs : job.resultLength;
  uint32_t* r = job.resultLimbs;
  std::memset(r + a, 0, size_t(b - a) * 4);
  const uint64_t M = job.modDW, C = job.contentDwords;
  // coefficients with j C < b and j C + M > a
  const uint64_t jFirst = a < M ? 0 : (a - M) / C + 1;
  const uint64_t jLast = (b - 1) / C < job.D - 1 ? (b - 1) / C : job.D - 1;
  uint32_t carries = 0;
  for (uint64_t j = jFirst; j <= jLast; ++j) {
    const uint32_t* e = job.area + job.table[(job.D - j) % job.D];
    if (e[0] & SsaMinFlag) continue;
    const uint64_t at = j * C;
    const uint64_t from = at > a ? at : a;
    const uint64_t to = at + M < b ? at + M : b;
    if (limbs::Add(r + from, r + from, e + 1 + (from - at), size_t(to - from)) &&
        limbs::AddSmall(r + to, size_t(b - to), 1))
      ++carries;
  }
  job.carries[range] = carries;
}

// The coefficients added into the cleared result (see above), on the team when it has more than one
// thread: ranges of at most 64 Ki limbs, some eight per thread, at least 256 limbs each.
void Recompose(const SsaTeam& team, RecomposeJob job) {
  const uint64_t length = job.resultLength;
  uint64_t ranges = (length + 65535) / 65536;
  if (ranges < 8 * uint64_t{team.count}) ranges = 8 * uint64_t{team.count};
  if (ranges > (length + 255) / 256) ranges = (length + 255) / 256;
  if (ranges > kMaxRanges) ranges = kMaxRanges;
  job.rangeLimbs = (length + ranges - 1) / ranges;
  const auto count = static_cast<uint32_t>((length + job.rangeLimbs - 1) / job.rangeLimbs);
  uint32_t carries[kMaxRanges];
  job.carries = carries;
  if (team.count > 1) {
    SsaRunChunks(team, count, 0, RecomposeRange, &job);
  } else {
    for (uint32_t c = 0; c < count; ++c) RecomposeRange(&job, c, team.space[0]);
  }
  for (uint32_t c = 0; c + 1 < count; ++c) {
    const uint64_t top = (c + 1) * job.rangeLimbs;
    if (carries[c]) limbs::AddSmall(job.resultLimbs + top, size_t(length - top), carries[c]);
  }
}

// True when the two fields share a word.
bool Overlap(const uint32_t* x, const uint32_t* y) {
  const auto xs = reinterpret_cast<uintptr_t>(x), ys = reinterpret_cast<uintptr_t>(y);
  return xs < ys + (uint64_t{y[0]} + 1) * 4 && ys < xs + (uint64_t{x[0]} + 1) * 4;
}

}  // namespace

void SetSsaPhaseClock(SsaPhaseClock* clock) {
  g_phaseClock = clock;
}

void SsaSquare(uint32_t* status, uint32_t* result, uint32_t* input, uint32_t kSel) {
  if (g_phaseClock) [[unlikely]]
    g_phaseClock->start = Nanoseconds();
  *status = SquareEmptyResult;
  if (result[0] == 0) return;
  // The result is cleared before anything else: at once on every way out but a finished square,
  // which clears it range by range as it adds the coefficients in. A result that shares words with
  // the input is cleared at once, before the input is read.
  bool cleared = false;
  auto clear = [&] {
    if (!cleared) ZelSetSmall(result, 0);
    cleared = true;
  };
  if (Overlap(result, input)) clear();
  PhaseEnds(SsaPhase::Clear);
  *status = SquareEmptyOperand;
  if (input[0] == 0) return clear();
  *status = SquareZeroOperand;
  const uint32_t significant = ZelSignificantLength(input);
  if (significant == 0) return clear();
  *status = SquareDone;

  const uint32_t L = InputBitLength(input, significant);
  const SsaParameters p = L ? ChooseSsaParameters(L, kSel) : SsaParameters{};
  if (p.WorkWords == 0) {
    *status = SquareNoStorage;
    return clear();
  }
  if (SsaKSelRejected(p, kSel)) {
    *status = SsaStatusKSelRejected;
    return clear();
  }
  const Pointwise method = PointwiseFor(p.ModDW);
  const InnerParameters inner =
      method == Pointwise::Inner ? ChooseInnerParameters(p.ModDW, KSelSel(kSel)) : InnerParameters{};

  // The team first: forming it wakes its workers, which then spin while the area is laid out.
  SsaRunTeam run;
  SsaFormTeam(&run, p);
  SsaTeam* team = &run.team;
  // The pages are made as they are first written: on a team, each thread makes whole huge pages of
  // its own (the populate stage), else as the load writes them.
  uint32_t* area = static_cast<uint32_t*>(PageBlockAllocOnTouch(size_t{p.WorkWords} * 4));
  if (!area) {
    SsaDisbandTeam(&run);
    *status = SquareNoStorage;
    return clear();
  }
  if (team->count > 1) Populate(*team, area, size_t{p.WorkWords} * 4);
  const uint32_t D = p.D, half = D / 2, M = p.ModDW;
  const uint32_t elementWords = M + 1;
  uint32_t* table = area;
  for (uint32_t i = 0; i <= D; ++i) table[i] = D + 1 + i * elementWords;
  uint32_t* scratch = area + table[D];
  scratch[0] = 2 * M;
  uint32_t* workSpace = area + (D + 1) + size_t{D + 1} * elementWords + 4 * size_t{p.KaratsChunk};
  team->space[0] = {scratch, workSpace};
  ElementJob job{area, table,     method,     M, inner, D, ElementsPerChunk(D, team->count),
                 &p,   input + 1, significant};
  PhaseEnds(SsaPhase::Allocation);

  // The upper half copies the lower half: what a first butterfly stage of (x, 0) would give. One
  // block copy on one thread; on a team every element is copied by the thread that loaded it.
  if (team->count > 1) {
    RunOverElements(*team, job, half, LoadAndCopyChunk);
  } else {
    RunOverElements(*team, job, half, LoadChunk);
    std::memcpy(area + table[half], area + table[0], size_t{half} * elementWords * 4);
  }
  PhaseEnds(SsaPhase::Load);

  const TransformSizes sizes{D, p.g, M};
  uint32_t stop = ForwardTransform(area, table, sizes, true, true, team);
  if (stop == 0) {
    CancellationPoll();
    stop = RunStatus;
  }
  PhaseEnds(SsaPhase::Forward);
  if (stop == 0) {
    ElementJob squares = job;
    squares.perChunk = SquaresPerChunk(D, team->count);
    RunOverElements(*team, squares, D, PointwiseChunk);
    PhaseEnds(SsaPhase::Pointwise);
    const ElementFinish divide{DivideOne, &p};
    stop = InverseTransform(area, table, sizes, true, team, &divide);
    PhaseEnds(SsaPhase::Inverse);
  }
  if (stop != 0) {
    SsaDisbandTeam(&run);
    PageBlockFree(area);
    *status = stop;
    return clear();
  }
  PhaseEnds(SsaPhase::Divide);  // done within the inverse transform
  // Position 0, D-1, ..., 1 holds coefficient 0, 1, ..., D-1; coefficient j sits at bit j ContentBits.
  Recompose(*team, {area, table, D, M, p.ContentDwords, result + 1, result[0], 0, nullptr});
  PhaseEnds(SsaPhase::Recomposition);
  SsaDisbandTeam(&run);
  PageBlockFree(area);
  PhaseEnds(SsaPhase::Free);
}
