// Multiplication of a residue modulo 2^n + 1 by 2^c, by shifting and one subtraction.
//
// With x below 2^n and 0 < c < n: x * 2^c = lo + hi * 2^n with lo = (x << c) mod 2^n and
// hi = x >> (n - c), so x * 2^c = lo - hi and x * 2^(n + c) = hi - lo (2^n = -1). With q = c / 32
// and r = c mod 32, T = x << r is an (N + 1)-limb number (N = ModDW); lo is T[0 .. N-q) placed at limb
// q, hi is T[N-q .. N] placed at limb 0. The two overlap only in limb q, where lo holds bits >= r and
// hi bits < r. A difference that borrows out of the top is negative by less than 2^n + 1, so adding
// 2^n + 1 (that is, 1 at limb 0 after the wrap) gives the residue; a carry out of that addition
// means 2^n, which is stored as MaxFlag.
//
// The scratch element holds a copy of x at limb 1 with a zero limb on either side, so that every
// limb of T comes from one funnel shift of neighbouring limbs.
#include <cstring>

#include "ssa/carry_steps32.h"
#include "ssa/ssa_internal.h"
#include "ssa/ssa_threads.h"
#include "zel/carry_steps64.h"
#include "zel/limb_pairs.h"
#include "zel/limb_passes.h"

namespace {

// Limbs i and i+1 of T = x << r, from the copy S (S[-1] = S[N] = 0), 0 <= i <= N - 1.
inline uint64_t ShiftedPair(const uint32_t* S, uint32_t i, uint32_t r) {
  return (LoadLimbPair(S + i - 1) >> (32 - r)) | (uint64_t{S[i + 1]} << (32 + r));
}
inline uint32_t ShiftedLimb(const uint32_t* S, uint32_t i, uint32_t r) {
  return static_cast<uint32_t>(LoadLimbPair(S + i - 1) >> (32 - r));
}

// Copies x into the scratch with its zero guard limbs; returns S, where S[0] is x[0].
inline uint32_t* GuardedCopy(const uint32_t* x, uint32_t* scratch, uint32_t modDW) {
  uint32_t* S = scratch + 2;
  S[-1] = 0;
  std::memcpy(S, x, size_t{modDW} * 4);
  S[modDW] = 0;
  return S;
}

// Limbs dst[0 .. count) <- T[from .. from + count).
inline void CopyShifted(uint32_t* dst, const uint32_t* S, uint32_t from, uint32_t count, uint32_t r) {
  if (r == 0) {
    std::memcpy(dst, S + from, size_t{count} * 4);
    return;
  }
  uint32_t i = 0;
  for (; i + 2 <= count; i += 2) StoreLimbPair(dst + i, ShiftedPair(S, from + i, r));
  if (i < count) dst[i] = ShiftedLimb(S, from + i, r);
}

// Limbs dst[0 .. count) <- 0 - T[from .. from + count) - borrow; returns the borrow out.
inline uint8_t NegateShifted(uint32_t* dst, const uint32_t* S, uint32_t from, uint32_t count, uint32_t r,
                             uint8_t borrow) {
  uint32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    uint64_t d;
    borrow = SubBorrow64(borrow, 0, ShiftedPair(S, from + i, r), &d);
    StoreLimbPair(dst + i, d);
  }
  if (i < count) borrow = SubBorrow32(borrow, 0, ShiftedLimb(S, from + i, r), dst + i);
  return borrow;
}

// x <- 0 - x along one borrow chain; returns the borrow out.
inline uint8_t NegateInPlace(uint32_t* x, uint32_t count) {
  uint8_t borrow = 0;
  uint32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    uint64_t d;
    borrow = SubBorrow64(borrow, 0, LoadLimbPair(x + i), &d);
    StoreLimbPair(x + i, d);
  }
  if (i < count) borrow = SubBorrow32(borrow, 0, x[i], x + i);
  return borrow;
}

// After a borrow out of the top: add 2^n + 1, which is 1 at limb 0; a carry out means 2^n.
inline void FinishNegative(uint32_t* e, uint32_t modDW) {
  if (limbs::AddSmall(e + 1, modDW, 1)) e[0] = modDW | SsaMaxFlag;
}

