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

struct Words2 {
  uint64_t w0, w1;
};
struct Words4 {
  uint64_t w0, w1, w2, w3;
};

// (A0 + A1·B²)(B0 + B1·B²) = A0·B0 + (A0·B1 + A1·B0)·B² + A1·B1·B⁴ for the 64-bit words
// A0 = a0 + a1·B, A1 = a2 + a3·B, B0 = b0 + b1·B, B1 = b2 + b3·B.
[[gnu::always_inline]] inline Words4 MulBase4(Words2 a, Words2 b) {
  unsigned __int128 lo = static_cast<unsigned __int128>(a.w0) * b.w0;
  unsigned __int128 hi = static_cast<unsigned __int128>(a.w1) * b.w1;
  unsigned __int128 p = static_cast<unsigned __int128>(a.w0) * b.w1;
  unsigned __int128 q = static_cast<unsigned __int128>(a.w1) * b.w0;
  Words4 r{static_cast<uint64_t>(lo), static_cast<uint64_t>(lo >> 64), static_cast<uint64_t>(hi),
           static_cast<uint64_t>(hi >> 64)};
  uint8_t c = AddCarry64(0, r.w1, static_cast<uint64_t>(p), &r.w1);
  c = AddCarry64(c, r.w2, static_cast<uint64_t>(p >> 64), &r.w2);
  AddCarry64(c, r.w3, 0, &r.w3);
  c = AddCarry64(0, r.w1, static_cast<uint64_t>(q), &r.w1);
  c = AddCarry64(c, r.w2, static_cast<uint64_t>(q >> 64), &r.w2);
  AddCarry64(c, r.w3, 0, &r.w3);
  return r;
}

[[gnu::always_inline]] inline Words2 Load2(const uint32_t* a) {
  return {LoadLimbPair(a), LoadLimbPair(a + 2)};
}

// The 8-limb level, the same steps as every level, with the half sums and their product held in
// registers instead of the work area.
[[gnu::always_inline]] inline void MulLevel8(const uint32_t* a, const uint32_t* b, uint32_t* r, uint32_t pos,
                                             uint32_t markerA, uint32_t markerB) {
  if (pos > markerA || pos > markerB) return;
  const Words2 a0 = Load2(a), a1 = Load2(a + 4), b0 = Load2(b), b1 = Load2(b + 4);
  const Words4 low = MulBase4(a0, b0);
  const Words4 high = MulBase4(a1, b1);
  Words2 x, y;
  uint8_t ca = AddCarry64(0, a0.w0, a1.w0, &x.w0);
  ca = AddCarry64(ca, a0.w1, a1.w1, &x.w1);
  uint8_t cb = AddCarry64(0, b0.w0, b1.w0, &y.w0);
  cb = AddCarry64(cb, b0.w1, b1.w1, &y.w1);
  Words4 xy = MulBase4(x, y);
  // (x + ca·B^4)(y + cb·B^4) = x·y + (cb·x + ca·y)·B^4 + ca·cb·B^8, without branches
  const uint64_t maskA = 0 - uint64_t{ca}, maskB = 0 - uint64_t{cb};
  uint64_t e = ca & cb;
  uint8_t k = AddCarry64(0, xy.w2, x.w0 & maskB, &xy.w2);
  e += AddCarry64(k, xy.w3, x.w1 & maskB, &xy.w3);
  k = AddCarry64(0, xy.w2, y.w0 & maskA, &xy.w2);
  e += AddCarry64(k, xy.w3, y.w1 & maskA, &xy.w3);
  // xy + e·B^8 − a0·b0 − a1·b1 = a0·b1 + a1·b0
  k = SubBorrow64(0, xy.w0, low.w0, &xy.w0);
  k = SubBorrow64(k, xy.w1, low.w1, &xy.w1);
  k = SubBorrow64(k, xy.w2, low.w2, &xy.w2);
  k = SubBorrow64(k, xy.w3, low.w3, &xy.w3);
  e -= k;
  k = SubBorrow64(0, xy.w0, high.w0, &xy.w0);
  k = SubBorrow64(k, xy.w1, high.w1, &xy.w1);
  k = SubBorrow64(k, xy.w2, high.w2, &xy.w2);
  k = SubBorrow64(k, xy.w3, high.w3, &xy.w3);
  e -= k;
  // r = low + (xy + e·B^8)·B^4 + high·B^8
  uint64_t r2, r3, r4, r5, r6, r7;
  k = AddCarry64(0, low.w2, xy.w0, &r2);
  k = AddCarry64(k, low.w3, xy.w1, &r3);
  k = AddCarry64(k, high.w0, xy.w2, &r4);
  k = AddCarry64(k, high.w1, xy.w3, &r5);
  k = AddCarry64(k, high.w2, e, &r6);
  AddCarry64(k, high.w3, 0, &r7);
  StoreLimbPair(r, low.w0), StoreLimbPair(r + 2, low.w1), StoreLimbPair(r + 4, r2), StoreLimbPair(r + 6, r3);
  StoreLimbPair(r + 8, r4), StoreLimbPair(r + 10, r5), StoreLimbPair(r + 12, r6), StoreLimbPair(r + 14, r7);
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
    const Words4 p = MulBase4(Load2(a), Load2(b));
    StoreLimbPair(r, p.w0), StoreLimbPair(r + 2, p.w1), StoreLimbPair(r + 4, p.w2),
        StoreLimbPair(r + 6, p.w3);
  } else if constexpr (N == 8) {
    MulLevel8(a, b, r, pos, markerA, markerB);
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
  if (ca && cb) {
    e += kt::AddAdd(xy + h, x, y, h);
  } else if (cb) {
    e += kt::Add(xy + h, xy + h, x, h);
  } else if (ca) {
    e += kt::Add(xy + h, xy + h, y, h);
  }
  e -= kt::SubSub(xy, r, r + n, n);  // take off a0·b0 and a1·b1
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
