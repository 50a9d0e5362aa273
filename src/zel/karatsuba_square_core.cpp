// Karatsuba squaring of a bare block of n limbs (n a power of two, at least 4) into 2n limbs.
//
// Split a = a0 + a1·B^h (h = n/2, B = 2^32): a² = a0² + 2·a0·a1·B^h + a1²·B^n, with
// 2·a0·a1 = (a0 + a1)² − a0² − a1². The half sum x = a0 + a1 has h limbs and a carry c; it is never
// widened: (x + B^h)² = x² + 2x·B^h + B^(2h), so for c = 1 the square of the h limbs gets x added twice
// at offset h and an excess digit e of weight B^(2h) (e ≤ 3, and e ≤ 1 once a0² and a1² are taken off).
// The recursion stops at 4 limbs, squared as two 64-bit words in straight-line code.
//
// Work area of one level, from W: W[0, h) the half sum, W[h, 3h) its square, W + 3h the work of the
// halves and of the sum square when c = 0, W + 4h the work of the sum square when c = 1. That gives
// 4n − 20 limbs for n ≥ 8 and none at n = 4.
//
// Blocks whose first limb lies strictly beyond the top marker are zero: at 4 limbs their 8 product
// limbs are written as 0, above that nothing is written (the caller's product block is zero then).
// Blocks of 8192 limbs poll for cancellation; larger ones read RunStatus; a stop leaves the product
// incomplete.
// The limb-pair stores of the carry chains stay scalar: merged into vector stores they cost more in
// inserts than they save, and the next level reads them back as pairs.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif
#include "base/process_words.h"
#include "zel/karatsuba_toom3_passes.h"
#include "zel/zel.h"