// The value 2^n (= -1) times 2^c for 0 < c < n: 2^n + 1 - 2^c.
void MaxTimesPow2(uint32_t* e, uint32_t c, uint32_t modDW) {
  uint32_t* x = e + 1;
  const uint32_t q = c / 32, r = c % 32;
  e[0] = modDW;
  // limbs 0 .. q-1 are 0 already (MaxFlag keeps its limbs 0)
  x[q] = static_cast<uint32_t>(0 - (uint64_t{1} << r));
  for (uint32_t i = q + 1; i < modDW; ++i) x[i] = 0xFFFF'FFFFu;
  limbs::AddSmall(x, modDW, 1);  // limb 0 is 0 or has bit 0 clear: no carry
}

// e <- 2^n + 1 - x for a plain x (x = 1 gives 2^n).
void Negate(uint32_t* e, uint32_t modDW) {
  e[0] = modDW;
  if (NegateInPlace(e + 1, modDW)) FinishNegative(e, modDW);
}

// Even ModDW: the same on W = ModDW / 2 words of 64 bits, in place and without a carry chain. x 2^c
// is the 2W-word number Y with Y[w] = x[w - q] << r | x[w - q - 1] >> (64 - r) (q = c / 64,
// r = c mod 64); lo is Y[0 .. W), which is x shifted up by q words and r bits (zero below word q),
// hi is Y[W .. W + q], which comes from the top q + 1 words of x. hi goes to the scratch first; lo is
// then shifted in place from the top down (each word reads only words below it). Below word q the
// difference is 0 - hi = ~hi + 1, whose borrow is 1 unless hi is 0, and above word q a borrow only
// runs until the first non-zero word; so apart from word q every word takes one shift or one NOT.
// hi - lo mirrors it: hi is copied, lo is negated.
inline uint64_t Word(const uint32_t* limbs, uint32_t i) {
  return LoadLimbPair(limbs + 2 * i);
}
inline void SetWord(uint32_t* limbs, uint32_t i, uint64_t v) {
  StoreLimbPair(limbs + 2 * i, v);
}

// Adds 1 at word 0 of a words-long number, stopping at the first word that takes it; the carry out.
inline bool IncrementWords(uint32_t* limbs, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i) {
    const uint64_t v = Word(limbs, i) + 1;
    SetWord(limbs, i, v);
    if (v != 0) return false;
  }
  return true;
}

template <bool kHiMinusLo>
void ShiftSubtractWords(uint32_t* e, uint32_t c, uint32_t* scratch, uint32_t modDW) {
  uint32_t* x = e + 1;
  const uint32_t W = modDW / 2, q = c / 64, r = c % 64;
  uint32_t* H = scratch + 1;  // hi, q + 1 words

  // hi[w] = Y[W + w] from source words W - q + w and W - q + w - 1; hi[q] holds x's top r bits. Each
  // source word is loaded once and kept for the next output word.
  if (r == 0) {
    for (uint32_t w = 0; w < q; ++w) SetWord(H, w, Word(x, W - q + w));
    SetWord(H, q, 0);
  } else {
    uint64_t below = Word(x, W - q - 1);
    for (uint32_t w = 0; w < q; ++w) {
      const uint64_t above = Word(x, W - q + w);
      SetWord(H, w, (above << r) | (below >> (64 - r)));
      below = above;
    }
    SetWord(H, q, below >> (64 - r));
  }
  // lo in place, from the top down
  if (r == 0) {
    for (uint32_t w = W - 1; w > q; --w) SetWord(x, w, Word(x, w - q));
  } else if (q + 1 < W) {
    uint64_t above = Word(x, W - 1 - q);
    for (uint32_t w = W - 1; w > q; --w) {
      const uint64_t below = Word(x, w - q - 1);
      SetWord(x, w, (above << r) | (below >> (64 - r)));
      above = below;
    }
  }
  const uint64_t loLow = Word(x, 0) << r;

  e[0] = modDW;
  bool borrow;
  if (!kHiMinusLo) {
    // words below q: 0 - hi
    for (uint32_t w = 0; w < q; ++w) SetWord(x, w, ~Word(H, w));
    borrow = q != 0 && !IncrementWords(x, q);
    uint64_t d;
    borrow = SubBorrow64(borrow, loLow, Word(H, q), &d);
    SetWord(x, q, d);
    if (borrow) borrow = limbs::SubSmall(x + 2 * (q + 1), 2 * (W - q - 1), 1);
  } else {
    for (uint32_t w = 0; w < q; ++w) SetWord(x, w, Word(H, w));
    uint64_t d;
    const bool b = SubBorrow64(0, Word(H, q), loLow, &d);
    SetWord(x, q, d);
    // words above q: 0 - lo - b, that is ~lo + 1 - b
    for (uint32_t w = q + 1; w < W; ++w) SetWord(x, w, ~Word(x, w));
    // 0 - lo - 1 always borrows (with no words above q the borrow is b itself)
    borrow = b || (q + 1 < W && !IncrementWords(x + 2 * (q + 1), W - q - 1));
  }
  if (borrow) FinishNegative(e, modDW);
}

}  // namespace

