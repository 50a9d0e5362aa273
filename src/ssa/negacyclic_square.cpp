// The inner level: e^2 mod 2^N + 1 as a negacyclic convolution of D pieces of p limbs. With
// e = sum a_i X^i (X = 2^(32p), X^D = 2^N = -1) and the weight theta = 2^ThetaExp (theta^D = -1 modulo
// 2^n + 1, n the inner size), the cyclic square of the weighted pieces a_i theta^i holds
// theta^m c_m, where c_m = sum_(i+j=m) a_i a_j - sum_(i+j=m+D) a_i a_j. After the inverse transform
// position P holds D theta^m c_m for m = (D - P) mod D; multiplying by 2^(n - k + P t) (= -1/D times
// theta^P, and theta^m theta^P = theta^D = -1) leaves c_m modulo 2^n + 1.
//
// |c_m| < D 2^(64p) and n >= 64p + k, so a residue at or above (m + 1) 2^(64p) is a negative c_m,
// stored as 2^n + 1 - |c_m|; subtracting 2^n + 1 at its offset completes it. The sum collects in the
// outer scratch (2 ModDW limbs) from the bias 2^N + 1, which keeps every partial sum non-negative
// (the negative part of the whole sum is below 2^N); ReduceProduct folds it modulo 2^N + 1.
//
// Inner area: D + 1 element offsets, then D elements of ModDW + 1 words, then the inner scratch
// element (2 ModDW limbs).
//
// The inner element sizes that the parameter tables reach on 64-bit words run on the fixed-size
// kernels (ssa/fixed_element.h): the same transforms, butterfly for butterfly and shift for shift, in
// the same order, with the element of one run in a few kilobytes of L1.
#include <cstring>

#include "ssa/carry_steps32.h"
#include "ssa/fixed_element.h"
#include "ssa/ssa_internal.h"
#include "zel/kernels/schoolbook_square.h"
#include "zel/limb_pairs.h"
#include "zel/limb_passes.h"

