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

#include "base/fatal.h"
#include "log/log.h"
#include "ssa/carry64.h"
#include "ssa/ssa_internal.h"

namespace {

constexpr uint8_t kMessageShiftOutOfRange = 53;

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
  if (IncrementLimbs(e + 1, modDW)) e[0] = modDW | SsaMaxFlag;
}

// The value 2^n (= -1) times 2^c for 0 < c < n: 2^n + 1 - 2^c.
void MaxTimesPow2(uint32_t* e, uint32_t c, uint32_t modDW) {
  uint32_t* x = e + 1;
  const uint32_t q = c / 32, r = c % 32;
  e[0] = modDW;
  // limbs 0 .. q-1 are 0 already (MaxFlag keeps its limbs 0)
  x[q] = static_cast<uint32_t>(0 - (uint64_t{1} << r));
  for (uint32_t i = q + 1; i < modDW; ++i) x[i] = 0xFFFF'FFFFu;
  IncrementLimbs(x, modDW);  // limb 0 is 0 or has bit 0 clear: no carry
}

// e <- 2^n + 1 - x for a plain x (x = 1 gives 2^n).
void Negate(uint32_t* e, uint32_t modDW) {
  e[0] = modDW;
  if (NegateInPlace(e + 1, modDW)) FinishNegative(e, modDW);
}

// Even ModDW: the same on W = ModDW / 2 words of 64 bits. x 2^c is the 2W-word number Y with
// Y[w] = x[w - q] << r | x[w - q - 1] >> (64 - r) (q = c / 64, r = c mod 64); lo is Y[0 .. W), hi is
// Y[W .. 2W), and one pass over w forms lo - hi (or hi - lo) along one borrow chain. hi ends in word
// q, lo starts there. The scratch holds a copy of x.
template <bool kHiMinusLo>
void ShiftSubtractWords(uint32_t* e, uint32_t c, uint32_t* scratch, uint32_t modDW) {
  uint32_t* x = e + 1;
  const uint32_t W = modDW / 2, q = c / 64, r = c % 64;
  uint32_t* S = scratch + 1;
  for (uint32_t i = 0; i < W; ++i) StoreLimbPair(S + 2 * i, LoadLimbPair(x + 2 * i));
  auto word = [S](uint32_t i) { return LoadLimbPair(S + 2 * i); };
  auto funnel = [&](uint32_t i) {  // Y word from source word i, 1 <= i < W
    return r == 0 ? word(i) : (word(i) << r) | (word(i - 1) >> (64 - r));
  };
  uint8_t borrow = 0;
  uint64_t d;
  // words 0 .. q-1: lo is 0, hi is Y[W + w] from source index W - q + w
  for (uint32_t w = 0; w < q; ++w) {
    const uint64_t hi = funnel(W - q + w);
    borrow = kHiMinusLo ? SubBorrow64(borrow, hi, 0, &d) : SubBorrow64(borrow, 0, hi, &d);
    StoreLimbPair(x + 2 * w, d);
  }
  // word q: lo = x[0] << r, hi = x[W-1] >> (64 - r)
  {
    const uint64_t lo = word(0) << r;
    const uint64_t hi = r == 0 ? 0 : word(W - 1) >> (64 - r);
    borrow = kHiMinusLo ? SubBorrow64(borrow, hi, lo, &d) : SubBorrow64(borrow, lo, hi, &d);
    StoreLimbPair(x + 2 * q, d);
  }
  // words q+1 .. W-1: hi is 0
  for (uint32_t w = q + 1; w < W; ++w) {
    const uint64_t lo = funnel(w - q);
    borrow = kHiMinusLo ? SubBorrow64(borrow, 0, lo, &d) : SubBorrow64(borrow, lo, 0, &d);
    StoreLimbPair(x + 2 * w, d);
  }
  e[0] = modDW;
  if (borrow) FinishNegative(e, modDW);
}

}  // namespace

void MulPow2(uint32_t* e, uint32_t c, uint32_t* scratch, uint32_t modDW) {
  const uint32_t n = 32 * modDW;
  if (c > n) {
    LogWriter(kMessageShiftOutOfRange, c);
    LogWriter(kMessageShiftOutOfRange, n);
    FatalStop("MulPow2 shift beyond the element size");
  }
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
  if (borrow) borrow = DecrementLimbs(x + q + 1, modDW - q - 1);
  if (borrow) FinishNegative(e, modDW);
}

void MulPow2Wide(uint32_t* e, uint32_t c, uint32_t* scratch, uint32_t modDW) {
  const uint32_t n = 32 * modDW;
  if (c < n || c > 2 * n) FatalStop("MulPow2Wide shift outside n .. 2n");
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
