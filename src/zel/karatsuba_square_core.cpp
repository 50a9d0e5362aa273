// Karatsuba squaring of a bare block of n limbs (n a power of two, at least 4) into 2n limbs.
//
// Split a = a0 + a1·B^h (h = n/2, B = 2^32): a² = a0² + 2·a0·a1·B^h + a1²·B^n, with
// 2·a0·a1 = (a0 + a1)² − a0² − a1². The half sum x = a0 + a1 has h limbs and a carry c; it is never
// widened: (x + B^h)² = x² + 2x·B^h + B^(2h), so for c = 1 the square of the h limbs gets x added twice
// at offset h and an excess digit e of weight B^(2h) (e ≤ 3, and e ≤ 1 once a0² and a1² are taken off).
// The recursion stops at 4 limbs, squared as two 64-bit words in straight-line code.
//
// Work area of one level, from W: W[0, h) the half sum, W[h, 3h) its square, W + 3h the work of the
// halves and of the sum square when c = 0, W + 4h the work of the sum square when c = 1. That bounds
// the work at 4n − 20 limbs for n ≥ 8 and none at n = 4; the levels of 32 limbs and below hold their
// sums and squares in registers (where the processor has mulx, adcx and adox: in those kernels' stack
// area of 42 words, karatsuba_levels_adx.h) and take no work area, so the real need is lower.
//
// Blocks whose first limb lies strictly beyond the top marker are zero: at 4 limbs their 8 product
// limbs are written as 0, above that nothing is written (the caller's product block is zero then;
// inside a register level such a block is a zero that gets stored with its neighbours).
// Blocks of 8192 limbs poll for cancellation; larger ones read RunStatus; a stop leaves the product
// incomplete.
// The limb-pair stores of the carry chains stay scalar: merged into vector stores they cost more in
// inserts than they save, and the next level reads them back as pairs.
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

// The levels of 8, 16 and 32 limbs, the same steps as every level, on words held in registers instead
// of the work area: r = a0² + ((x + c·B^h)² − a0² − a1²)·B^h + a1²·B^(2h), x = a0 + a1 mod B^h.
// A block beyond the marker comes out as zero, which is what its product block already holds.
template <int K>
[[gnu::always_inline]] inline Words<2 * K> SquareWords(const Words<K>& a, uint32_t pos, uint32_t marker) {
  Words<2 * K> r;
  if constexpr (K == 2) {
    const Words4 p = pos > marker ? Words4{0, 0, 0, 0} : SquareBase4(Words2{a.w[0], a.w[1]});
    r.w[0] = p.w0, r.w[1] = p.w1, r.w[2] = p.w2, r.w[3] = p.w3;
  } else {
    if (pos > marker) {
#pragma GCC unroll 32
      for (int i = 0; i < 2 * K; ++i) r.w[i] = 0;
      return r;
    }
    constexpr int H = K / 2;  // words in a half
    Words<H> lo, hi, x;
#pragma GCC unroll 16
    for (int i = 0; i < H; ++i) lo.w[i] = a.w[i], hi.w[i] = a.w[H + i];
    const Words<K> low = SquareWords<H>(lo, pos, marker);
    const Words<K> high = SquareWords<H>(hi, pos + 2 * H, marker);
    uint8_t c = 0;
#pragma GCC unroll 16
    for (int i = 0; i < H; ++i) c = AddCarry64(c, lo.w[i], hi.w[i], &x.w[i]);
    Words<K> sq = SquareWords<H>(x, 0, TopMarkerNone);
    // (x + c·B^h)² = x² + 2c·x·B^h + c·B^(2h), without a branch on c
    const uint64_t mask = 0 - uint64_t{c};
    uint64_t e = c;
    uint8_t k = 0;
#pragma GCC unroll 16
    for (int i = 0; i < H; ++i) k = AddCarry64(k, sq.w[H + i], x.w[i] & mask, &sq.w[H + i]);
    e += k;
    k = 0;
#pragma GCC unroll 16
    for (int i = 0; i < H; ++i) k = AddCarry64(k, sq.w[H + i], x.w[i] & mask, &sq.w[H + i]);
    e += k;
    r = Recompose<K>(low, high, sq, e);
  }
  return r;
}