namespace {

// Adds count limbs of v into sum at limb offset, carrying upwards within total limbs.
inline void AddAt(uint32_t* sum, uint32_t total, uint32_t offset, const uint32_t* v, uint32_t count) {
  uint8_t carry = limbs::Add(sum + offset, sum + offset, v, count);
  if (carry) limbs::AddSmall(sum + offset + count, total - offset - count, 1);
}

inline void SubtractOneAt(uint32_t* sum, uint32_t total, uint32_t offset) {
  limbs::SubSmall(sum + offset, total - offset, 1);
}

// The element steps of the general sizes: the transforms and routines that the outer level uses.
struct GeneralSteps {
  uint32_t modDW;
  uint32_t* scratch;
  void MulPow2(uint32_t* e, uint32_t c) { ::MulPow2(e, c, scratch, modDW); }
  void MulPow2Wide(uint32_t* e, uint32_t c) { ::MulPow2Wide(e, c, scratch, modDW); }
  void Forward(uint32_t* area, const uint32_t* table, const TransformSizes& sizes) {
    ForwardTransform(area, table, sizes, false, false);
  }
  void Inverse(uint32_t* area, const uint32_t* table, const TransformSizes& sizes) {
    InverseTransform(area, table, sizes, false);
  }
  void Square(uint32_t* e) { SquareElement(e, scratch, SquareMethod::Schoolbook, modDW); }
  static constexpr bool kFirstStageWithSplit = false;
  static constexpr bool kSplitInRegisters = false;
  bool SplitPair(const uint32_t*, const uint32_t*, uint32_t*, uint32_t*, uint32_t, uint32_t) { return false; }
  void AddAt(uint32_t* sum, uint32_t total, uint32_t offset, const uint32_t* v) {
    ::AddAt(sum, total, offset, v, modDW);
  }
};

// The same steps for ModDW = 2 W: the transforms' loops as ForwardTransform and InverseTransform run
// them (no polls at this level), each position the butterfly and shift kernels inlined together. The
// forward transform's first stage comes with the split and the weights (SplitWeightAndFirstStage), so
// Forward starts at its second stage.
template <uint32_t W, CpuPath kPath>
struct FixedSteps {
  using Kernels = ssafixed::FixedElement<W, kPath>;
  static constexpr bool kFirstStageWithSplit = true;
  // Pieces of W - 1 limbs: both elements of a pair built as words (Kernels::SplitPair).
  static constexpr bool kSplitInRegisters = true;
  uint32_t* scratch;
  ssafixed::ShiftBuffer<W> buffer;
  void MulPow2(uint32_t* e, uint32_t c) { Kernels::MulPow2(e, c, buffer, scratch); }
  void MulPow2Wide(uint32_t* e, uint32_t c) { Kernels::MulPow2Wide(e, c, buffer, scratch); }
  bool SplitPair(const uint32_t* low, const uint32_t* high, uint32_t* u, uint32_t* v, uint32_t cu,
                 uint32_t cv) {
    if constexpr (kSplitInRegisters) return Kernels::SplitPair(low, high, u, v, cu, cv, buffer, scratch);
    return false;
  }
  // The recomposition's addition of one element's limbs v at limb offset: one unrolled chain.
  void AddAt(uint32_t* sum, uint32_t total, uint32_t offset, const uint32_t* v) {
    if (kernels::element::Chain<W, true, Kernels::kPortable>(sum + offset, sum + offset, v))
      limbs::AddSmall(sum + offset + 2 * W, total - offset - 2 * W, 1);
  }
  void Forward(uint32_t* area, const uint32_t* table, const TransformSizes& sizes) {
    const uint32_t D = sizes.D;
    for (uint32_t s = D / 4; s >= 1; s /= 2) {
      if constexpr (Kernels::kOffsetRuns) {
        Kernels::template Stage<true>(area, table, s, D, (D / (2 * s)) * sizes.g, buffer, scratch);
        continue;
      }
      for (uint32_t j = 0; j < s; ++j) {
        const uint32_t e = j * (D / (2 * s)) * sizes.g;  // TwiddleExponent(s, j, D, g)
        if (e == 0) {                                    // the twiddle 2^0: the butterfly alone
          for (uint32_t b = j; b < D; b += 2 * s) Kernels::Butterfly(area + table[b], area + table[b + s]);
          continue;
        }
        for (uint32_t b = j; b < D; b += 2 * s)
          Kernels::ButterflyThenShift(area + table[b], area + table[b + s], e, buffer, scratch);
      }
    }
  }
  void Inverse(uint32_t* area, const uint32_t* table, const TransformSizes& sizes) {
    const uint32_t D = sizes.D;
    for (uint32_t s = 1; s <= D / 2; s *= 2) {
      if constexpr (Kernels::kOffsetRuns) {
        Kernels::template Stage<false>(area, table, s, D, (D / (2 * s)) * sizes.g, buffer, scratch);
        continue;
      }
      for (uint32_t j = 0; j < s; ++j) {
        const uint32_t e = j * (D / (2 * s)) * sizes.g;  // TwiddleExponent(s, j, D, g)
        for (uint32_t b = j; b < D; b += 2 * s)
          Kernels::ShiftThenButterfly(area + table[b], area + table[b + s], e, buffer, scratch);
      }
    }
  }
  void Square(uint32_t* e) {
    if (e[0] & ssafixed::kFlags) return SquareElement(e, scratch, SquareMethod::Schoolbook, 2 * W);
#if defined(QUADREL_KERNEL_ASM)
    // inlined where a call and the switch over the counts would weigh (the small sizes)
    if constexpr (kPath == CpuPath::Adx && Kernels::kOffsetRuns)
      kernels::schoolbook::SquareFixedAdx<W>(e + 1, scratch + 1);
    else
#endif
      SchoolbookSquareLimbs(e + 1, scratch + 1, 2 * W);
    Kernels::Reduce(e, scratch);
  }
};

// The limbs of piece i of the outer element (fewer for a shorter last piece, none beyond it).
inline uint32_t PieceLimbs(uint32_t i, uint32_t p, uint32_t outerModDW) {
  const uint32_t from = i * p;
  return from >= outerModDW ? 0 : (outerModDW - from < p ? outerModDW - from : p);
}

// Split, weights and the forward transform's first stage in one step, for an even inner ModDW. The
// first stage takes the weighted pieces a_j theta^j and a_(j+D/2) theta^(j+D/2) to their sum and to
// their difference times w^j; since theta^(D/2) = 2^(n/2), these are u theta^j and v theta^j w^j with
//   u = a_j + 2^(n/2) a_(j+D/2),   v = a_j - 2^(n/2) a_(j+D/2) mod 2^n + 1.
// A piece is below 2^(32p) <= 2^(n/2 - 1) (n >= 64p + k), so u is the two pieces side by side, and
// for a_(j+D/2) != 0, v = (a_j + 1) + 2^(n/2) (2^(n/2) - a_(j+D/2)): the lower half a_j + 1 and the
// upper half the negated piece, neither carrying beyond its half. u and v are 0 exactly when both
// pieces are; neither is ever 2^n. Two shifts (by j t, and by j (t + g), which may reach n) then
// stand in for a split, two weights, a butterfly and a twiddle.
template <class Steps>
void SplitWeightAndFirstStage(const uint32_t* x, uint32_t outerModDW, const InnerParameters& inner,
                              uint32_t* innerArea, Steps& steps) {
  const uint32_t D = inner.D, half = D / 2, p = inner.PieceDwords, M = inner.ModDW;
  const uint32_t halfLimbs = M / 2;
  const uint32_t* table = innerArea;
  for (uint32_t j = 0; j < half; ++j) {
    uint32_t* u = innerArea + table[j];
    uint32_t* v = innerArea + table[j + half];
    const uint32_t lowLimbs = PieceLimbs(j, p, outerModDW), highLimbs = PieceLimbs(j + half, p, outerModDW);
    const uint32_t* low = x + j * p;
    const uint32_t* high = x + (j + half) * p;
    if constexpr (Steps::kSplitInRegisters) {
      if (p + 1 == halfLimbs && lowLimbs == p && highLimbs == p) {
        const uint32_t cu = j * inner.ThetaExp, cv = j * (inner.ThetaExp + inner.g);
        if (steps.SplitPair(low, high, u, v, cu, cv)) continue;
        u[0] = v[0] = M | SsaMinFlag;  // both pieces 0
        std::memset(u + 1, 0, size_t{M} * 4);
        std::memset(v + 1, 0, size_t{M} * 4);
        continue;
      }
    }
    const bool lowZero = LimbsAreZero(low, lowLimbs), highZero = LimbsAreZero(high, highLimbs);
    if (lowZero && highZero) {
      std::memset(u + 1, 0, size_t{M} * 4);
      std::memset(v + 1, 0, size_t{M} * 4);
      u[0] = v[0] = M | SsaMinFlag;
      continue;
    }
    std::memcpy(u + 1, low, size_t{lowLimbs} * 4);
    std::memset(u + 1 + lowLimbs, 0, size_t{halfLimbs - lowLimbs} * 4);
    std::memcpy(u + 1 + halfLimbs, high, size_t{highLimbs} * 4);
    std::memset(u + 1 + halfLimbs + highLimbs, 0, size_t{halfLimbs - highLimbs} * 4);
    u[0] = M;
    std::memcpy(v, u, (size_t{M} + 1) * 4);
    if (!highZero) {
      limbs::AddSmall(v + 1, halfLimbs, 1);
      uint32_t* upper = v + 1 + halfLimbs;  // 2^(n/2) - a_(j+D/2): 0 - the piece, its borrow dropped
      uint8_t borrow = 0;
      for (uint32_t i = 0; i < halfLimbs; ++i) borrow = SubBorrow32(borrow, 0, upper[i], upper + i);
    }
    steps.MulPow2(u, j * inner.ThetaExp);
    const uint32_t c = j * (inner.ThetaExp + inner.g);
    if (c >= inner.n)
      steps.MulPow2Wide(v, c);
    else
      steps.MulPow2(v, c);
  }
}

template <class Steps>
void Negacyclic(uint32_t* e, uint32_t* outerScratch, uint32_t outerModDW, const InnerParameters& inner,
                uint32_t* innerArea, Steps& steps) {
  const uint32_t D = inner.D, p = inner.PieceDwords, innerModDW = inner.ModDW, t = inner.ThetaExp;
  const uint32_t innerN = inner.n;
  const uint32_t* table = innerArea;
  const uint32_t* x = e + 1;
  if constexpr (Steps::kFirstStageWithSplit) {
    SplitWeightAndFirstStage(x, outerModDW, inner, innerArea, steps);
  } else {
    // Split: element i holds limbs i p .. i p + p - 1 of e (a last piece may be shorter).
    for (uint32_t i = 0; i < D; ++i) {
      uint32_t* v = innerArea + table[i];
      const uint32_t take = PieceLimbs(i, p, outerModDW);
      std::memcpy(v + 1, x + i * p, size_t{take} * 4);
      std::memset(v + 1 + take, 0, size_t{innerModDW - take} * 4);
      v[0] = LimbsAreZero(v + 1, take) ? (innerModDW | SsaMinFlag) : innerModDW;
    }
    // Weight a_i by theta^i.
    for (uint32_t i = 1; i < D; ++i) steps.MulPow2(innerArea + table[i], i * t);
  }

  const TransformSizes sizes{D, inner.g, innerModDW};
  steps.Forward(innerArea, table, sizes);
  for (uint32_t i = 0; i < D; ++i) steps.Square(innerArea + table[i]);
  steps.Inverse(innerArea, table, sizes);

  // Unweight and divide by D: position P (D stands for 0) times 2^(n - k + P t).
  for (uint32_t P = 1; P <= D; ++P) {
    const uint32_t c = (innerN - inner.k) + P * t;
    uint32_t* v = innerArea + table[P % D];
    if (c >= innerN)
      steps.MulPow2Wide(v, c);
    else
      steps.MulPow2(v, c);
  }

  // Signed recomposition from the bias 2^N + 1, coefficient D - 1 down to 0.
  const uint32_t total = 2 * outerModDW;
  uint32_t* sum = outerScratch + 1;
  std::memset(sum, 0, size_t{total} * 4);
  sum[0] = 1;
  sum[outerModDW] = 1;
  for (uint32_t P = 1; P <= D; ++P) {
    const uint32_t m = D - P;
    const uint32_t* v = innerArea + table[P % D];
    const uint32_t offset = m * p;
    if (v[0] & SsaMinFlag) continue;
    if (v[0] & SsaMaxFlag) {  // 2^n = -1: add 2^n, subtract 2^n + 1
      SubtractOneAt(sum, total, offset);
      continue;
    }
    const uint32_t* limbs = v + 1;
    steps.AddAt(sum, total, offset, limbs);
    bool negative = limbs[2 * p] >= m + 1;
    for (uint32_t i = 2 * p + 1; i < innerModDW && !negative; ++i) negative = limbs[i] != 0;
    if (negative) {
      SubtractOneAt(sum, total, offset);
      SubtractOneAt(sum, total, offset + innerModDW);
    }
  }
  ReduceProduct(e, outerScratch, outerModDW);
}

// The kernels on the processor path, read once for the whole inner square (zel/kernels/
// ssa_element_chains.h): adcx and adox, adc and sbb, or C++.
template <uint32_t W, CpuPath kPath>
void FixedOn(uint32_t* e, uint32_t* outerScratch, uint32_t outerModDW, const InnerParameters& inner,
             uint32_t* innerArea, uint32_t* innerScratch) {
  FixedSteps<W, kPath> steps{innerScratch, {}};
  Negacyclic(e, outerScratch, outerModDW, inner, innerArea, steps);
}

template <uint32_t W>
void Fixed(uint32_t* e, uint32_t* outerScratch, uint32_t outerModDW, const InnerParameters& inner,
           uint32_t* innerArea, uint32_t* innerScratch) {
  if constexpr (kCpuPathFixed) {
    FixedOn<W, CpuPath::Adx>(e, outerScratch, outerModDW, inner, innerArea, innerScratch);
  } else {
    switch (kernels::Path()) {
      case CpuPath::Adx:
        return FixedOn<W, CpuPath::Adx>(e, outerScratch, outerModDW, inner, innerArea, innerScratch);
      case CpuPath::Baseline:
        return FixedOn<W, CpuPath::Baseline>(e, outerScratch, outerModDW, inner, innerArea, innerScratch);
      case CpuPath::Portable:
        return FixedOn<W, CpuPath::Portable>(e, outerScratch, outerModDW, inner, innerArea, innerScratch);
    }
  }
}

}  // namespace

