// The register levels of the Karatsuba cores (blocks of 4, 8, 16 and 32 limbs), square and product,
// internal to zel/karatsuba_square_core.cpp and zel/karatsuba_mul_core.cpp. Each level takes the same
// steps as every larger level: the low and the high half recursively, the half sums with their
// carries, the recursion on the sums, the carry terms, then mid − low − high added at offset h.
//
// The portable twin holds operands, sums and products as 64-bit words in values (Words<K>), never in
// the core's work area, the 4-limb bases as 128-bit products; it skips the parts beyond a marker.
//
// The mulx/adcx/adox levels store differently: the sums and their product sit in a small stack area
// (never in the core's work area), the halves' products go straight to their place in the product
// block, and each step is a fixed-size carry chain in assembly. The 8-limb levels run with their
// operands and sums in registers, the 4-limb bases at 3 (square) or 4 (product) mulx; the levels of
// 16 and 32 limbs end with their sum product in eight registers at a time, so that its carry terms and
// both subtractions cost one instruction a word each, and every carry chain into the product block
// runs through registers (a read-modify-write chain on memory costs several times as much). The sums
// are the adc chain of kernels/carry_chain.h; a square of two words is written once
// (KARATSUBA_SQUARE_TWO_WORDS) for the 4-limb base and the three squares of the 8-limb level.
//
// Sizes there are in 64-bit words: a level of K words (2K limbs) has halves of H = K/2 words.
// Pointers are byte addresses; limb blocks are only 4-byte aligned, which the unaligned word moves
// accept. Stack area of one level, from S: the half sum x at S[0, H) (the product's second sum y at
// S[H, K)), then the square or product of the sums (K words), then the area of the recursion on the
// sums. The recursions on the halves run before the sums are formed and reuse S from its start. That
// is 42 words for the 16-word square level and 56 for the 16-word product level. These levels run
// only on blocks in which no part starts beyond a marker: such a block computes every part in both
// paths, so the results and the skipped work are the same.
//
// Dispatch: a flag, read once per block. The levels are inlined whole into the cores' block
// functions (SquareSmall, MulSmall), which test the marker first: through the table each block would
// take a second call, through a pointer (1 to 2 ns beside 83 to 133 ns a block of 32 limbs, and more
// beside the blocks of 4 to 16 limbs), and the portable level would need the ADX entry's marker test.
//
// Cost per 64-bit word, in time-stamp cycles (AMD EPYC under KVM, counter at 2.70 GHz; bench_zel_kernels,
// best of batches, in a -march=native build and in the portable one):
//   a block of 32 limbs (16 words): square, adx 12.7 to 14.9 (83 to 95 ns a block), the portable
//   level 15.3 to 18.8 (110 to 124 ns); product, adx 15.7 to 17.7 (100 to 115 ns), portable 17 to 20.7
//   (117 to 133 ns).
#pragma once

#include <cstdint>

#include "zel/carry_steps64.h"
#include "zel/kernels/carry_chain.h"
#include "zel/kernels/kernel_path.h"
#include "zel/limb_pairs.h"
#include "zel/zel_cores.h"

