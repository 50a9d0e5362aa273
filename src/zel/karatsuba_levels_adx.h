// The register levels of the Karatsuba square core (8, 16 and 32 limbs) as straight-line
// mulx/adcx/adox code, internal to that core. Each level takes the same steps as the portable C++ levels
// and as every larger level: the low and the high half recursively into the product block, the half
// sum with its carry, the recursion on the sum, the carry terms, then mid − low − high added at offset
// h. Only the storage differs: the sum and its square sit in a small stack area (never in the core's
// work area), the halves' squares go straight to their place in the product block, and each step is a
// fixed-size carry chain in assembly. The 8-limb level runs whole in registers, its three 4-limb
// squares at 3 mulx each; the levels of 16 and 32 limbs end with their sum square in eight registers
// at a time, so that its carry terms and both subtractions cost one instruction a word each.
//
// Sizes are in 64-bit words: a level of K words (2K limbs) has halves of H = K/2 words. Pointers are
// byte addresses; limb blocks are only 4-byte aligned, which the unaligned word moves accept.
//
// Stack area of one level, from S: S[0, H) the half sum, S[H, H + K) its square, then the area of the
// recursion on the sum. The recursions on the halves run before the sum is formed and reuse S from its
// start. That is 42 words for the 16-word level.
//
// The core runs these only on blocks in which no part starts beyond the marker: such a block computes
// every part in both paths, so the results and the skipped work are the same. The multiply core keeps
// its C++ levels: the same kernels for the product measured slower than the compiler's register code.
#pragma once

#include <cstdint>

#include "base/cpu_features.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define QUADREL_KARATSUBA_ADX 1

