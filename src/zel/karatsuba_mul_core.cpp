// Karatsuba multiplication of two bare blocks of n limbs (n a power of two, at least 4) into 2n limbs.
//
// Split a = a0 + a1·B^h, b = b0 + b1·B^h (h = n/2, B = 2^32):
// a·b = a0·b0 + ((a0 + a1)(b0 + b1) − a0·b0 − a1·b1)·B^h + a1·b1·B^n. The half sums x, y have h limbs
// and carries ca, cb; they are never widened:
// (x + ca·B^h)(y + cb·B^h) = x·y + (cb·x + ca·y)·B^h + ca·cb·B^(2h), so the carries become one or two
// additions at offset h and an excess digit e of weight B^(2h) (e ≤ 3, and e ≤ 1 once a0·b0 and
// a1·b1 are taken off). The recursion stops at 4 limbs: four 64 x 64-bit products, straight-line.
//
// Work area of one level, from W: W[0, h) the a-sum, W[h, 2h) the b-sum, W[2h, 4h) their product,
// W + 4h the work of all three recursive products. That gives 4n − 16 limbs for n ≥ 8, none at n = 4.
//
// At n > 4 a block pair in which a starts strictly beyond its marker, or b beyond its own, is a zero
// product and writes nothing (the caller's product block is zero then); the 4-limb base ignores the
// markers. Cancellation as in the square core: a poll at 8192 limbs, a read of RunStatus above.
// The limb-pair stores of the carry chains stay scalar: merged into vector stores they cost more in
// inserts than they save, and the next level reads them back as pairs.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif
#include "base/process_words.h"
#include "zel/karatsuba_toom3_passes.h"
#include "zel/zel.h"

