// The length-D number-theoretic transform over residues modulo 2^n + 1 with the root w = 2^g,
// g = 2n / D (w^(D/2) = 2^n = -1). The forward pass is decimation in frequency (Gentleman-Sande),
// which leaves X[t] = sum x_i w^(i t) at the bit-reversed position of t; the inverse pass is
// decimation in time (Cooley-Tukey) with the same root, which takes that order and returns D x at
// reversed indices (position m holds D x_((D - m) mod D)). So no reordering pass is needed, and every
// twiddle is a shift: stage span s, offset j uses 2^(j * (D / 2s) * g), an exponent below n.
//
// Cache blocking. The k stages are taken in sweeps of r consecutive stages. Within a sweep whose
// spans run from sHigh down to sLow = sHigh / 2^(r-1) (forward; the inverse runs them upwards), the
// 2^r positions base + c + m sLow (m = 0 .. 2^r - 1, base a multiple of 2 sHigh, 0 <= c < sLow) meet
// only each other: they form a group. A sweep runs its D / 2^r groups one after another, each group
// through all r of its stages before the next group starts, so a group's elements are read from
// memory once per sweep instead of once per stage. The sweeps are as few as let a group's elements
// fit 1 MiB (the whole transform when it fits), with the stages spread evenly over them: two sweeps
// at 8,388,608, 33,554,432 and 134,217,728 bits, three at 536,870,912. Each butterfly position
// (b, b + s) with its twiddle is the same as in a stage-by-stage pass; only the order of the
// positions changes, and positions of one stage are independent of each other. The first stage of a
// group reads its elements from memory (2^r elements sLow apart) while the later stages find them in
// the cache; so the first stage fetches the elements of the position after next ahead of use, and
// of the next group's first positions at its end.
//
// Threads. Groups are also the chunks that a team shares, since no two groups of a sweep touch the
// same element. The sweep shape depends on the sizes alone, never on the team, so the blocked order
// of the positions, and so of the polls, is the same on every thread count. Balance with few groups:
// the groups of a sweep take the same work, the team claims them one at a time, and a sweep has at
// least 64 of them at the sizes that run on a team, so the last round of a sweep leaves threads idle
// for at most one group's time (64 groups on 12 threads: 6 rounds where 5.3 would do). The groups of
// a sweep run in bit-reversed order (GroupOfChunk), on one thread as on a team: in a strided sweep
// neighbouring groups share the cache line at every element boundary, and taken in order they ran
// side by side on two cores that passed those lines to and fro at every stage (8,388,608 bits on 11
// threads: the strided forward sweep took 0.97 ms in order, 0.33-0.40 ms bit-reversed, the whole
// square 6.2 ms and 4.3-5.0; on one thread the order costs the transforms at most some 2 %).
//
// Polling: one poll before every butterfly position in the blocked order (D/2 per stage, the skipped
// first stage included). With a team the main thread makes the polls of a group's r 2^(r-1) positions
// when it hands the group out.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "base/process_state.h"
#include "base/status_codes.h"
#include "ssa/ssa_internal.h"
#include "ssa/ssa_threads.h"