namespace kwadx {

using Bytes = unsigned char;

// Whether the register levels run this code: the processor's answer (asked once), unless a test has
// sent them down the portable path (KaratsubaSetAdxLevels).
extern bool g_levels;

// Stack words of a square level of K words.
constexpr int SquareStackWords(int k) {
  return k <= 2 ? 0 : k / 2 + k + SquareStackWords(k / 2);
}
static_assert(SquareStackWords(16) == 42);

// d <- x + y over N words; returns the carry out.
template <int N>
[[gnu::always_inline]] inline uint64_t AddN(Bytes* d, const Bytes* x, const Bytes* y) {
  uint64_t c, t;
  asm volatile(
      "xorl %k[c], %k[c]\n\t"
      ".set kwi, 0\n\t"
      ".rept %c[N]\n\t"
      "movq kwi * 8(%[x]), %[t]\n\t"
      "adcq kwi * 8(%[y]), %[t]\n\t"
      "movq %[t], kwi * 8(%[d])\n\t"
      ".set kwi, kwi + 1\n\t"
      ".endr\n\t"
      "setc %b[c]"
      : [c] "=&r"(c), [t] "=&r"(t)
      : [d] "r"(d), [x] "r"(x), [y] "r"(y), [N] "i"(N)
      : "cc", "memory");
  return c;
}

// The 4-limb square: (A0 + A1·W)² = A0² + 2·A0·A1·W + A1²·W² for the words A0, A1 (W = 2^64).
[[gnu::always_inline]] inline void SquareBase(const Bytes* a, Bytes* r) {
  uint64_t l0, h0, l1, h1, p0, p1;
  asm volatile(
      "movq (%[a]), %%rdx\n\t"
      "mulxq 8(%[a]), %[p0], %[p1]\n\t"
      "mulxq %%rdx, %[l0], %[h0]\n\t"
      "movq 8(%[a]), %%rdx\n\t"
      "mulxq %%rdx, %[l1], %[h1]\n\t"
      "addq %[p0], %[p0]\n\t"
      "adcq %[p1], %[p1]\n\t"
      "adcq $0, %[h1]\n\t"  // the bit doubled out of A0·A1; a high word of a square stays below 2^64 − 1
      "addq %[p0], %[h0]\n\t"
      "adcq %[p1], %[l1]\n\t"
      "adcq $0, %[h1]\n\t"
      "movq %[l0], (%[r])\n\t"
      "movq %[h0], 8(%[r])\n\t"
      "movq %[l1], 16(%[r])\n\t"
      "movq %[h1], 24(%[r])"
      : [l0] "=&r"(l0), [h0] "=&r"(h0), [l1] "=&r"(l1), [h1] "=&r"(h1), [p0] "=&r"(p0), [p1] "=&r"(p1)
      : [a] "r"(a), [r] "r"(r)
      : "rdx", "cc", "memory");
}

// The 8-limb square level whole in registers, the same steps as SquareLevel<4>: a0² and a1² (their
// words 0, 1 and 6, 7 go to r at once), x = a0 + a1 with its carry c, x², then 2c·x added at offset 2
// with the excess digit e, a0² and a1² taken off, and the rest added at offset 2.
[[gnu::always_inline]] inline void SquareLevel4(const Bytes* a, Bytes* r) {
  uint64_t l2, l3, h0, h1, x0, m0, m1, m2, m3, p0, p1;
  const Bytes* e = a;  // the pointer register becomes the carry mask, then the digit e
  asm volatile(
      // a0² -> r0, r1, l2, l3
      "movq (%[e]), %%rdx\n\t"
      "mulxq 8(%[e]), %[p0], %[p1]\n\t"
      "mulxq %%rdx, %[m0], %[m1]\n\t"
      "movq 8(%[e]), %%rdx\n\t"
      "mulxq %%rdx, %[l2], %[l3]\n\t"
      "addq %[p0], %[p0]\n\t"
      "adcq %[p1], %[p1]\n\t"
      "adcq $0, %[l3]\n\t"
      "addq %[p0], %[m1]\n\t"
      "adcq %[p1], %[l2]\n\t"
      "adcq $0, %[l3]\n\t"
      "movq %[m0], (%[r])\n\t"
      "movq %[m1], 8(%[r])\n\t"
      // a1² -> h0, h1, r6, r7
      "movq 16(%[e]), %%rdx\n\t"
      "mulxq 24(%[e]), %[p0], %[p1]\n\t"
      "mulxq %%rdx, %[h0], %[h1]\n\t"
      "movq 24(%[e]), %%rdx\n\t"
      "mulxq %%rdx, %[m2], %[m3]\n\t"
      "addq %[p0], %[p0]\n\t"
      "adcq %[p1], %[p1]\n\t"
      "adcq $0, %[m3]\n\t"
      "addq %[p0], %[h1]\n\t"
      "adcq %[p1], %[m2]\n\t"
      "adcq $0, %[m3]\n\t"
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
      "movq %[x0], %%rdx\n\t"
      "mulxq %[p1], %[p0], %[p1]\n\t"
      "mulxq %%rdx, %[m0], %[m1]\n\t"
      "movq 16(%[r]), %%rdx\n\t"
      "mulxq %%rdx, %[m2], %[m3]\n\t"
      "addq %[p0], %[p0]\n\t"
      "adcq %[p1], %[p1]\n\t"
      "adcq $0, %[m3]\n\t"
      "addq %[p0], %[m1]\n\t"
      "adcq %[p1], %[m2]\n\t"
      "adcq $0, %[m3]\n\t"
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
}

// The end of the levels of 8 and 16 words, with the sum square m held in eight registers a block at
// a time: m += 2c·x·W^H (mulx by the digit c keeps the flags; the two additions ride the carry and the
// overflow flag), m −= low, m −= high (borrow chains on memory operands), then r[H, H + K) += m and
// e plus the carry into r[H + K] and upwards. x lies at s, m at s + 8H; the chains of the 16-word
// level carry their flags across its two blocks through the stack area above m, and its first block
// goes back to m until the second has taken off low, whose words r[8, 16) the last chain overwrites.
#define KWADX_M "%[m0], %[m1], %[m2], %[m3], %[m4], %[m5], %[m6], %[m7]"
#define KWADX_M_HIGH "%[m4], %[m5], %[m6], %[m7]"
#define KWADX_IRP(regs, line) \
  ".set kwi, 0\n\t"           \
  ".irp w, " regs "\n\t" line \
  "\n\t"                      \
  ".set kwi, kwi + 1\n\t"     \
  ".endr\n\t"
// m[j] += 2c·x[j − xoff] for the listed registers (CF and OF start clear), then e += CF + OF.
#define KWADX_ADD_TWICE_C_X(regs, xoff) \
  "xorl %k[t], %k[t]\n\t" KWADX_IRP(regs, "mulxq " xoff " + kwi * 8(%[s]), %[t], %[u]\n\t" \
                                          "adcxq %[t], \\w\n\t"                            \
                                          "adoxq %[t], \\w")                               \
      "movl $0, %k[t]\n\t"                                                                   \
      "adcxq %[t], %[e]\n\t"                                                                 \
      "adoxq %[t], %[e]\n\t"
// The register block minus eight words of r from byte off, continuing the carry flag.
#define KWADX_SBB_BLOCK(off) KWADX_IRP(KWADX_M, "sbbq " off " + kwi * 8(%[r]), \\w")
#define KWADX_CLEAR_CF "clc\n\t"
// The carry flag into the words of r from word `from` on (`count` of them), stopping at the first
// word that produces none.
#define KWADX_CARRY_UP(from, count) \
  ".set kwi, " from                 \
  "\n\t"                            \
  ".rept " count                    \
  "\n\t"                            \
  "jnc 9f\n\t"                      \
  "addq $1, kwi * 8(%[r])\n\t"      \
  ".set kwi, kwi + 1\n\t"           \
  ".endr\n"                         \
  "9:"

template <int K>
void RecomposeSquare(Bytes* r, Bytes* s, uint64_t c);

template <>
[[gnu::always_inline]] inline void RecomposeSquare<8>(Bytes* r, Bytes* s, uint64_t c) {
  uint64_t m0, m1, m2, m3, m4, m5, m6, m7, t, u, e = c;
  asm volatile(KWADX_IRP(KWADX_M, "movq 32 + kwi * 8(%[s]), \\w")        // m
               KWADX_ADD_TWICE_C_X(KWADX_M_HIGH, "0")                    // m[4, 8) += 2c·x[0, 4)
               KWADX_CLEAR_CF KWADX_SBB_BLOCK("0")                       // − low
               "sbbq $0, %[e]\n\t" KWADX_CLEAR_CF KWADX_SBB_BLOCK("64")  // − high
               "sbbq $0, %[e]\n\t" KWADX_CLEAR_CF KWADX_IRP(
                   KWADX_M,
                   "adcq 32 + kwi * 8(%[r]), \\w\n\t"
                   "movq \\w, 32 + kwi * 8(%[r])") "adcq %[e], 96(%[r])\n\t" KWADX_CARRY_UP("13", "3")
               : [m0] "=&r"(m0), [m1] "=&r"(m1), [m2] "=&r"(m2), [m3] "=&r"(m3), [m4] "=&r"(m4),
                 [m5] "=&r"(m5), [m6] "=&r"(m6), [m7] "=&r"(m7), [t] "=&r"(t), [u] "=&r"(u), [e] "+r"(e)
               : [r] "r"(r), [s] "r"(s), "d"(c)
               : "cc", "memory");
}

template <>
[[gnu::always_inline]] inline void RecomposeSquare<16>(Bytes* r, Bytes* s, uint64_t c) {
  uint64_t m0, m1, m2, m3, m4, m5, m6, m7, t, u, e = c;
  asm volatile(
      // block 0: m[0, 8) − low[0, 8) − high[0, 8), back to its place; the borrows saved as 0 or −1
      KWADX_IRP(KWADX_M, "movq 64 + kwi * 8(%[s]), \\w")
      KWADX_CLEAR_CF KWADX_SBB_BLOCK("0")
      "sbbq %[t], %[t]\n\t"
      "movq %[t], 192(%[s])\n\t"
      KWADX_CLEAR_CF KWADX_SBB_BLOCK("128")
      "sbbq %[t], %[t]\n\t"
      "movq %[t], 200(%[s])\n\t"
      KWADX_IRP(KWADX_M, "movq \\w, 64 + kwi * 8(%[s])")
      // block 1: m[8, 16) + 2c·x, − low[8, 16), − high[8, 16)
      KWADX_IRP(KWADX_M, "movq 128 + kwi * 8(%[s]), \\w")
      KWADX_ADD_TWICE_C_X(KWADX_M, "0")
      "movq 192(%[s]), %[t]\n\t"
      "addq %[t], %[t]\n\t"  // CF = the saved borrow
      KWADX_SBB_BLOCK("64")
      "sbbq $0, %[e]\n\t"
      "movq 200(%[s]), %[t]\n\t"
      "addq %[t], %[t]\n\t"
      KWADX_SBB_BLOCK("192")
      "sbbq $0, %[e]\n\t"
      // r[8, 24) += m, then e and the carry from r[24] up
      KWADX_CLEAR_CF KWADX_IRP(KWADX_M, "movq 64 + kwi * 8(%[s]), %[t]\n\t"
                                        "adcq 64 + kwi * 8(%[r]), %[t]\n\t"
                                        "movq %[t], 64 + kwi * 8(%[r])")
      KWADX_IRP(KWADX_M, "adcq 128 + kwi * 8(%[r]), \\w\n\t"
                         "movq \\w, 128 + kwi * 8(%[r])")
      "adcq %[e], 192(%[r])\n\t" KWADX_CARRY_UP("25", "7")
      : [m0] "=&r"(m0), [m1] "=&r"(m1), [m2] "=&r"(m2), [m3] "=&r"(m3), [m4] "=&r"(m4), [m5] "=&r"(m5),
        [m6] "=&r"(m6), [m7] "=&r"(m7), [t] "=&r"(t), [u] "=&r"(u), [e] "+r"(e)
      : [r] "r"(r), [s] "r"(s), "d"(c)
      : "cc", "memory");
}
#undef KWADX_CARRY_UP
#undef KWADX_CLEAR_CF
#undef KWADX_SBB_BLOCK
#undef KWADX_ADD_TWICE_C_X
#undef KWADX_IRP
#undef KWADX_M_HIGH
#undef KWADX_M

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

}  // namespace kwadx

#endif