namespace kernels {

namespace karatsuba_levels {

// The portable twin -----------------------------------------------------------------------------

struct Words2 {
  uint64_t w0, w1;
};
struct Words4 {
  uint64_t w0, w1, w2, w3;
};

// K 64-bit words held as values.
template <int K>
struct Words {
  uint64_t w[K];
};

// The end of a level of K words (halves of H = K/2): mid + e·B^(2h) holds the product of the half
// sums with its carry terms folded in; r = low + (mid + e·B^(2h) − low − high)·B^h + high·B^(2h).
template <int K>
[[gnu::always_inline]] inline Words<2 * K> Recompose(const Words<K>& low, const Words<K>& high, Words<K> mid,
                                                     uint64_t e) {
  constexpr int H = K / 2;
  // mid + e·B^(2h) − low − high = the cross term (2·a0·a1, or a0·b1 + a1·b0)
  uint8_t k = 0;
#pragma GCC unroll 16
  for (int i = 0; i < K; ++i) k = SubBorrow64(k, mid.w[i], low.w[i], &mid.w[i]);
  e -= k;
  k = 0;
#pragma GCC unroll 16
  for (int i = 0; i < K; ++i) k = SubBorrow64(k, mid.w[i], high.w[i], &mid.w[i]);
  e -= k;
  Words<2 * K> r;
#pragma GCC unroll 16
  for (int i = 0; i < K; ++i) r.w[i] = low.w[i], r.w[K + i] = high.w[i];
  k = 0;
#pragma GCC unroll 16
  for (int i = 0; i < K; ++i) k = AddCarry64(k, r.w[H + i], mid.w[i], &r.w[H + i]);
  k = AddCarry64(k, r.w[H + K], e, &r.w[H + K]);
#pragma GCC unroll 16
  for (int i = H + K + 1; i < 2 * K; ++i) k = AddCarry64(k, r.w[i], 0, &r.w[i]);
  return r;
}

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

#if defined(QUADREL_KERNEL_ASM)
// The mulx/adcx/adox levels ---------------------------------------------------------------------

using Bytes = unsigned char;

// Stack words of a square and a product level of K words.
constexpr int SquareStackWords(int k) {
  return k <= 2 ? 0 : k / 2 + k + SquareStackWords(k / 2);
}
constexpr int MulStackWords(int k) {
  return k <= 2 ? 0 : 2 * k + MulStackWords(k / 2);
}
static_assert(SquareStackWords(16) == 42 && MulStackWords(16) == 56);

// d <- x + y over N words; returns the carry out (the adc chain of kernels/carry_chain.h).
template <int N>
[[gnu::always_inline]] inline uint64_t AddN(Bytes* d, const Bytes* x, const Bytes* y) {
  uint64_t c, t;
  // clang-format off
  asm volatile(
      "xorl %k[c], %k[c]\n\t"
      KERNEL_CHAIN_REPT("adcq", "%c[N]", "x", "y", "d")
      "setc %b[c]"
      : [c] "=&r"(c), [t] "=&r"(t)
      : [d] "r"(d), [x] "r"(x), [y] "r"(y), [N] "i"(N)
      : "cc", "memory");
  // clang-format on
  return c;
}

// clang-format off
// The square of the two words A0, A1 (W = 2^64): (A0 + A1·W)² = A0² + 2·A0·A1·W + A1²·W² into the
// registers r0 .. r3, with p0, p1 scratch: A0·A1 once, doubled, added to the two word squares. a1 is
// A1 as mulx's operand, a1again as the load into rdx (a register and its parked copy, or one memory
// word twice). The bit doubled out of A0·A1 goes into r3 at once: a high word of a square stays below
// 2^64 − 1.
#define KARATSUBA_SQUARE_TWO_WORDS(a0, a1, a1again, r0, r1, r2, r3) \
  "movq " a0 ", %%rdx\n\t"                                           \
  "mulxq " a1 ", %[p0], %[p1]\n\t"                                   \
  "mulxq %%rdx, " r0 ", " r1 "\n\t"                                   \
  "movq " a1again ", %%rdx\n\t"                                      \
  "mulxq %%rdx, " r2 ", " r3 "\n\t"                                   \
  "addq %[p0], %[p0]\n\t"                                            \
  "adcq %[p1], %[p1]\n\t"                                            \
  "adcq $0, " r3 "\n\t"                                              \
  "addq %[p0], " r1 "\n\t"                                           \
  "adcq %[p1], " r2 "\n\t"                                           \
  "adcq $0, " r3 "\n\t"
// clang-format on

// The 4-limb square: (A0 + A1·W)² = A0² + 2·A0·A1·W + A1²·W² for the words A0, A1 (W = 2^64).
[[gnu::always_inline]] inline void SquareBase(const Bytes* a, Bytes* r) {
  uint64_t l0, h0, l1, h1, p0, p1;
  // clang-format off
  asm volatile(
      KARATSUBA_SQUARE_TWO_WORDS("(%[a])", "8(%[a])", "8(%[a])", "%[l0]", "%[h0]", "%[l1]", "%[h1]")
      "movq %[l0], (%[r])\n\t"
      "movq %[h0], 8(%[r])\n\t"
      "movq %[l1], 16(%[r])\n\t"
      "movq %[h1], 24(%[r])"
      : [l0] "=&r"(l0), [h0] "=&r"(h0), [l1] "=&r"(l1), [h1] "=&r"(h1), [p0] "=&r"(p0), [p1] "=&r"(p1)
      : [a] "r"(a), [r] "r"(r)
      : "rdx", "cc", "memory");
  // clang-format on
}

// The 4-limb product: A0·B0 + (A0·B1 + A1·B0)·W + A1·B1·W², the two cross products on the carry and
// the overflow flag.
[[gnu::always_inline]] inline void MulBase(const Bytes* a, const Bytes* b, Bytes* r) {
  uint64_t r0, r1, r2, r3, p0, p1, q0, q1;
  // clang-format off
  asm volatile(
      "movq (%[a]), %%rdx\n\t"
      "mulxq (%[b]), %[r0], %[r1]\n\t"
      "mulxq 8(%[b]), %[p0], %[p1]\n\t"
      "movq 8(%[a]), %%rdx\n\t"
      "mulxq (%[b]), %[q0], %[q1]\n\t"
      "mulxq 8(%[b]), %[r2], %[r3]\n\t"
      "movq %[r0], (%[r])\n\t"
      "xorl %k[r0], %k[r0]\n\t"  // a zero, and CF = OF = 0
      "adcxq %[p0], %[r1]\n\t"
      "adoxq %[q0], %[r1]\n\t"
      "adcxq %[p1], %[r2]\n\t"
      "adoxq %[q1], %[r2]\n\t"
      "adcxq %[r0], %[r3]\n\t"
      "adoxq %[r0], %[r3]\n\t"
      "movq %[r1], 8(%[r])\n\t"
      "movq %[r2], 16(%[r])\n\t"
      "movq %[r3], 24(%[r])"
      : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), [p0] "=&r"(p0), [p1] "=&r"(p1),
        [q0] "=&r"(q0), [q1] "=&r"(q1)
      : [a] "r"(a), [b] "r"(b), [r] "r"(r)
      : "rdx", "cc", "memory");
  // clang-format on
}

// The 8-limb square level whole in registers, the same steps as SquareLevel<4>: a0² and a1² (their
// words 0, 1 and 6, 7 go to r at once), x = a0 + a1 with its carry c, x², then 2c·x added at offset 2
// with the excess digit e, a0² and a1² taken off, and the rest added at offset 2.
[[gnu::always_inline]] inline void SquareLevel4(const Bytes* a, Bytes* r) {
  uint64_t l2, l3, h0, h1, x0, m0, m1, m2, m3, p0, p1;
  const Bytes* e = a;  // the pointer register becomes the carry mask, then the digit e
  // clang-format off
  asm volatile(
      // a0² -> r0, r1, l2, l3
      KARATSUBA_SQUARE_TWO_WORDS("(%[e])", "8(%[e])", "8(%[e])", "%[m0]", "%[m1]", "%[l2]", "%[l3]")
      "movq %[m0], (%[r])\n\t"
      "movq %[m1], 8(%[r])\n\t"
      // a1² -> h0, h1, r6, r7
      KARATSUBA_SQUARE_TWO_WORDS("16(%[e])", "24(%[e])", "24(%[e])", "%[h0]", "%[h1]", "%[m2]", "%[m3]")
      "movq %[m2], 48(%[r])\n\t"
      "movq %[m3], 56(%[r])\n\t"
      // x = a0 + a1 (x1 parked in r's word 2 and in rdx), mask = −c
      "movq (%[e]), %[x0]\n\t"
      "movq 8(%[e]), %[p1]\n\t"
      "addq 16(%[e]), %[x0]\n\t"
      "adcq 24(%[e]), %[p1]\n\t"
      "sbbq %[e], %[e]\n\t"
      "movq %[p1], 16(%[r])\n\t"
      // x² -> m0 .. m3
      KARATSUBA_SQUARE_TWO_WORDS("%[x0]", "%[p1]", "16(%[r])", "%[m0]", "%[m1]", "%[m2]", "%[m3]")
      // + 2c·x at offset 2, e = c + carries
      "andq %[e], %[x0]\n\t"
      "andq %[e], %%rdx\n\t"
      "negq %[e]\n\t"
      "addq %[x0], %[m2]\n\t"
      "adcq %%rdx, %[m3]\n\t"
      "adcq $0, %[e]\n\t"
      "addq %[x0], %[m2]\n\t"
      "adcq %%rdx, %[m3]\n\t"
      "adcq $0, %[e]\n\t"
      // − a0² − a1²
      "subq (%[r]), %[m0]\n\t"
      "sbbq 8(%[r]), %[m1]\n\t"
      "sbbq %[l2], %[m2]\n\t"
      "sbbq %[l3], %[m3]\n\t"
      "sbbq $0, %[e]\n\t"
      "subq %[h0], %[m0]\n\t"
      "sbbq %[h1], %[m1]\n\t"
      "sbbq 48(%[r]), %[m2]\n\t"
      "sbbq 56(%[r]), %[m3]\n\t"
      "sbbq $0, %[e]\n\t"
      // added at offset 2
      "movq 48(%[r]), %[p0]\n\t"
      "addq %[m0], %[l2]\n\t"
      "adcq %[m1], %[l3]\n\t"
      "adcq %[m2], %[h0]\n\t"
      "adcq %[m3], %[h1]\n\t"
      "adcq %[e], %[p0]\n\t"
      "movq %[p0], 48(%[r])\n\t"
      "jnc 9f\n\t"
      "addq $1, 56(%[r])\n"
      "9:\n\t"
      "movq %[l2], 16(%[r])\n\t"
      "movq %[l3], 24(%[r])\n\t"
      "movq %[h0], 32(%[r])\n\t"
      "movq %[h1], 40(%[r])"
      : [l2] "=&r"(l2), [l3] "=&r"(l3), [h0] "=&r"(h0), [h1] "=&r"(h1), [x0] "=&r"(x0), [m0] "=&r"(m0),
        [m1] "=&r"(m1), [m2] "=&r"(m2), [m3] "=&r"(m3), [p0] "=&r"(p0), [p1] "=&r"(p1), [e] "+r"(e)
      : [r] "r"(r)
      : "rdx", "cc", "memory");
  // clang-format on
}

// The 4-limb product of the word pairs at a and b into the four registers w0 .. w3 (p0, p1 scratch),
// each high half added in as soon as it comes: mulx leaves the carry flag alone.
// clang-format off
#define KARATSUBA_MUL_PAIR(a0, a1, b0, b1) \
  "movq " a0 ", %%rdx\n\t"                  \
  "mulxq " b0 ", %[w0], %[w1]\n\t"          \
  "mulxq " b1 ", %[p0], %[w2]\n\t"          \
  "addq %[p0], %[w1]\n\t"                   \
  "adcq $0, %[w2]\n\t"                      \
  "movq " a1 ", %%rdx\n\t"                  \
  "mulxq " b0 ", %[p0], %[p1]\n\t"          \
  "addq %[p0], %[w1]\n\t"                   \
  "adcq %[p1], %[w2]\n\t"                   \
  "mulxq " b1 ", %[p0], %[w3]\n\t"          \
  "adcq $0, %[w3]\n\t"                      \
  "addq %[p0], %[w2]\n\t"                   \
  "adcq $0, %[w3]\n\t"
// clang-format on

// The 8-limb product level with its two operands' halves and their sums in registers and in s (6 words),
// the same steps as MulLevel<4>: a0·b0 and a1·b1 into r, the sums x, y with carries ca, cb, the
// correction cb·x + ca·y and the digit ca·cb, x·y, the two products taken off, the rest added at offset 2.
[[gnu::always_inline]] inline void MulLevel4(const Bytes* a, const Bytes* b, Bytes* r, Bytes* s) {
  uint64_t w0, w1, w2, w3, p0, p1, e;
  // clang-format off
  asm volatile(
      // a0·b0 -> r[0, 4), a1·b1 -> r[4, 8)
      KARATSUBA_MUL_PAIR("(%[a])", "8(%[a])", "(%[b])", "8(%[b])")
      "movq %[w0], (%[r])\n\t"
      "movq %[w1], 8(%[r])\n\t"
      "movq %[w2], 16(%[r])\n\t"
      "movq %[w3], 24(%[r])\n\t"
      KARATSUBA_MUL_PAIR("16(%[a])", "24(%[a])", "16(%[b])", "24(%[b])")
      "movq %[w0], 32(%[r])\n\t"
      "movq %[w1], 40(%[r])\n\t"
      "movq %[w2], 48(%[r])\n\t"
      "movq %[w3], 56(%[r])\n\t"
      // x = a0 + a1 and y = b0 + b1 to s[0, 4); p0 = −ca, p1 = −cb
      "movq (%[a]), %[w0]\n\t"
      "movq 8(%[a]), %[w1]\n\t"
      "addq 16(%[a]), %[w0]\n\t"
      "adcq 24(%[a]), %[w1]\n\t"
      "sbbq %[p0], %[p0]\n\t"
      "movq (%[b]), %[w2]\n\t"
      "movq 8(%[b]), %[w3]\n\t"
      "addq 16(%[b]), %[w2]\n\t"
      "adcq 24(%[b]), %[w3]\n\t"
      "sbbq %[p1], %[p1]\n\t"
      "movq %[w0], (%[s])\n\t"
      "movq %[w1], 8(%[s])\n\t"
      "movq %[w2], 16(%[s])\n\t"
      "movq %[w3], 24(%[s])\n\t"
      // cb·x + ca·y to s[4, 6), e = ca·cb + its carry
      "andq %[p1], %[w0]\n\t"
      "andq %[p1], %[w1]\n\t"
      "andq %[p0], %[w2]\n\t"
      "andq %[p0], %[w3]\n\t"
      "movq %[p0], %[e]\n\t"
      "andq %[p1], %[e]\n\t"
      "negq %[e]\n\t"
      "addq %[w2], %[w0]\n\t"
      "adcq %[w3], %[w1]\n\t"
      "adcq $0, %[e]\n\t"
      "movq %[w0], 32(%[s])\n\t"
      "movq %[w1], 40(%[s])\n\t"
      // x·y + the correction at offset 2
      KARATSUBA_MUL_PAIR("(%[s])", "8(%[s])", "16(%[s])", "24(%[s])")
      "addq 32(%[s]), %[w2]\n\t"
      "adcq 40(%[s]), %[w3]\n\t"
      "adcq $0, %[e]\n\t"
      // − a0·b0 − a1·b1
      "subq (%[r]), %[w0]\n\t"
      "sbbq 8(%[r]), %[w1]\n\t"
      "sbbq 16(%[r]), %[w2]\n\t"
      "sbbq 24(%[r]), %[w3]\n\t"
      "sbbq $0, %[e]\n\t"
      "subq 32(%[r]), %[w0]\n\t"
      "sbbq 40(%[r]), %[w1]\n\t"
      "sbbq 48(%[r]), %[w2]\n\t"
      "sbbq 56(%[r]), %[w3]\n\t"
      "sbbq $0, %[e]\n\t"
      // added at offset 2, through registers
      "movq 48(%[r]), %[p0]\n\t"
      "addq 16(%[r]), %[w0]\n\t"
      "adcq 24(%[r]), %[w1]\n\t"
      "adcq 32(%[r]), %[w2]\n\t"
      "adcq 40(%[r]), %[w3]\n\t"
      "adcq %[e], %[p0]\n\t"
      "movq %[w0], 16(%[r])\n\t"
      "movq %[w1], 24(%[r])\n\t"
      "movq %[w2], 32(%[r])\n\t"
      "movq %[w3], 40(%[r])\n\t"
      "movq %[p0], 48(%[r])\n\t"
      "jnc 9f\n\t"
      "addq $1, 56(%[r])\n"
      "9:"
      : [w0] "=&r"(w0), [w1] "=&r"(w1), [w2] "=&r"(w2), [w3] "=&r"(w3), [p0] "=&r"(p0), [p1] "=&r"(p1),
        [e] "=&r"(e)
      : [a] "r"(a), [b] "r"(b), [r] "r"(r), [s] "r"(s)
      : "rdx", "cc", "memory");
  // clang-format on
}
#undef KARATSUBA_MUL_PAIR

// The end of the levels of 8 and 16 words, with the sum square m held in eight registers a block at
// a time: m += 2c·x·W^H (mulx by the digit c keeps the flags; the two additions ride the carry and the
// overflow flag), m −= low, m −= high (borrow chains on memory operands), then r[H, H + K) += m
// through registers (a read-modify-write chain on memory costs several times as much) and e plus the
// carry into r[H + K] and upwards. x lies at s, m at s + 8H; the chains of the 16-word
// level carry their flags across its two blocks through the stack area above m, and its first block
// goes back to m until the second has taken off low, whose words r[8, 16) the last chain overwrites.
// clang-format off
#define KARATSUBA_M "%[m0], %[m1], %[m2], %[m3], %[m4], %[m5], %[m6], %[m7]"
#define KARATSUBA_M_HIGH "%[m4], %[m5], %[m6], %[m7]"
// `line` once for each listed register \w, word_index counting 0, 1, ... along.
#define KARATSUBA_IRP(regs, line)         \
  ".set word_index, 0\n\t"                \
  ".irp w, " regs "\n\t"                  \
  line "\n\t"                             \
  ".set word_index, word_index + 1\n\t"   \
  ".endr\n\t"
// Each listed register of m += 2c times the next word of x, x's words read from byte xoff of s on;
// CF and OF start clear, and e takes both carries out.
#define KARATSUBA_ADD_TWICE_C_X(regs, xoff)                                 \
  "xorl %k[t], %k[t]\n\t"                                                   \
  KARATSUBA_IRP(regs, "mulxq " xoff " + word_index * 8(%[s]), %[t], %[u]\n\t" \
                      "adcxq %[t], \\w\n\t"                                 \
                      "adoxq %[t], \\w")                                    \
  "movl $0, %k[t]\n\t"                                                      \
  "adcxq %[t], %[e]\n\t"                                                    \
  "adoxq %[t], %[e]\n\t"
// The register block minus eight words of r from byte off, continuing the carry flag.
#define KARATSUBA_SBB_BLOCK(off) KARATSUBA_IRP(KARATSUBA_M, "sbbq " off " + word_index * 8(%[r]), \\w")
#define KARATSUBA_CLEAR_CF "clc\n\t"
// The carry flag into the words of r from word `from` on (`count` of them), stopping at the first
// word that produces none.
#define KARATSUBA_CARRY_UP(from, count)   \
  ".set word_index, " from "\n\t"         \
  ".rept " count "\n\t"                   \
  "jnc 9f\n\t"                            \
  "addq $1, word_index * 8(%[r])\n\t"     \
  ".set word_index, word_index + 1\n\t"   \
  ".endr\n"                               \
  "9:"
// clang-format on

template <int K>
void RecomposeSquare(Bytes* r, Bytes* s, uint64_t c);

template <>
[[gnu::always_inline]] inline void RecomposeSquare<8>(Bytes* r, Bytes* s, uint64_t c) {
  uint64_t m0, m1, m2, m3, m4, m5, m6, m7, t, u, e = c;
  // clang-format off
  asm volatile(
      KARATSUBA_IRP(KARATSUBA_M, "movq 32 + word_index * 8(%[s]), \\w")  // m
      KARATSUBA_ADD_TWICE_C_X(KARATSUBA_M_HIGH, "0")                     // m[4, 8) += 2c·x[0, 4)
      KARATSUBA_CLEAR_CF KARATSUBA_SBB_BLOCK("0")                        // − low
      "sbbq $0, %[e]\n\t"
      KARATSUBA_CLEAR_CF KARATSUBA_SBB_BLOCK("64")                       // − high
      "sbbq $0, %[e]\n\t"
      KARATSUBA_CLEAR_CF KARATSUBA_IRP(KARATSUBA_M, "adcq 32 + word_index * 8(%[r]), \\w\n\t"
                                                    "movq \\w, 32 + word_index * 8(%[r])")
      "adcq %[e], 96(%[r])\n\t"
      KARATSUBA_CARRY_UP("13", "3")
      : [m0] "=&r"(m0), [m1] "=&r"(m1), [m2] "=&r"(m2), [m3] "=&r"(m3), [m4] "=&r"(m4), [m5] "=&r"(m5),
        [m6] "=&r"(m6), [m7] "=&r"(m7), [t] "=&r"(t), [u] "=&r"(u), [e] "+r"(e)
      : [r] "r"(r), [s] "r"(s), "d"(c)
      : "cc", "memory");
  // clang-format on
}

template <>
[[gnu::always_inline]] inline void RecomposeSquare<16>(Bytes* r, Bytes* s, uint64_t c) {
  uint64_t m0, m1, m2, m3, m4, m5, m6, m7, t, u, e = c;
  // clang-format off
  asm volatile(
      // block 0: m[0, 8) − low[0, 8) − high[0, 8), back to its place; the borrows saved as 0 or −1
      KARATSUBA_IRP(KARATSUBA_M, "movq 64 + word_index * 8(%[s]), \\w")
      KARATSUBA_CLEAR_CF KARATSUBA_SBB_BLOCK("0")
      "sbbq %[t], %[t]\n\t"
      "movq %[t], 192(%[s])\n\t"
      KARATSUBA_CLEAR_CF KARATSUBA_SBB_BLOCK("128")
      "sbbq %[t], %[t]\n\t"
      "movq %[t], 200(%[s])\n\t"
      KARATSUBA_IRP(KARATSUBA_M, "movq \\w, 64 + word_index * 8(%[s])")
      // block 1: m[8, 16) + 2c·x, − low[8, 16), − high[8, 16)
      KARATSUBA_IRP(KARATSUBA_M, "movq 128 + word_index * 8(%[s]), \\w")
      KARATSUBA_ADD_TWICE_C_X(KARATSUBA_M, "0")
      "movq 192(%[s]), %[t]\n\t"
      "addq %[t], %[t]\n\t"  // CF = the saved borrow
      KARATSUBA_SBB_BLOCK("64")
      "sbbq $0, %[e]\n\t"
      "movq 200(%[s]), %[t]\n\t"
      "addq %[t], %[t]\n\t"
      KARATSUBA_SBB_BLOCK("192")
      "sbbq $0, %[e]\n\t"
      // r[8, 24) += m, then e and the carry from r[24] up
      KARATSUBA_CLEAR_CF KARATSUBA_IRP(KARATSUBA_M, "movq 64 + word_index * 8(%[s]), %[t]\n\t"
                                                    "adcq 64 + word_index * 8(%[r]), %[t]\n\t"
                                                    "movq %[t], 64 + word_index * 8(%[r])")
      KARATSUBA_IRP(KARATSUBA_M, "adcq 128 + word_index * 8(%[r]), \\w\n\t"
                                 "movq \\w, 128 + word_index * 8(%[r])")
      "adcq %[e], 192(%[r])\n\t" KARATSUBA_CARRY_UP("25", "7")
      : [m0] "=&r"(m0), [m1] "=&r"(m1), [m2] "=&r"(m2), [m3] "=&r"(m3), [m4] "=&r"(m4), [m5] "=&r"(m5),
        [m6] "=&r"(m6), [m7] "=&r"(m7), [t] "=&r"(t), [u] "=&r"(u), [e] "+r"(e)
      : [r] "r"(r), [s] "r"(s), "d"(c)
      : "cc", "memory");
  // clang-format on
}

// x <- x & mask over N words (no carries, so each word is one read-modify-write).
template <int N>
[[gnu::always_inline]] inline void MaskN(Bytes* x, uint64_t mask) {
  // clang-format off
  asm volatile(
      ".set word_index, 0\n\t"
      ".rept %c[N]\n\t"
      "andq %[mask], word_index * 8(%[x])\n\t"
      ".set word_index, word_index + 1\n\t"
      ".endr"
      :
      : [x] "r"(x), [mask] "r"(mask), [N] "i"(N)
      : "cc", "memory");
  // clang-format on
}

// The product's twin of RecomposeSquare: x at s, y at s + 8H, both already masked by the other sum's
// carry, m = x·y at s + 8K; m += (x + y)·W^H on the carry and the overflow flag, the rest as there.
// clang-format off
#define KARATSUBA_ADD_X_Y(regs, xoff, yoff)                                \
  "xorl %k[t], %k[t]\n\t"                                                  \
  KARATSUBA_IRP(regs, "adcxq " xoff " + word_index * 8(%[s]), \\w\n\t"     \
                      "adoxq " yoff " + word_index * 8(%[s]), \\w")        \
  "movl $0, %k[t]\n\t"                                                     \
  "adcxq %[t], %[e]\n\t"                                                   \
  "adoxq %[t], %[e]\n\t"
// clang-format on

template <int K>
void RecomposeMul(Bytes* r, Bytes* s, uint64_t e0);

template <>
[[gnu::always_inline]] inline void RecomposeMul<8>(Bytes* r, Bytes* s, uint64_t e0) {
  uint64_t m0, m1, m2, m3, m4, m5, m6, m7, t, e = e0;
  // clang-format off
  asm volatile(
      KARATSUBA_IRP(KARATSUBA_M, "movq 64 + word_index * 8(%[s]), \\w")  // m
      KARATSUBA_ADD_X_Y(KARATSUBA_M_HIGH, "0", "32")                     // m[4, 8) += x + y
      KARATSUBA_CLEAR_CF KARATSUBA_SBB_BLOCK("0")                        // − low
      "sbbq $0, %[e]\n\t"
      KARATSUBA_CLEAR_CF KARATSUBA_SBB_BLOCK("64")                       // − high
      "sbbq $0, %[e]\n\t"
      KARATSUBA_CLEAR_CF KARATSUBA_IRP(KARATSUBA_M, "adcq 32 + word_index * 8(%[r]), \\w\n\t"
                                                    "movq \\w, 32 + word_index * 8(%[r])")
      "adcq %[e], 96(%[r])\n\t"
      KARATSUBA_CARRY_UP("13", "3")
      : [m0] "=&r"(m0), [m1] "=&r"(m1), [m2] "=&r"(m2), [m3] "=&r"(m3), [m4] "=&r"(m4), [m5] "=&r"(m5),
        [m6] "=&r"(m6), [m7] "=&r"(m7), [t] "=&r"(t), [e] "+r"(e)
      : [r] "r"(r), [s] "r"(s)
      : "cc", "memory");
  // clang-format on
}

template <>
[[gnu::always_inline]] inline void RecomposeMul<16>(Bytes* r, Bytes* s, uint64_t e0) {
  uint64_t m0, m1, m2, m3, m4, m5, m6, m7, t, e = e0;
  // clang-format off
  asm volatile(
      KARATSUBA_IRP(KARATSUBA_M, "movq 128 + word_index * 8(%[s]), \\w")
      KARATSUBA_CLEAR_CF KARATSUBA_SBB_BLOCK("0")
      "sbbq %[t], %[t]\n\t"
      "movq %[t], 256(%[s])\n\t"
      KARATSUBA_CLEAR_CF KARATSUBA_SBB_BLOCK("128")
      "sbbq %[t], %[t]\n\t"
      "movq %[t], 264(%[s])\n\t"
      KARATSUBA_IRP(KARATSUBA_M, "movq \\w, 128 + word_index * 8(%[s])")
      KARATSUBA_IRP(KARATSUBA_M, "movq 192 + word_index * 8(%[s]), \\w")
      KARATSUBA_ADD_X_Y(KARATSUBA_M, "0", "64")
      "movq 256(%[s]), %[t]\n\t"
      "addq %[t], %[t]\n\t"
      KARATSUBA_SBB_BLOCK("64")
      "sbbq $0, %[e]\n\t"
      "movq 264(%[s]), %[t]\n\t"
      "addq %[t], %[t]\n\t"
      KARATSUBA_SBB_BLOCK("192")
      "sbbq $0, %[e]\n\t"
      KARATSUBA_CLEAR_CF KARATSUBA_IRP(KARATSUBA_M, "movq 128 + word_index * 8(%[s]), %[t]\n\t"
                                                    "adcq 64 + word_index * 8(%[r]), %[t]\n\t"
                                                    "movq %[t], 64 + word_index * 8(%[r])")
      KARATSUBA_IRP(KARATSUBA_M, "adcq 128 + word_index * 8(%[r]), \\w\n\t"
                                 "movq \\w, 128 + word_index * 8(%[r])")
      "adcq %[e], 192(%[r])\n\t" KARATSUBA_CARRY_UP("25", "7")
      : [m0] "=&r"(m0), [m1] "=&r"(m1), [m2] "=&r"(m2), [m3] "=&r"(m3), [m4] "=&r"(m4), [m5] "=&r"(m5),
        [m6] "=&r"(m6), [m7] "=&r"(m7), [t] "=&r"(t), [e] "+r"(e)
      : [r] "r"(r), [s] "r"(s)
      : "cc", "memory");
  // clang-format on
}
#undef KARATSUBA_ADD_X_Y
#undef KARATSUBA_CARRY_UP
#undef KARATSUBA_CLEAR_CF
#undef KARATSUBA_SBB_BLOCK
#undef KARATSUBA_ADD_TWICE_C_X
#undef KARATSUBA_IRP
#undef KARATSUBA_M_HIGH
#undef KARATSUBA_M

// r[0, 2K) <- a[0, K)², with the stack area s of SquareStackWords(K) words.
template <int K>
[[gnu::always_inline]] inline void SquareLevel(const Bytes* a, Bytes* r, Bytes* s) {
  if constexpr (K == 2) {
    SquareBase(a, r);
  } else if constexpr (K == 4) {
    SquareLevel4(a, r);
  } else {
    constexpr int H = K / 2;
    SquareLevel<H>(a, r, s);                  // a0²
    SquareLevel<H>(a + 8 * H, r + 8 * K, s);  // a1²
    Bytes* x = s;                             // a0 + a1 mod W^H
    Bytes* m = s + 8 * H;                     // x², then (a0 + a1)² − a0² − a1²
    const uint64_t c = AddN<H>(x, a, a + 8 * H);
    SquareLevel<H>(x, m, s + 8 * (H + K));
    // (x + c·W^H)² = x² + 2c·x·W^H + c·W^(2H), less low and high, added at offset H
    RecomposeSquare<K>(r, s, c);
  }
}

// r[0, 2K) <- a[0, K)·b[0, K), with the stack area s of MulStackWords(K) words.
template <int K>
[[gnu::always_inline]] inline void MulLevel(const Bytes* a, const Bytes* b, Bytes* r, Bytes* s) {
  if constexpr (K == 2) {
    MulBase(a, b, r);
  } else if constexpr (K == 4) {
    MulLevel4(a, b, r, s);
  } else {
    constexpr int H = K / 2;
    MulLevel<H>(a, b, r, s);                          // a0·b0
    MulLevel<H>(a + 8 * H, b + 8 * H, r + 8 * K, s);  // a1·b1
    Bytes* x = s;                                     // a0 + a1 mod W^H
    Bytes* y = s + 8 * H;                             // b0 + b1 mod W^H
    const uint64_t ca = AddN<H>(x, a, a + 8 * H);
    const uint64_t cb = AddN<H>(y, b, b + 8 * H);
    MulLevel<H>(x, y, s + 8 * K, s + 16 * K);
    // (x + ca·W^H)(y + cb·W^H) = x·y + (cb·x + ca·y)·W^H + ca·cb·W^(2H), less low and high
    MaskN<H>(x, 0 - cb);
    MaskN<H>(y, 0 - ca);
    RecomposeMul<K>(r, s, ca & cb);
  }
}

// The block on mulx/adcx/adox, its stack area in place of the registers.
template <int K>
[[gnu::always_inline]] inline void SquareLevelAdx(const uint32_t* a, uint32_t* r) {
  alignas(64) Bytes s[8 * SquareStackWords(K) + 8];
  SquareLevel<K>(reinterpret_cast<const Bytes*>(a), reinterpret_cast<Bytes*>(r), s);
}

// The block pair on mulx/adcx/adox, its stack area in place of the registers.
template <int K>
[[gnu::always_inline]] inline void MulLevelAdx(const uint32_t* a, const uint32_t* b, uint32_t* r) {
  alignas(64) Bytes s[8 * MulStackWords(K) + 8];
  MulLevel<K>(reinterpret_cast<const Bytes*>(a), reinterpret_cast<const Bytes*>(b),
              reinterpret_cast<Bytes*>(r), s);
}
#endif

}  // namespace karatsuba_levels

