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

// Four limbs as two 64-bit words, and a square of them in four words.
struct Words2 {
  uint64_t w0, w1;
};
struct Words4 {
  uint64_t w0, w1, w2, w3;
};

// (A0 + A1·B²)² = A0² + 2·A0·A1·B² + A1²·B⁴ for the 64-bit words A0 = a0 + a1·B, A1 = a2 + a3·B.
[[gnu::always_inline]] inline Words4 SquareBase4(Words2 a) {
  unsigned __int128 lo = static_cast<unsigned __int128>(a.w0) * a.w0;
  unsigned __int128 hi = static_cast<unsigned __int128>(a.w1) * a.w1;
  unsigned __int128 p = static_cast<unsigned __int128>(a.w0) * a.w1;
  uint64_t plo = static_cast<uint64_t>(p), phi = static_cast<uint64_t>(p >> 64);
  // 2P in 129 bits
  uint64_t d0 = plo << 1, d1 = (phi << 1) | (plo >> 63), d2 = phi >> 63;
  Words4 r;
  r.w0 = static_cast<uint64_t>(lo);
  uint8_t c = AddCarry64(0, static_cast<uint64_t>(lo >> 64), d0, &r.w1);
  c = AddCarry64(c, static_cast<uint64_t>(hi), d1, &r.w2);
  AddCarry64(c, static_cast<uint64_t>(hi >> 64), d2, &r.w3);
  return r;
}

[[gnu::always_inline]] inline Words2 Load2(const uint32_t* a) {
  return {LoadLimbPair(a), LoadLimbPair(a + 2)};
}

[[gnu::always_inline]] inline void Store4(uint32_t* r, Words4 v) {
  StoreLimbPair(r, v.w0), StoreLimbPair(r + 2, v.w1), StoreLimbPair(r + 4, v.w2), StoreLimbPair(r + 6, v.w3);
}

// The 8-limb level, the same steps as every level, with the half sum x and its square held in
// registers instead of the work area: r = a0² + ((x + c·B^4)² − a0² − a1²)·B^4 + a1²·B^8.
[[gnu::always_inline]] inline void SquareLevel8(const uint32_t* a, uint32_t* r, uint32_t pos,
                                                uint32_t marker) {
  if (pos > marker) return;
  const Words2 lowIn = Load2(a), highIn = Load2(a + 4);
  const Words4 low = SquareBase4(lowIn);
  const Words4 high = pos + 4 > marker ? Words4{0, 0, 0, 0} : SquareBase4(highIn);
  Words2 x;
  uint8_t c = AddCarry64(0, lowIn.w0, highIn.w0, &x.w0);
  c = AddCarry64(c, lowIn.w1, highIn.w1, &x.w1);
  Words4 sq = SquareBase4(x);
  // (x + c·B^4)² = x² + 2c·x·B^4 + c·B^8, without a branch on c
  const uint64_t mask = 0 - uint64_t{c};
  uint64_t e = c;
  uint8_t k = AddCarry64(0, sq.w2, x.w0 & mask, &sq.w2);
  e += AddCarry64(k, sq.w3, x.w1 & mask, &sq.w3);
  k = AddCarry64(0, sq.w2, x.w0 & mask, &sq.w2);
  e += AddCarry64(k, sq.w3, x.w1 & mask, &sq.w3);
  // sq + e·B^8 − a0² − a1² = 2·a0·a1
  k = SubBorrow64(0, sq.w0, low.w0, &sq.w0);
  k = SubBorrow64(k, sq.w1, low.w1, &sq.w1);
  k = SubBorrow64(k, sq.w2, low.w2, &sq.w2);
  k = SubBorrow64(k, sq.w3, low.w3, &sq.w3);
  e -= k;
  k = SubBorrow64(0, sq.w0, high.w0, &sq.w0);
  k = SubBorrow64(k, sq.w1, high.w1, &sq.w1);
  k = SubBorrow64(k, sq.w2, high.w2, &sq.w2);
  k = SubBorrow64(k, sq.w3, high.w3, &sq.w3);
  e -= k;
  // r = low + (sq + e·B^8)·B^4 + high·B^8
  uint64_t r1, r2, r3, r4, r5, r6;
  k = AddCarry64(0, low.w2, sq.w0, &r1);
  k = AddCarry64(k, low.w3, sq.w1, &r2);
  k = AddCarry64(k, high.w0, sq.w2, &r3);
  k = AddCarry64(k, high.w1, sq.w3, &r4);
  k = AddCarry64(k, high.w2, e, &r5);
  AddCarry64(k, high.w3, 0, &r6);
  StoreLimbPair(r, low.w0), StoreLimbPair(r + 2, low.w1), StoreLimbPair(r + 4, r1), StoreLimbPair(r + 6, r2);
  StoreLimbPair(r + 8, r3), StoreLimbPair(r + 10, r4), StoreLimbPair(r + 12, r5), StoreLimbPair(r + 14, r6);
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
    Store4(r, pos > marker ? Words4{0, 0, 0, 0} : SquareBase4(Load2(a)));
  } else if constexpr (N == 8) {
    SquareLevel8(a, r, pos, marker);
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
  uint32_t e = 0;                              // digit of weight B^(2h) above x2
  if (c) e = 1 + kt::AddAdd(x2 + h, x, x, h);  // (x + B^h)² = x² + 2x·B^h + B^(2h)
  e -= kt::SubSub(x2, r, r + n, n);            // take off a0² and a1²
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
