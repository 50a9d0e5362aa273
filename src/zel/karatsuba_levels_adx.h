// The register levels of the Karatsuba cores (8, 16 and 32 limbs) as straight-line mulx/adcx/adox
// code, internal to the two cores. Each level takes the same steps as the portable C++ levels and as
// every larger level: the low and the high half recursively into the product block, the half sums with
// their carries, the recursion on the sums, the carry terms, then mid − low − high added at offset h.
// Only the storage differs: the sums and their product sit in a small stack area (never in the core's
// work area), the halves' products go straight to their place in the product block, and each step is
// a fixed-size carry chain in assembly. The 8-limb levels run with their operands and sums in
// registers, the 4-limb bases at 3 (square) or 4 (product) mulx; the levels of 16 and 32 limbs end
// with their sum product in eight registers at a time, so that its carry terms and both subtractions
// cost one instruction a word each, and every carry chain into the product block runs through
// registers (a read-modify-write chain on memory costs several times as much).
//
// Sizes are in 64-bit words: a level of K words (2K limbs) has halves of H = K/2 words. Pointers are
// byte addresses; limb blocks are only 4-byte aligned, which the unaligned word moves accept.
//
// Stack area of one level, from S: the half sum x at S[0, H) (the product's second sum y at S[H, K)),
// then the square or product of the sums (K words), then the area of the recursion on the sums. The
// recursions on the halves run before the sums are formed and reuse S from its start. That is 42 words
// for the 16-word square level and 56 for the 16-word product level.
//
// The cores run these only on blocks in which no part starts beyond a marker: such a block computes
// every part in both paths, so the results and the skipped work are the same.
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

// Stack words of a square and a product level of K words.
constexpr int SquareStackWords(int k) {
  return k <= 2 ? 0 : k / 2 + k + SquareStackWords(k / 2);
}
constexpr int MulStackWords(int k) {
  return k <= 2 ? 0 : 2 * k + MulStackWords(k / 2);
}
static_assert(SquareStackWords(16) == 42 && MulStackWords(16) == 56);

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

