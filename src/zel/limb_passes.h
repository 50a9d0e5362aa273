// Linear passes over bare limb blocks for the Zel library and the SSA element arithmetic: add,
// subtract, carry and borrow runs, shifts and comparison. Counts are in 32-bit limbs; the passes walk
// limb pairs as 64-bit words (LoadLimbPair / StoreLimbPair, so any 4-byte alignment is fine) and
// finish an odd count with one 32-bit limb. Destinations may coincide with a source at the same
// position, never overlap it shifted. Carry and borrow runs stop at the first word that produces none.
//
// The add and subtract walks are kernels (zel/kernels/carry_chain.h, zel/kernels/dual_pass.h):
// small assembly loops on x86-64 (the paired ones on the two carry flags of adcx and adox), plain C++
// loops with the same results on the portable path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zel/carry_steps64.h"
#include "zel/kernels/carry_chain.h"
#include "zel/kernels/dual_pass.h"
#include "zel/limb_pairs.h"

namespace limbs {

// d <- x ± y over `words` 64-bit words (two limbs each); returns the carry or borrow out.
using kernels::AddWords;
using kernels::SubWords;

// Two additions or subtractions in one walk, on even limb counts: d ± x ± y (words >= 1); return the
// carries out of the top (0, 1 or 2), the borrows (0, 1 or 2), or the net carry (-1, 0 or 1).
using kernels::AddAddWords;
using kernels::AddSubWords;
using kernels::SubSubWords;

// The same on limb counts n (even, n >= 2).
inline uint32_t AddAdd(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) {
  return AddAddWords(d, x, y, n / 2);
}
inline uint32_t SubSub(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) {
  return SubSubWords(d, x, y, n / 2);
}
inline int32_t AddSub(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) {
  return AddSubWords(d, x, y, n / 2);
}

// d <- x + y over n limbs; returns the carry out.
inline uint32_t Add(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) {
  uint32_t c = AddWords(d, x, y, n / 2);
  if (n % 2) {
    const uint64_t s = uint64_t{x[n - 1]} + y[n - 1] + c;
    d[n - 1] = static_cast<uint32_t>(s);
    c = static_cast<uint32_t>(s >> 32);
  }
  return c;
}

// d <- x - y over n limbs; returns the borrow out.
inline uint32_t Sub(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) {
  uint32_t c = SubWords(d, x, y, n / 2);
  if (n % 2) {
    const uint64_t s = uint64_t{x[n - 1]} - y[n - 1] - c;
    d[n - 1] = static_cast<uint32_t>(s);
    c = static_cast<uint32_t>((s >> 32) & 1);
  }
  return c;
}

// d[0 .. n) += v (v < 2^32); returns the carry out of the top. Stops at the first limb without carry.
inline uint32_t AddSmall(uint32_t* d, size_t n, uint32_t v) {
  size_t i = 0;
  uint64_t c = v;
  while (c != 0 && i < n) {
    uint64_t s = uint64_t{d[i]} + c;
    d[i] = static_cast<uint32_t>(s);
    c = s >> 32;
    ++i;
  }
  return static_cast<uint32_t>(c);
}

// d[0 .. n) -= v (v < 2^32); returns the borrow out of the top. Stops at the first limb without borrow.
inline uint32_t SubSmall(uint32_t* d, size_t n, uint32_t v) {
  size_t i = 0;
  uint32_t b = v;
  while (b != 0 && i < n) {
    uint32_t old = d[i];
    d[i] = old - b;
    b = old < b ? 1 : 0;
    ++i;
  }
  return b;
}

// d[0 .. n) <- x[0 .. n) shifted left by k bits (1 <= k <= 31); returns the bits shifted out.
// d may be x: the walk goes top down, each limb pair taking the bits of the limb below it before that
// limb is rewritten.
inline uint32_t ShiftLeft(uint32_t* d, const uint32_t* x, size_t n, unsigned k) {
  const uint32_t out = x[n - 1] >> (32 - k);
  size_t j = n - 1;  // top limb of the next pair
  for (; j >= 2; j -= 2) StoreLimbPair(d + j - 1, (LoadLimbPair(x + j - 1) << k) | (x[j - 2] >> (32 - k)));
  if (j == 1)
    StoreLimbPair(d, LoadLimbPair(x) << k);
  else
    d[0] = x[0] << k;
  return out;
}

// d[0 .. n) <- x[0 .. n) shifted right by one bit, the top limb taking `topIn` (0 or 1) as its high
// bit. d may be x: the walk goes bottom up.
inline void ShiftRight1(uint32_t* d, const uint32_t* x, size_t n, uint32_t topIn) {
  size_t i = 0;
  for (; i + 2 < n; i += 2) StoreLimbPair(d + i, (LoadLimbPair(x + i) >> 1) | (uint64_t{x[i + 2]} << 63));
  if (i + 2 == n)
    StoreLimbPair(d + i, (LoadLimbPair(x + i) >> 1) | (uint64_t{topIn} << 63));
  else
    d[i] = (x[i] >> 1) | (topIn << 31);
}

// Compares x and y over n limbs from the top: -1, 0 or 1.
inline int Compare(const uint32_t* x, const uint32_t* y, size_t n) {
  for (size_t i = n; i-- > 0;)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

inline void Copy(uint32_t* d, const uint32_t* x, size_t n) {
  std::memcpy(d, x, n * sizeof(uint32_t));
}

inline void Zero(uint32_t* d, size_t n) {
  std::memset(d, 0, n * sizeof(uint32_t));
}

// Fixed-size passes for the small recursion levels: N limbs (even), unrolled into one carry chain.
template <size_t N>
inline uint32_t AddFixed(uint32_t* d, const uint32_t* x, const uint32_t* y) {
  static_assert(N % 2 == 0);
  uint8_t c = 0;
#pragma GCC unroll 64
  for (size_t i = 0; i < N; i += 2) {
    uint64_t s;
    c = AddCarry64(c, LoadLimbPair(x + i), LoadLimbPair(y + i), &s);
    StoreLimbPair(d + i, s);
  }
  return c;
}

template <size_t N>
inline uint32_t SubFixed(uint32_t* d, const uint32_t* x, const uint32_t* y) {
  static_assert(N % 2 == 0);
  uint8_t c = 0;
#pragma GCC unroll 64
  for (size_t i = 0; i < N; i += 2) {
    uint64_t s;
    c = SubBorrow64(c, LoadLimbPair(x + i), LoadLimbPair(y + i), &s);
    StoreLimbPair(d + i, s);
  }
  return c;
}

}  // namespace limbs