namespace {

// r[0 .. 8) <- a[0 .. 4)²: A0 = a0 + a1·B, A1 = a2 + a3·B as 64-bit words;
// a² = A0² + 2·A0·A1·B² + A1²·B⁴.
[[gnu::always_inline]] inline void SquareBase4(const uint32_t* a, uint32_t* r) {
  uint64_t a0 = LoadLimbPair(a), a1 = LoadLimbPair(a + 2);
  unsigned __int128 lo = static_cast<unsigned __int128>(a0) * a0;
  unsigned __int128 hi = static_cast<unsigned __int128>(a1) * a1;
  unsigned __int128 p = static_cast<unsigned __int128>(a0) * a1;
  uint64_t plo = static_cast<uint64_t>(p), phi = static_cast<uint64_t>(p >> 64);
  // 2P in 129 bits
  uint64_t d0 = plo << 1, d1 = (phi << 1) | (plo >> 63), d2 = phi >> 63;
  uint64_t w1, w2, w3;
  uint8_t c = AddCarry64(0, static_cast<uint64_t>(lo >> 64), d0, &w1);
  c = AddCarry64(c, static_cast<uint64_t>(hi), d1, &w2);
  AddCarry64(c, static_cast<uint64_t>(hi >> 64), d2, &w3);
  StoreLimbPair(r, static_cast<uint64_t>(lo));
  StoreLimbPair(r + 2, w1);
  StoreLimbPair(r + 4, w2);
  StoreLimbPair(r + 6, w3);
}

// Stops a large block when the shell asks for it: a poll at half-size 4096, a read above.
inline bool Cancelled(uint32_t h) {
  if (h < 4096) return false;
  if (h == 4096) CancellationPoll();
  return RunStatus != 0;
}

// Levels up to this size run as fixed-size code: loops unrolled, calls inlined.
constexpr uint32_t kFixedLevels = 32;

// pos is the position of a[0] in the operand array that the marker refers to.
template <uint32_t N>
[[gnu::always_inline]] inline void SquareFixed(const uint32_t* a, uint32_t* r, uint32_t* w, uint32_t pos,
                                               uint32_t marker) {
  if constexpr (N == 4) {
    if (pos > marker) {
      StoreLimbPair(r, 0), StoreLimbPair(r + 2, 0), StoreLimbPair(r + 4, 0), StoreLimbPair(r + 6, 0);
      return;
    }
    SquareBase4(a, r);
  } else {
    if (pos > marker) return;
    constexpr uint32_t h = N / 2;
    SquareFixed<h>(a, r, w + 3 * h, pos, marker);
    SquareFixed<h>(a + h, r + N, w + 3 * h, pos + h, marker);
    uint32_t* x = w;
    uint32_t* x2 = w + h;
    const uint32_t c = kt::AddFixed<h>(x, a, a + h);
    SquareFixed<h>(x, x2, w + (c ? 4 : 3) * h, 0, TopMarkerNone);
    // (x + c·B^h)² = x² + 2c·x·B^h + c·B^(2h), without a branch on c
    const uint64_t mask = 0 - uint64_t{c};
    uint32_t e = c + kt::AddMaskedFixed<h>(x2 + h, x, mask);
    e += kt::AddMaskedFixed<h>(x2 + h, x, mask);
    e -= kt::SubFixed<N>(x2, x2, r);
    e -= kt::SubFixed<N>(x2, x2, r + N);
    const uint32_t carry = kt::AddFixed<N>(r + h, r + h, x2);
    kt::AddSmall(r + 3 * h, h, e + carry);
  }
}

[[gnu::noinline]] void SquareSmall(const uint32_t* a, uint32_t* r, uint32_t* w, uint32_t n, uint32_t pos,
                                   uint32_t marker) {
  switch (n) {
    case 4:
      SquareFixed<4>(a, r, w, pos, marker);
      break;
    case 8:
      SquareFixed<8>(a, r, w, pos, marker);
      break;
    case 16:
      SquareFixed<16>(a, r, w, pos, marker);
      break;
    default:
      SquareFixed<32>(a, r, w, pos, marker);
      break;
  }
}

void SquareRec(const uint32_t* a, uint32_t* r, uint32_t* w, uint32_t n, uint32_t pos, uint32_t marker) {
  if (n <= kFixedLevels) {
    SquareSmall(a, r, w, n, pos, marker);
    return;
  }
  if (pos > marker) return;
  const uint32_t h = n / 2;
  if (Cancelled(h)) return;
  SquareRec(a, r, w + 3 * h, h, pos, marker);              // r[0, n) = a0²
  SquareRec(a + h, r + n, w + 3 * h, h, pos + h, marker);  // r[n, 2n) = a1²
  uint32_t* x = w;                                         // h limbs: a0 + a1 (mod B^h)
  uint32_t* x2 = w + h;  // 2h limbs: x², then (a0 + a1)² − a0² − a1²
  const uint32_t c = kt::Add(x, a, a + h, h);
  // the sum square works above x2, one half further up when c = 1
  SquareRec(x, x2, w + (c ? 4 : 3) * h, h, 0, TopMarkerNone);
  uint32_t e = 0;  // digit of weight B^(2h) above x2
  if (c) {
    // (x + B^h)² = x² + 2x·B^h + B^(2h)
    e = 1 + kt::Add(x2 + h, x2 + h, x, h);
    e += kt::Add(x2 + h, x2 + h, x, h);
  }
  e -= kt::Sub(x2, x2, r, n);
  e -= kt::Sub(x2, x2, r + n, n);
  // r += 2·a0·a1·B^h
  const uint32_t carry = kt::Add(r + h, r + h, x2, n);
  kt::AddSmall(r + 3 * h, h, e + carry);
}

}  // namespace

void KaratsubaSquareCore(uint32_t* a, uint32_t* r, uint32_t* work, uint32_t n, uint32_t topMarker) {
  SquareRec(a, r, work, n, 0, topMarker);
}

uint64_t KaratsubaSquareWorkLimbs(uint64_t n) {
  return n >= 8 ? 4 * n - 20 : 0;
}
