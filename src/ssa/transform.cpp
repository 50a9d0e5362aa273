// The length-D number-theoretic transform over residues modulo 2^n + 1 with the root w = 2^g,
// g = 2n / D (w^(D/2) = 2^n = -1). The forward pass is decimation in frequency (Gentleman-Sande),
// which leaves X[t] = sum x_i w^(i t) at the bit-reversed position of t; the inverse pass is
// decimation in time (Cooley-Tukey) with the same root, which takes that order and returns D x at
// reversed indices (position m holds D x_((D - m) mod D)). So no reordering pass is needed, and every
// twiddle is a shift: stage span s, offset j uses 2^(j * (D / 2s) * g), an exponent below n.
#include "base/process_words.h"
#include "ssa/ssa_internal.h"

uint32_t TwiddleExponent(uint32_t span, uint32_t offset, uint32_t D, uint32_t g) {
  return offset * (D / (2 * span)) * g;
}

uint32_t ForwardTransform(uint32_t* area, const uint32_t* table, const TransformSizes& sizes,
                          bool skipFirstStage, bool poll) {
  const uint32_t D = sizes.D, modDW = sizes.modDW;
  uint32_t* scratch = area + table[D];
  for (uint32_t s = D / 2; s >= 1; s /= 2) {
    const bool butterflies = !(skipFirstStage && s == D / 2);
    for (uint32_t j = 0; j < s; ++j) {
      const uint32_t e = TwiddleExponent(s, j, D, sizes.g);
      for (uint32_t b = j; b < D; b += 2 * s) {
        if (poll) {
          CancellationPoll();
          if (RunStatus != RunGoOn) return RunStatus;
        }
        uint32_t* lower = area + table[b];
        uint32_t* upper = area + table[b + s];
        if (butterflies) Butterfly(lower, upper, modDW);
        MulPow2(upper, e, scratch, modDW);
      }
    }
  }
  return 0;
}

uint32_t InverseTransform(uint32_t* area, const uint32_t* table, const TransformSizes& sizes, bool poll) {
  const uint32_t D = sizes.D, modDW = sizes.modDW;
  uint32_t* scratch = area + table[D];
  for (uint32_t s = 1; s <= D / 2; s *= 2) {
    for (uint32_t j = 0; j < s; ++j) {
      const uint32_t e = TwiddleExponent(s, j, D, sizes.g);
      for (uint32_t b = j; b < D; b += 2 * s) {
        if (poll) {
          CancellationPoll();
          if (RunStatus != RunGoOn) return RunStatus;
        }
        uint32_t* lower = area + table[b];
        uint32_t* upper = area + table[b + s];
        MulPow2(upper, e, scratch, modDW);
        Butterfly(lower, upper, modDW);
      }
    }
  }
  return 0;
}