void MulPow2(uint32_t* e, uint32_t c, uint32_t* scratch, uint32_t modDW) {
  const uint32_t n = 32 * modDW;
  if (c > n && SsaShiftOutOfRange(c, n, false)) return;
  const uint32_t header = e[0];
  if (c == 0 || (header & SsaMinFlag)) return;
  uint32_t* x = e + 1;
  if (header & SsaMaxFlag) {
    if (c == n) {
      e[0] = modDW;
      x[0] = 1;
    } else {
      MaxTimesPow2(e, c, modDW);
    }
    return;
  }
  if (c == n) {
    Negate(e, modDW);
    return;
  }
  if (modDW % 2 == 0) {
    ShiftSubtractWords<false>(e, c, scratch, modDW);
    return;
  }
  const uint32_t q = c / 32, r = c % 32;
  const uint32_t* S = GuardedCopy(x, scratch, modDW);
  e[0] = modDW;
  // lo above limb q: T[1 .. N-q) at limbs q+1 .. N-1
  CopyShifted(x + q + 1, S, 1, modDW - q - 1, r);
  // 0 - hi below limb q, then limb q: T[0] - T[N] - borrow
  uint8_t borrow = NegateShifted(x, S, modDW - q, q, r, 0);
  borrow = SubBorrow32(borrow, ShiftedLimb(S, 0, r), ShiftedLimb(S, modDW, r), x + q);
  if (borrow) borrow = limbs::SubSmall(x + q + 1, modDW - q - 1, 1);
  if (borrow) FinishNegative(e, modDW);
}

void MulPow2Wide(uint32_t* e, uint32_t c, uint32_t* scratch, uint32_t modDW) {
  const uint32_t n = 32 * modDW;
  if ((c < n || c > 2 * n) && SsaShiftOutOfRange(c, n, true)) return;
  const uint32_t header = e[0];
  if (header & SsaMinFlag) return;
  uint32_t* x = e + 1;
  const uint32_t cLow = c - n;  // 2^c = -2^(c - n)
  if (header & SsaMaxFlag) {
    if (cLow == n) return;  // (-1) * (-1) * (-1)
    e[0] = modDW;
    x[cLow / 32] = 1u << (cLow % 32);  // (-1) * (-2^cLow) = 2^cLow; cLow = 0 gives 1
    return;
  }
  if (cLow == 0) {
    Negate(e, modDW);
    return;
  }
  if (cLow == n) return;
  if (modDW % 2 == 0) {
    ShiftSubtractWords<true>(e, cLow, scratch, modDW);
    return;
  }
  const uint32_t q = cLow / 32, r = cLow % 32;
  const uint32_t* S = GuardedCopy(x, scratch, modDW);
  e[0] = modDW;
  // hi - lo: hi at limbs 0 .. q (its limb q holds bits below r), lo subtracted from limb q upwards
  CopyShifted(x, S, modDW - q, q, r);
  uint8_t borrow = SubBorrow32(0, ShiftedLimb(S, modDW, r), ShiftedLimb(S, 0, r), x + q);
  borrow = NegateShifted(x + q + 1, S, 1, modDW - q - 1, r, borrow);
  if (borrow) FinishNegative(e, modDW);
}