// The entries: a block of 2K limbs (K = 2, 4, 8, 16) squared into 4K limbs, and a block pair
// multiplied. pos is the position of a[0] (and b[0]) in the operand arrays that the markers refer to.
// A block in which some 4-limb part starts beyond its marker takes the portable level, which skips
// that part; the 4-limb square writes its product as 0 when it starts beyond the marker, and the
// 4-limb product ignores the markers.
template <int K>
[[gnu::always_inline]] inline void KaratsubaSquareBlock(const uint32_t* a, uint32_t* r, uint32_t pos,
                                                        uint32_t marker) {
#if defined(QUADREL_KERNEL_ASM)
  if (Path() == CpuPath::Adx && uint64_t{pos} + 2 * K - 4 <= marker)
    return karatsuba_levels::SquareLevelAdx<K>(a, r);
#endif
  if constexpr (K == 2) {
    if (pos > marker) {
      karatsuba_levels::Store4(r, karatsuba_levels::Words4{0, 0, 0, 0});
    } else {
      karatsuba_levels::Store4(r, karatsuba_levels::SquareBase4(karatsuba_levels::Load2(a)));
    }
  } else {
    karatsuba_levels::SquareLevelInRegisters<K>(a, r, pos, marker);
  }
}

template <int K>
[[gnu::always_inline]] inline void KaratsubaMulBlock(const uint32_t* a, const uint32_t* b, uint32_t* r,
                                                     uint32_t pos, uint32_t markerA, uint32_t markerB) {
#if defined(QUADREL_KERNEL_ASM)
  if (Path() == CpuPath::Adx && uint64_t{pos} + 2 * K - 4 <= (markerA < markerB ? markerA : markerB))
    return karatsuba_levels::MulLevelAdx<K>(a, b, r);
#endif
  karatsuba_levels::MulLevelInRegisters<K>(a, b, r, pos, markerA, markerB);
}

}  // namespace kernels