// The 4-limb product: A0·B0 + (A0·B1 + A1·B0)·W + A1·B1·W², the two cross products on the carry and
// the overflow flag.
[[gnu::always_inline]] inline void MulBase(const Bytes* a, const Bytes* b, Bytes* r) {
  uint64_t r0, r1, r2, r3, p0, p1, q0, q1;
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

// The 4-limb product of the word pairs at a and b into the four registers w0 .. w3 (p0, p1 scratch),
// each high half added in as soon as it comes: mulx leaves the carry flag alone.
#define KWADX_MUL_PAIR(a0, a1, b0, b1) \
  "movq " a0                           \
  ", %%rdx\n\t"                        \
  "mulxq " b0                          \
  ", %[w0], %[w1]\n\t"                 \
  "mulxq " b1                          \
  ", %[p0], %[w2]\n\t"                 \
  "addq %[p0], %[w1]\n\t"              \
  "adcq $0, %[w2]\n\t"                 \
  "movq " a1                           \
  ", %%rdx\n\t"                        \
  "mulxq " b0                          \
  ", %[p0], %[p1]\n\t"                 \
  "addq %[p0], %[w1]\n\t"              \
  "adcq %[p1], %[w2]\n\t"              \
  "mulxq " b1                          \
  ", %[p0], %[w3]\n\t"                 \
  "adcq $0, %[w3]\n\t"                 \
  "addq %[p0], %[w2]\n\t"              \
  "adcq $0, %[w3]\n\t"

// The 8-limb product level with its two operands' halves and their sums in registers and in s (6 words),
// the same steps as MulLevel<4>: a0·b0 and a1·b1 into r, the sums x, y with carries ca, cb, the
// correction cb·x + ca·y and the digit ca·cb, x·y, the two products taken off, the rest added at offset 2.
[[gnu::always_inline]] inline void MulLevel4(const Bytes* a, const Bytes* b, Bytes* r, Bytes* s) {
  uint64_t w0, w1, w2, w3, p0, p1, e;
  asm volatile(
      // a0·b0 -> r[0, 4), a1·b1 -> r[4, 8)
      KWADX_MUL_PAIR("(%[a])", "8(%[a])", "(%[b])", "8(%[b])")
      "movq %[w0], (%[r])\n\t"
      "movq %[w1], 8(%[r])\n\t"
      "movq %[w2], 16(%[r])\n\t"
      "movq %[w3], 24(%[r])\n\t"
      KWADX_MUL_PAIR("16(%[a])", "24(%[a])", "16(%[b])", "24(%[b])")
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
      KWADX_MUL_PAIR("(%[s])", "8(%[s])", "16(%[s])", "24(%[s])")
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
}
#undef KWADX_MUL_PAIR

// The end of the levels of 8 and 16 words, with the sum square m held in eight registers a block at
// a time: m += 2c·x·W^H (mulx by the digit c keeps the flags; the two additions ride the carry and the
// overflow flag), m −= low, m −= high (borrow chains on memory operands), then r[H, H + K) += m
// through registers (a read-modify-write chain on memory costs several times as much) and e plus the
// carry into r[H + K] and upwards. x lies at s, m at s + 8H; the chains of the 16-word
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
// Each listed register of m += 2c times the next word of x, x's words read from byte xoff of s on;
// CF and OF start clear, and e takes both carries out.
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
// x <- x & mask over N words (no carries, so each word is one read-modify-write).
template <int N>
[[gnu::always_inline]] inline void MaskN(Bytes* x, uint64_t mask) {
  asm volatile(
      ".set kwi, 0\n\t"
      ".rept %c[N]\n\t"
      "andq %[mask], kwi * 8(%[x])\n\t"
      ".set kwi, kwi + 1\n\t"
      ".endr"
      :
      : [x] "r"(x), [mask] "r"(mask), [N] "i"(N)
      : "cc", "memory");
}

// The product's twin of RecomposeSquare: x at s, y at s + 8H, both already masked by the other sum's
// carry, m = x·y at s + 8K; m += (x + y)·W^H on the carry and the overflow flag, the rest as there.
#define KWADX_ADD_X_Y(regs, xoff, yoff) \
  "xorl %k[t], %k[t]\n\t" KWADX_IRP(regs, "adcxq " xoff " + kwi * 8(%[s]), \\w\n\t" \
                                          "adoxq " yoff " + kwi * 8(%[s]), \\w")    \
      "movl $0, %k[t]\n\t"                                                            \
      "adcxq %[t], %[e]\n\t"                                                          \
      "adoxq %[t], %[e]\n\t"

template <int K>
void RecomposeMul(Bytes* r, Bytes* s, uint64_t e0);

template <>
[[gnu::always_inline]] inline void RecomposeMul<8>(Bytes* r, Bytes* s, uint64_t e0) {
  uint64_t m0, m1, m2, m3, m4, m5, m6, m7, t, e = e0;
  asm volatile(KWADX_IRP(KWADX_M, "movq 64 + kwi * 8(%[s]), \\w") KWADX_ADD_X_Y(KWADX_M_HIGH, "0", "32")
                   KWADX_CLEAR_CF KWADX_SBB_BLOCK("0") "sbbq $0, %[e]\n\t" KWADX_CLEAR_CF
                       KWADX_SBB_BLOCK("64") "sbbq $0, %[e]\n\t" KWADX_CLEAR_CF KWADX_IRP(
                           KWADX_M,
                           "adcq 32 + kwi * 8(%[r]), \\w\n\t"
                           "movq \\w, 32 + kwi * 8(%[r])") "adcq %[e], 96(%[r])\n\t" KWADX_CARRY_UP("13", "3")
               : [m0] "=&r"(m0), [m1] "=&r"(m1), [m2] "=&r"(m2), [m3] "=&r"(m3), [m4] "=&r"(m4),
                 [m5] "=&r"(m5), [m6] "=&r"(m6), [m7] "=&r"(m7), [t] "=&r"(t), [e] "+r"(e)
               : [r] "r"(r), [s] "r"(s)
               : "cc", "memory");
}

template <>
[[gnu::always_inline]] inline void RecomposeMul<16>(Bytes* r, Bytes* s, uint64_t e0) {
  uint64_t m0, m1, m2, m3, m4, m5, m6, m7, t, e = e0;
  asm volatile(
      KWADX_IRP(KWADX_M, "movq 128 + kwi * 8(%[s]), \\w")
      KWADX_CLEAR_CF KWADX_SBB_BLOCK("0")
      "sbbq %[t], %[t]\n\t"
      "movq %[t], 256(%[s])\n\t"
      KWADX_CLEAR_CF KWADX_SBB_BLOCK("128")
      "sbbq %[t], %[t]\n\t"
      "movq %[t], 264(%[s])\n\t"
      KWADX_IRP(KWADX_M, "movq \\w, 128 + kwi * 8(%[s])")
      KWADX_IRP(KWADX_M, "movq 192 + kwi * 8(%[s]), \\w")
      KWADX_ADD_X_Y(KWADX_M, "0", "64")
      "movq 256(%[s]), %[t]\n\t"
      "addq %[t], %[t]\n\t"
      KWADX_SBB_BLOCK("64")
      "sbbq $0, %[e]\n\t"
      "movq 264(%[s]), %[t]\n\t"
      "addq %[t], %[t]\n\t"
      KWADX_SBB_BLOCK("192")
      "sbbq $0, %[e]\n\t"
      KWADX_CLEAR_CF KWADX_IRP(KWADX_M, "movq 128 + kwi * 8(%[s]), %[t]\n\t"
                                        "adcq 64 + kwi * 8(%[r]), %[t]\n\t"
                                        "movq %[t], 64 + kwi * 8(%[r])")
      KWADX_IRP(KWADX_M, "adcq 128 + kwi * 8(%[r]), \\w\n\t"
                         "movq \\w, 128 + kwi * 8(%[r])")
      "adcq %[e], 192(%[r])\n\t" KWADX_CARRY_UP("25", "7")
      : [m0] "=&r"(m0), [m1] "=&r"(m1), [m2] "=&r"(m2), [m3] "=&r"(m3), [m4] "=&r"(m4), [m5] "=&r"(m5),
        [m6] "=&r"(m6), [m7] "=&r"(m7), [t] "=&r"(t), [e] "+r"(e)
      : [r] "r"(r), [s] "r"(s)
      : "cc", "memory");
}
#undef KWADX_ADD_X_Y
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

}  // namespace kwadx

#endif