namespace {

// r[0 .. 8) <- a[0 .. 4)·b[0 .. 4) from the 64-bit words A0, A1, B0, B1:
// A0·B0 + (A0·B1 + A1·B0)·B² + A1·B1·B⁴.
[[gnu::always_inline]] inline void MulBase4(const uint32_t* a, const uint32_t* b, uint32_t* r) {
  uint64_t a0 = LoadLimbPair(a), a1 = LoadLimbPair(a + 2);
  uint64_t b0 = LoadLimbPair(b), b1 = LoadLimbPair(b + 2);
  unsigned __int128 lo = static_cast<unsigned __int128>(a0) * b0;
  unsigned __int128 hi = static_cast<unsigned __int128>(a1) * b1;
  unsigned __int128 p = static_cast<unsigned __int128>(a0) * b1;
  unsigned __int128 q = static_cast<unsigned __int128>(a1) * b0;
  uint64_t w0 = static_cast<uint64_t>(lo), w1 = static_cast<uint64_t>(lo >> 64);
  uint64_t w2 = static_cast<uint64_t>(hi), w3 = static_cast<uint64_t>(hi >> 64);
  uint8_t c = AddCarry64(0, w1, static_cast<uint64_t>(p), &w1);
  c = AddCarry64(c, w2, static_cast<uint64_t>(p >> 64), &w2);
  AddCarry64(c, w3, 0, &w3);
  c = AddCarry64(0, w1, static_cast<uint64_t>(q), &w1);
  c = AddCarry64(c, w2, static_cast<uint64_t>(q >> 64), &w2);
  AddCarry64(c, w3, 0, &w3);
  StoreLimbPair(r, w0);
  StoreLimbPair(r + 2, w1);
  StoreLimbPair(r + 4, w2);
  StoreLimbPair(r + 6, w3);
}

inline bool Cancelled(uint32_t h) {
  if (h < 4096) return false;
  if (h == 4096) CancellationPoll();
  return RunStatus != 0;
}

// Levels up to this size run as fixed-size code: loops unrolled, calls inlined.
constexpr uint32_t kFixedLevels = 32;

// pos is the position of a[0] and b[0] in the operand arrays that the markers refer to.
template <uint32_t N>
[[gnu::always_inline]] inline void MulFixed(const uint32_t* a, const uint32_t* b, uint32_t* r, uint32_t* w,
                                            uint32_t pos, uint32_t markerA, uint32_t markerB) {
  if constexpr (N == 4) {
    MulBase4(a, b, r);
  } else {
    if (pos > markerA || pos > markerB) return;
    constexpr uint32_t h = N / 2;
    uint32_t* x = w;
    uint32_t* y = w + h;
    uint32_t* xy = w + 2 * h;
    uint32_t* sub = w + 4 * h;
    MulFixed<h>(a, b, r, sub, pos, markerA, markerB);
    MulFixed<h>(a + h, b + h, r + N, sub, pos + h, markerA, markerB);
    const uint32_t ca = kt::AddFixed<h>(x, a, a + h);
    const uint32_t cb = kt::AddFixed<h>(y, b, b + h);
    MulFixed<h>(x, y, xy, sub, 0, TopMarkerNone, TopMarkerNone);
    // (x + ca·B^h)(y + cb·B^h) = x·y + (cb·x + ca·y)·B^h + ca·cb·B^(2h), without branches
    uint32_t e = ca & cb;
    e += kt::AddMaskedFixed<h>(xy + h, x, 0 - uint64_t{cb});
    e += kt::AddMaskedFixed<h>(xy + h, y, 0 - uint64_t{ca});
    e -= kt::SubFixed<N>(xy, xy, r);
    e -= kt::SubFixed<N>(xy, xy, r + N);
    const uint32_t carry = kt::AddFixed<N>(r + h, r + h, xy);
    kt::AddSmall(r + 3 * h, h, e + carry);
  }
}

[[gnu::noinline]] void MulSmall(const uint32_t* a, const uint32_t* b, uint32_t* r, uint32_t* w, uint32_t n,
                                uint32_t pos, uint32_t markerA, uint32_t markerB) {
  switch (n) {
    case 4:
      MulFixed<4>(a, b, r, w, pos, markerA, markerB);
      break;
    case 8:
      MulFixed<8>(a, b, r, w, pos, markerA, markerB);
      break;
    case 16:
      MulFixed<16>(a, b, r, w, pos, markerA, markerB);
      break;
    default:
      MulFixed<32>(a, b, r, w, pos, markerA, markerB);
      break;
  }
}

void MulRec(const uint32_t* a, const uint32_t* b, uint32_t* r, uint32_t* w, uint32_t n, uint32_t pos,
            uint32_t markerA, uint32_t markerB) {
  if (n <= kFixedLevels) {
    MulSmall(a, b, r, w, n, pos, markerA, markerB);
    return;
  }
  if (pos > markerA || pos > markerB) return;
  const uint32_t h = n / 2;
  if (Cancelled(h)) return;
  uint32_t* x = w;           // h limbs: a0 + a1 (mod B^h)
  uint32_t* y = w + h;       // h limbs: b0 + b1 (mod B^h)
  uint32_t* xy = w + 2 * h;  // 2h limbs: x·y, then the middle coefficient
  uint32_t* sub = w + 4 * h;
  MulRec(a, b, r, sub, h, pos, markerA, markerB);                  // r[0, n) = a0·b0
  MulRec(a + h, b + h, r + n, sub, h, pos + h, markerA, markerB);  // r[n, 2n) = a1·b1
  const uint32_t ca = kt::Add(x, a, a + h, h);
  const uint32_t cb = kt::Add(y, b, b + h, h);
  MulRec(x, y, xy, sub, h, 0, TopMarkerNone, TopMarkerNone);
  // (x + ca·B^h)(y + cb·B^h) = x·y + (cb·x + ca·y)·B^h + ca·cb·B^(2h)
  uint32_t e = ca & cb;  // digit of weight B^(2h) above xy
  if (cb) e += kt::Add(xy + h, xy + h, x, h);
  if (ca) e += kt::Add(xy + h, xy + h, y, h);
  e -= kt::Sub(xy, xy, r, n);
  e -= kt::Sub(xy, xy, r + n, n);
  const uint32_t carry = kt::Add(r + h, r + h, xy, n);
  kt::AddSmall(r + 3 * h, h, e + carry);
}

}  // namespace

void KaratsubaMulCore(uint32_t* a, uint32_t* b, uint32_t* r, uint32_t* work, uint32_t n, uint32_t topMarkerA,
                      uint32_t topMarkerB) {
  MulRec(a, b, r, work, n, 0, topMarkerA, topMarkerB);
}

uint64_t KaratsubaMulWorkLimbs(uint64_t n) {
  return n >= 8 ? 4 * n - 16 : 0;
}