template <int K>
[[gnu::always_inline]] inline void SquareLevelInRegisters(const uint32_t* a, uint32_t* r, uint32_t pos,
                                                          uint32_t marker) {
  if (pos > marker) return;
  Words<K> x;
#pragma GCC unroll 16
  for (int i = 0; i < K; ++i) x.w[i] = LoadLimbPair(a + 2 * i);
  const Words<2 * K> p = SquareWords<K>(x, pos, marker);
#pragma GCC unroll 32
  for (int i = 0; i < 2 * K; ++i) StoreLimbPair(r + 2 * i, p.w[i]);
}

#if defined(QUADREL_KARATSUBA_ADX)
// The block on mulx/adcx/adox, its stack area in place of the registers.
template <int K>
[[gnu::always_inline]] inline void SquareLevelAdx(const uint32_t* a, uint32_t* r) {
  alignas(64) kwadx::Bytes s[8 * kwadx::SquareStackWords(K) + 8];
  kwadx::SquareLevel<K>(reinterpret_cast<const kwadx::Bytes*>(a), reinterpret_cast<kwadx::Bytes*>(r), s);
}
#endif

// pos is the position of a[0] in the operand array that the marker refers to.
[[gnu::noinline]] void SquareSmall(const uint32_t* a, uint32_t* r, uint32_t n, uint32_t pos,
                                   uint32_t marker) {
#if defined(QUADREL_KARATSUBA_ADX)
  // a block in which no 4-limb part starts beyond the marker
  if (kwadx::g_levels && uint64_t{pos} + n - 4 <= marker) {
    switch (n) {
      case 4:
        return SquareLevelAdx<2>(a, r);
      case 8:
        return SquareLevelAdx<4>(a, r);
      case 16:
        return SquareLevelAdx<8>(a, r);
      default:
        return SquareLevelAdx<16>(a, r);
    }
  }
#endif
  switch (n) {
    case 4:
      if (pos > marker) {
        Store4(r, Words4{0, 0, 0, 0});
      } else {
        Store4(r, SquareBase4(Load2(a)));
      }
      break;
    case 8:
      SquareLevelInRegisters<4>(a, r, pos, marker);
      break;
    case 16:
      SquareLevelInRegisters<8>(a, r, pos, marker);
      break;
    default:
      SquareLevelInRegisters<16>(a, r, pos, marker);
      break;
  }
}

void SquareRec(const uint32_t* a, uint32_t* r, uint32_t* w, uint32_t n, uint32_t pos, uint32_t marker) {
  if (n <= kRegisterLevels) {
    SquareSmall(a, r, n, pos, marker);
    return;
  }
  if (pos > marker) return;
  const uint32_t h = n / 2;
  if (Cancelled(h)) return;
  SquareRec(a, r, w + 3 * h, h, pos, marker);              // r[0, n) = a0²
  SquareRec(a + h, r + n, w + 3 * h, h, pos + h, marker);  // r[n, 2n) = a1²
  uint32_t* x = w;                                         // h limbs: a0 + a1 (mod B^h)
  uint32_t* x2 = w + h;  // 2h limbs: x², then (a0 + a1)² − a0² − a1²
  const uint32_t c = limbs::Add(x, a, a + h, h);
  // the sum square works above x2, one half further up when c = 1
  SquareRec(x, x2, w + (c ? 4 : 3) * h, h, 0, TopMarkerNone);
  uint32_t e = 0;                                 // digit of weight B^(2h) above x2
  if (c) e = 1 + limbs::AddAdd(x2 + h, x, x, h);  // (x + B^h)² = x² + 2x·B^h + B^(2h)
  e -= limbs::SubSub(x2, r, r + n, n);            // take off a0² and a1²
  // r += 2·a0·a1·B^h
  const uint32_t carry = limbs::Add(r + h, r + h, x2, n);
  limbs::AddSmall(r + 3 * h, h, e + carry);
}

}  // namespace

void KaratsubaSquareCore(uint32_t* a, uint32_t* r, uint32_t* work, uint32_t n, uint32_t topMarker) {
  SquareRec(a, r, work, n, 0, topMarker);
}

#if defined(QUADREL_KARATSUBA_ADX)
bool kwadx::g_levels = kBuildHasAdxAndBmi2 || HostHasAdxAndBmi2();
#endif

void KaratsubaSetAdxLevels(bool use) {
#if defined(QUADREL_KARATSUBA_ADX)
  kwadx::g_levels = use && (kBuildHasAdxAndBmi2 || HostHasAdxAndBmi2());
#else
  (void)use;
#endif
}

uint64_t KaratsubaSquareWorkLimbs(uint64_t n) {
  return n >= 8 ? 4 * n - 20 : 0;
}