namespace {

// The elements of one group stay within this many bytes (a test seam can make groups smaller).
constexpr uint64_t kGroupBytes = 1u << 20;
uint64_t g_groupBytes = kGroupBytes;

struct Sweep {
  uint32_t firstStage;  // stage index: stage t has span D / 2^(t+1) forward, 2^t inverse
  uint32_t stages;      // r
};

// Stages per sweep: the most that fit kGroupBytes (at most k), spread evenly over as few sweeps as that
// needs.
uint32_t StagesPerSweep(uint32_t k, uint32_t modDW) {
  const uint64_t elementBytes = 4 * (uint64_t{modDW} + 1);
  uint32_t fit = 1;
  while (fit < k && (uint64_t{2} << fit) * elementBytes <= g_groupBytes) ++fit;
  const uint32_t sweeps = (k + fit - 1) / fit;
  return (k + sweeps - 1) / sweeps;
}

struct Pass {
  uint32_t* area;
  const uint32_t* table;
  uint32_t D, g, modDW;
  bool forward;
  bool skipFirstStage;  // forward only: stage 0 applies its twiddles alone
  const ElementFinish* finish;
  Sweep sweep;
  bool lastSweep;
};

// Span of stage t.
inline uint32_t Span(const Pass& p, uint32_t t) {
  return p.forward ? p.D >> (t + 1) : 1u << t;
}

// Asks for an element's words ahead of use (a hint: it changes nothing but the time).
inline void Prefetch(const Pass& p, uint32_t position) {
  const char* from = reinterpret_cast<const char*>(p.area + p.table[position]);
  const char* to = from + 4 * (size_t{p.modDW} + 1);
  for (; from < to; from += 64) __builtin_prefetch(from, 1, 3);
}

// The lower member of the next position of a stage whose partner bit is `step`.
inline uint32_t NextMember(uint32_t m, uint32_t step) {
  return (m + 1) & step ? m + 1 + step : m + 1;
}

// The first member, and the span of the first stage, of group `group` of the pass's sweep.
struct GroupShape {
  uint32_t base, sLow, sFirst, stepFirst;
};
inline GroupShape ShapeOf(const Pass& p, uint32_t group) {
  const uint32_t r = p.sweep.stages;
  const uint32_t first = p.sweep.firstStage, last = first + r - 1;
  const uint32_t sLow = p.forward ? Span(p, last) : Span(p, first);
  const uint32_t sHigh = sLow << (r - 1);
  const uint32_t sFirst = Span(p, first);
  return {group / sLow * (2 * sHigh) + group % sLow, sLow, sFirst, sFirst / sLow};
}

// The butterfly positions of group `group` of the pass's sweep, in order, each announced to
// `before` first (a poll; false stops the group and the pass). With `nextGroup` below the sweep's
// group count the last position also asks for that group's first two positions ahead.
template <typename Before>
bool RunGroup(const Pass& p, uint32_t group, uint32_t* scratch, Before before, uint32_t nextGroup) {
  constexpr uint32_t kAhead = 2;  // positions of the first stage fetched ahead
  const uint32_t r = p.sweep.stages;
  const uint32_t first = p.sweep.firstStage, last = first + r - 1;
  const GroupShape shape = ShapeOf(p, group);
  const uint32_t base = shape.base, sLow = shape.sLow;
  const uint32_t members = 1u << r;
  uint32_t ahead = 0;  // the lower member kAhead positions on in the first stage
  for (uint32_t i = 0; i < kAhead; ++i) ahead = NextMember(ahead, shape.stepFirst);
  for (uint32_t t = first; t <= last; ++t) {
    const uint32_t s = Span(p, t);
    const uint32_t factor = (p.D / (2 * s)) * p.g;  // TwiddleExponent(s, j) = j * factor
    const uint32_t step = s / sLow;                 // the member bit of this stage's partner
    const bool butterflies = !(p.forward && p.skipFirstStage && t == 0);
    for (uint32_t m = 0; m < members; ++m) {
      if (m & step) continue;
      const uint32_t b = base + m * sLow;
      if (t == first && ahead < members) {
        Prefetch(p, base + ahead * sLow);
        Prefetch(p, base + ahead * sLow + s);
        ahead = NextMember(ahead, step);
      }
      if (t == last && m + 1 + step >= members && nextGroup < (p.D >> r)) {
        const GroupShape next = ShapeOf(p, nextGroup);
        const uint32_t second = next.base + NextMember(0, next.stepFirst) * next.sLow;
        for (uint32_t lower : {next.base, second}) {
          Prefetch(p, lower);
          Prefetch(p, lower + next.sFirst);
        }
      }
      if (!before()) return false;
      uint32_t* lower = p.area + p.table[b];
      uint32_t* upper = p.area + p.table[b + s];
      const uint32_t e = (b & (s - 1)) * factor;
      if (!butterflies)
        MulPow2(upper, e, scratch, p.modDW);
      else if (p.forward)
        ForwardPosition(lower, upper, e, scratch, p.modDW);
      else
        InversePosition(lower, upper, e, scratch, p.modDW);
    }
  }
  // The group's elements are final: they take the finishing step while they are in the cache.
  if (p.finish && p.lastSweep)
    for (uint32_t m = 0; m < members; ++m)
      p.finish->step(p.finish->context, p.area + p.table[base + m * sLow]);
  return true;
}

// The c-th group of a sweep to run: c with its bits reversed (the sweep's D / 2^r groups are a power
// of two), so that neighbouring groups are half the sweep apart in the hand-out and never run at the
// same time on two threads.
inline uint32_t GroupOfChunk(uint32_t chunk, uint32_t groups) {
  uint32_t group = 0;
  for (uint32_t bit = 1; bit < groups; bit <<= 1, chunk >>= 1) group = (group << 1) | (chunk & 1);
  return group;
}

void GroupChunk(const void* job, uint32_t chunk, const SsaThreadSpace& space) {
  const Pass& p = *static_cast<const Pass*>(job);
  RunGroup(
      p, GroupOfChunk(chunk, p.D >> p.sweep.stages), space.scratch, [] { return true; }, UINT32_MAX);
}

uint32_t RunPass(Pass& p, bool poll, const SsaTeam* team) {
  uint32_t k = 0;
  while ((1u << k) < p.D) ++k;
  const uint32_t perSweep = StagesPerSweep(k, p.modDW);
  uint32_t* scratch = p.area + p.table[p.D];
  for (uint32_t first = 0; first < k; first += perSweep) {
    p.sweep = {first, k - first < perSweep ? k - first : perSweep};
    p.lastSweep = first + p.sweep.stages == k;
    const uint32_t groups = p.D >> p.sweep.stages;
    if (team && team->count > 1 && groups > 1) {
      const uint32_t positions = p.sweep.stages << (p.sweep.stages - 1);
      const uint32_t stop = SsaRunChunks(*team, groups, poll ? positions : 0, GroupChunk, &p);
      if (stop != RunGoOn) return stop;
      continue;
    }
    for (uint32_t c = 0; c < groups; ++c) {
      const bool finished = RunGroup(
          p, GroupOfChunk(c, groups), scratch,
          [poll] {
            if (!poll) return true;
            CancellationPoll();
            return RunStatus == RunGoOn;
          },
          c + 1 < groups ? GroupOfChunk(c + 1, groups) : groups);
      if (!finished) return RunStatus;
    }
  }
  return RunGoOn;
}

}  // namespace

void SetTransformGroupBytes(uint64_t bytes) {
  g_groupBytes = bytes ? bytes : kGroupBytes;
}

uint32_t TwiddleExponent(uint32_t span, uint32_t offset, uint32_t D, uint32_t g) {
  return offset * (D / (2 * span)) * g;
}

uint32_t ForwardTransform(uint32_t* area, const uint32_t* table, const TransformSizes& sizes,
                          bool skipFirstStage, bool poll, const SsaTeam* team) {
  Pass p{area, table, sizes.D, sizes.g, sizes.modDW, true, skipFirstStage, nullptr, {}, false};
  return RunPass(p, poll, team);
}

uint32_t InverseTransform(uint32_t* area, const uint32_t* table, const TransformSizes& sizes, bool poll,
                          const SsaTeam* team, const ElementFinish* finish) {
  Pass p{area, table, sizes.D, sizes.g, sizes.modDW, false, false, finish, {}, false};
  return RunPass(p, poll, team);
}
