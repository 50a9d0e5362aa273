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
// memory once per sweep instead of once per stage. r is as large as lets a group's elements fit the
// cache (the whole transform when it fits) and, in the outer transforms, leaves at least 512 groups a
// sweep; the stages are spread evenly over the sweeps. Each butterfly position
// (b, b + s) with its twiddle is the same as in a stage-by-stage pass; only the order of the
// positions changes, and positions of one stage are independent of each other. Groups are also the
// chunks that a team of threads shares, since no two groups of a sweep touch the same element.
//
// Polling: one poll before every butterfly position in the blocked order (D/2 per stage, the skipped
// first stage included). With a team the main thread makes the polls of a group's r 2^(r-1) positions
// when it hands the group out.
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

// The outer transforms (those that poll) keep at least this many groups in every sweep, so that a
// team of up to 32 threads finds some 16 groups each; since the count does not depend on the team,
// the blocked order of the positions, and so of the polls, is the same on every thread count.
constexpr uint32_t kSpreadGroups = 512;

// Stages per sweep: the most that fit kGroupBytes and leave `groups` groups (as far as D allows),
// spread evenly over as few sweeps as that needs.
uint32_t StagesPerSweep(uint32_t k, uint32_t modDW, uint32_t groups) {
  const uint64_t elementBytes = 4 * (uint64_t{modDW} + 1);
  uint32_t spare = 0;  // log2 of the groups wanted, rounded up
  while ((1u << spare) < groups) ++spare;
  const uint32_t most = k > spare ? k - spare : 1;
  uint32_t fit = 1;
  while (fit < most && (uint64_t{2} << fit) * elementBytes <= g_groupBytes) ++fit;
  const uint32_t sweeps = (k + fit - 1) / fit;
  return (k + sweeps - 1) / sweeps;
}

struct Pass {
  uint32_t* area;
  const uint32_t* table;
  uint32_t D, g, modDW;
  bool forward;
  bool skipFirstStage;  // forward only: stage 0 applies its twiddles alone
  Sweep sweep;
};

// Span of stage t.
inline uint32_t Span(const Pass& p, uint32_t t) {
  return p.forward ? p.D >> (t + 1) : 1u << t;
}

// The butterfly positions of group `group` of the pass's sweep, in order, each announced to
// `before` first (a poll; false stops the group and the pass).
template <typename Before>
bool RunGroup(const Pass& p, uint32_t group, uint32_t* scratch, Before before) {
  const uint32_t r = p.sweep.stages;
  const uint32_t first = p.sweep.firstStage, last = first + r - 1;
  const uint32_t sLow = p.forward ? Span(p, last) : Span(p, first);
  const uint32_t sHigh = sLow << (r - 1);
  const uint32_t base = group / sLow * (2 * sHigh) + group % sLow;
  const uint32_t members = 1u << r;
  for (uint32_t t = first; t <= last; ++t) {
    const uint32_t s = Span(p, t);
    const uint32_t factor = (p.D / (2 * s)) * p.g;  // TwiddleExponent(s, j) = j * factor
    const uint32_t step = s / sLow;                 // the member bit of this stage's partner
    const bool butterflies = !(p.forward && p.skipFirstStage && t == 0);
    for (uint32_t m = 0; m < members; ++m) {
      if (m & step) continue;
      const uint32_t b = base + m * sLow;
      if (!before()) return false;
      uint32_t* lower = p.area + p.table[b];
      uint32_t* upper = p.area + p.table[b + s];
      const uint32_t e = (b & (s - 1)) * factor;
      if (p.forward) {
        if (butterflies) Butterfly(lower, upper, p.modDW);
        MulPow2(upper, e, scratch, p.modDW);
      } else {
        MulPow2(upper, e, scratch, p.modDW);
        Butterfly(lower, upper, p.modDW);
      }
    }
  }
  return true;
}

void GroupChunk(const void* job, uint32_t group, const SsaThreadSpace& space) {
  RunGroup(*static_cast<const Pass*>(job), group, space.scratch, [] { return true; });
}

uint32_t RunPass(Pass& p, bool poll, const SsaTeam* team) {
  uint32_t k = 0;
  while ((1u << k) < p.D) ++k;
  const uint32_t perSweep = StagesPerSweep(k, p.modDW, poll || team ? kSpreadGroups : 1);
  uint32_t* scratch = p.area + p.table[p.D];
  for (uint32_t first = 0; first < k; first += perSweep) {
    p.sweep = {first, k - first < perSweep ? k - first : perSweep};
    const uint32_t groups = p.D >> p.sweep.stages;
    if (team && team->count > 1 && groups > 1) {
      const uint32_t positions = p.sweep.stages << (p.sweep.stages - 1);
      const uint32_t stop = SsaRunChunks(*team, groups, poll ? positions : 0, GroupChunk, &p);
      if (stop != RunGoOn) return stop;
      continue;
    }
    for (uint32_t group = 0; group < groups; ++group) {
      const bool finished = RunGroup(p, group, scratch, [poll] {
        if (!poll) return true;
        CancellationPoll();
        return RunStatus == RunGoOn;
      });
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
  Pass p{area, table, sizes.D, sizes.g, sizes.modDW, true, skipFirstStage, {}};
  return RunPass(p, poll, team);
}

uint32_t InverseTransform(uint32_t* area, const uint32_t* table, const TransformSizes& sizes, bool poll,
                          const SsaTeam* team) {
  Pass p{area, table, sizes.D, sizes.g, sizes.modDW, false, false, {}};
  return RunPass(p, poll, team);
}