void NegacyclicSquare(uint32_t* e, uint32_t* outerScratch, uint32_t outerModDW, const InnerParameters& inner,
                      uint32_t* innerArea) {
  const uint32_t header = e[0];
  if (header & SsaMinFlag) return;
  if (header & SsaMaxFlag) {
    e[0] = outerModDW;
    e[1] = 1;
    return;
  }
  const uint32_t D = inner.D, innerModDW = inner.ModDW;
  // Table and elements, rebuilt for every outer element.
  uint32_t* table = innerArea;
  for (uint32_t i = 0; i <= D; ++i) table[i] = D + 1 + i * (innerModDW + 1);
  uint32_t* innerScratch = innerArea + table[D];
  innerScratch[0] = 2 * innerModDW;

  switch (innerModDW) {
#define SSA_FIXED_INNER(W) \
  case 2 * W:              \
    return Fixed<W>(e, outerScratch, outerModDW, inner, innerArea, innerScratch);
    SSA_FIXED_INNER(6)
    SSA_FIXED_INNER(7)
    SSA_FIXED_INNER(9)
    SSA_FIXED_INNER(10)
    SSA_FIXED_INNER(11)
    SSA_FIXED_INNER(12)
    SSA_FIXED_INNER(13)
    SSA_FIXED_INNER(14)
    SSA_FIXED_INNER(15)
    SSA_FIXED_INNER(17)
    SSA_FIXED_INNER(18)
    SSA_FIXED_INNER(21)
    SSA_FIXED_INNER(22)
    SSA_FIXED_INNER(25)
    SSA_FIXED_INNER(26)
    SSA_FIXED_INNER(34)
    SSA_FIXED_INNER(42)
#undef SSA_FIXED_INNER
    default:
      break;
  }
  GeneralSteps steps{innerModDW, innerScratch};
  Negacyclic(e, outerScratch, outerModDW, inner, innerArea, steps);
}
