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
// W + 4h the work of all three recursive products. That bounds the work at 4n − 16 limbs for n ≥ 8
// and none at n = 4; the levels of 32 limbs and below hold their sums and products in registers (where
// the processor has mulx, adcx and adox: in those kernels' stack area of 56 words,
// karatsuba_levels_adx.h) and take no work area, so the real need is lower.
//
// At n > 4 a block pair in which a starts strictly beyond its marker, or b beyond its own, is a zero
// product and writes nothing (the caller's product block is zero then; inside a register level such a
// block is a zero that gets stored with its neighbours); the 4-limb base ignores the markers. Cancellation as
// in the square core: a poll at 8192 limbs, a read of RunStatus above. The limb-pair stores of the carry
// chains stay scalar: merged into vector stores they cost more in inserts than they save, and the next level
// reads them back as pairs.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif
#include "zel/karatsuba_levels_adx.h"
#include "zel/karatsuba_words.h"
#include "zel/limb_passes.h"
#include "zel/zel_cores.h"

namespace {

using kw::Cancelled;
using kw::kRegisterLevels;
using kw::Recompose;
using kw::Words;
using kw::Words2;
using kw::Words4;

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

// The levels of 8, 16 and 32 limbs, the same steps as every level, on words held in registers instead
// of the work area. A block pair beyond a marker comes out as zero, which is what its product block
// already holds; the 4-limb base ignores the markers.
template <int K>
[[gnu::always_inline]] inline Words<2 * K> MulWords(const Words<K>& a, const Words<K>& b, uint32_t pos,
                                                    uint32_t markerA, uint32_t markerB) {
  Words<2 * K> r;
  if constexpr (K == 2) {
    const Words4 p = MulBase4(Words2{a.w[0], a.w[1]}, Words2{b.w[0], b.w[1]});
    r.w[0] = p.w0, r.w[1] = p.w1, r.w[2] = p.w2, r.w[3] = p.w3;
  } else {
    if (pos > markerA || pos > markerB) {
#pragma GCC unroll 32
      for (int i = 0; i < 2 * K; ++i) r.w[i] = 0;
      return r;
    }
    constexpr int H = K / 2;  // words in a half
    Words<H> alo, ahi, blo, bhi, x, y;
#pragma GCC unroll 16
    for (int i = 0; i < H; ++i)
      alo.w[i] = a.w[i], ahi.w[i] = a.w[H + i], blo.w[i] = b.w[i], bhi.w[i] = b.w[H + i];
    const Words<K> low = MulWords<H>(alo, blo, pos, markerA, markerB);
    const Words<K> high = MulWords<H>(ahi, bhi, pos + 2 * H, markerA, markerB);
    uint8_t ca = 0, cb = 0;
#pragma GCC unroll 16
    for (int i = 0; i < H; ++i) ca = AddCarry64(ca, alo.w[i], ahi.w[i], &x.w[i]);
#pragma GCC unroll 16
    for (int i = 0; i < H; ++i) cb = AddCarry64(cb, blo.w[i], bhi.w[i], &y.w[i]);
    Words<K> xy = MulWords<H>(x, y, 0, TopMarkerNone, TopMarkerNone);
    // (x + ca·B^h)(y + cb·B^h) = x·y + (cb·x + ca·y)·B^h + ca·cb·B^(2h), without branches
    const uint64_t maskA = 0 - uint64_t{ca}, maskB = 0 - uint64_t{cb};
    uint64_t e = ca & cb;
    uint8_t k = 0;
#pragma GCC unroll 16
    for (int i = 0; i < H; ++i) k = AddCarry64(k, xy.w[H + i], x.w[i] & maskB, &xy.w[H + i]);
    e += k;
    k = 0;
#pragma GCC unroll 16
    for (int i = 0; i < H; ++i) k = AddCarry64(k, xy.w[H + i], y.w[i] & maskA, &xy.w[H + i]);
    e += k;
    r = Recompose<K>(low, high, xy, e);
  }
  return r;
}

template <int K>
[[gnu::always_inline]] inline void MulLevelInRegisters(const uint32_t* a, const uint32_t* b, uint32_t* r,
                                                       uint32_t pos, uint32_t markerA, uint32_t markerB) {
  if (K > 2 && (pos > markerA || pos > markerB)) return;
  Words<K> x, y;
#pragma GCC unroll 16
  for (int i = 0; i < K; ++i) x.w[i] = LoadLimbPair(a + 2 * i), y.w[i] = LoadLimbPair(b + 2 * i);
  const Words<2 * K> p = MulWords<K>(x, y, pos, markerA, markerB);
#pragma GCC unroll 32
  for (int i = 0; i < 2 * K; ++i) StoreLimbPair(r + 2 * i, p.w[i]);
}

#if defined(QUADREL_KARATSUBA_ADX)
// The block pair on mulx/adcx/adox, its stack area in place of the registers.
template <int K>
[[gnu::always_inline]] inline void MulLevelAdx(const uint32_t* a, const uint32_t* b, uint32_t* r) {
  alignas(64) kwadx::Bytes s[8 * kwadx::MulStackWords(K) + 8];
  kwadx::MulLevel<K>(reinterpret_cast<const kwadx::Bytes*>(a), reinterpret_cast<const kwadx::Bytes*>(b),
                     reinterpret_cast<kwadx::Bytes*>(r), s);
}
#endif

// pos is the position of a[0] and b[0] in the operand arrays that the markers refer to.
[[gnu::noinline]] void MulSmall(const uint32_t* a, const uint32_t* b, uint32_t* r, uint32_t n, uint32_t pos,
                                uint32_t markerA, uint32_t markerB) {
#if defined(QUADREL_KARATSUBA_ADX)
  // a pair of blocks in which no 4-limb part starts beyond its marker
  if (kwadx::g_levels && uint64_t{pos} + n - 4 <= (markerA < markerB ? markerA : markerB)) {
    switch (n) {
      case 4:
        return MulLevelAdx<2>(a, b, r);
      case 8:
        return MulLevelAdx<4>(a, b, r);
      case 16:
        return MulLevelAdx<8>(a, b, r);
      default:
        return MulLevelAdx<16>(a, b, r);
    }
  }
#endif
  switch (n) {
    case 4:
      MulLevelInRegisters<2>(a, b, r, pos, markerA, markerB);
      break;
    case 8:
      MulLevelInRegisters<4>(a, b, r, pos, markerA, markerB);
      break;
    case 16:
      MulLevelInRegisters<8>(a, b, r, pos, markerA, markerB);
      break;
    default:
      MulLevelInRegisters<16>(a, b, r, pos, markerA, markerB);
      break;
  }
}

void MulRec(const uint32_t* a, const uint32_t* b, uint32_t* r, uint32_t* w, uint32_t n, uint32_t pos,
            uint32_t markerA, uint32_t markerB) {
  if (n <= kRegisterLevels) {
    MulSmall(a, b, r, n, pos, markerA, markerB);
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
  const uint32_t ca = limbs::Add(x, a, a + h, h);
  const uint32_t cb = limbs::Add(y, b, b + h, h);
  MulRec(x, y, xy, sub, h, 0, TopMarkerNone, TopMarkerNone);
  // (x + ca·B^h)(y + cb·B^h) = x·y + (cb·x + ca·y)·B^h + ca·cb·B^(2h)
  uint32_t e = ca & cb;  // digit of weight B^(2h) above xy
  if (ca && cb) {
    e += limbs::AddAdd(xy + h, x, y, h);
  } else if (cb) {
    e += limbs::Add(xy + h, xy + h, x, h);
  } else if (ca) {
    e += limbs::Add(xy + h, xy + h, y, h);
  }
  e -= limbs::SubSub(xy, r, r + n, n);  // take off a0·b0 and a1·b1
  const uint32_t carry = limbs::Add(r + h, r + h, xy, n);
  limbs::AddSmall(r + 3 * h, h, e + carry);
}

}  // namespace

void KaratsubaMulCore(uint32_t* a, uint32_t* b, uint32_t* r, uint32_t* work, uint32_t n, uint32_t topMarkerA,
                      uint32_t topMarkerB) {
  MulRec(a, b, r, work, n, 0, topMarkerA, topMarkerB);
}

uint64_t KaratsubaMulWorkLimbs(uint64_t n) {
  return n >= 8 ? 4 * n - 16 : 0;
}
