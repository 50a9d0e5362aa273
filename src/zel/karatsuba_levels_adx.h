// The register levels of the Karatsuba square core (8, 16 and 32 limbs) as straight-line
// mulx/adcx/adox code, internal to that core. Each level takes the same steps as the portable C++ levels
// and as every larger level: the low and the high half recursively into the product block, the half
// sum with its carry, the recursion on the sum, the carry terms, then mid − low − high added at offset
// h. Only the storage differs: the sum and its square sit in a small stack area (never in the core's
// work area), the halves' squares go straight to their place in the product block, and every step is
// one fixed-size carry chain in assembly. The 8-limb level runs whole in registers, its three 4-limb
// squares at 3 mulx each.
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

// m <- m + 2c·x over N words for the digit c (0 or 1), both additions of c·x on the two flags; returns
// the carries out of the top (0, 1 or 2).
template <int N>
[[gnu::always_inline]] inline uint64_t AddTwiceScaledN(Bytes* m, const Bytes* x, uint64_t c) {
  uint64_t cf, of, t, u, v;
  asm volatile(
      "movq %[c], %%rdx\n\t"
      "xorl %k[t], %k[t]\n\t"  // clears CF and OF
      ".set kwi, 0\n\t"
      ".rept %c[N]\n\t"
      "mulxq kwi * 8(%[x]), %[u], %[v]\n\t"
      "movq kwi * 8(%[m]), %[t]\n\t"
      "adcxq %[u], %[t]\n\t"
      "adoxq %[u], %[t]\n\t"
      "movq %[t], kwi * 8(%[m])\n\t"
      ".set kwi, kwi + 1\n\t"
      ".endr\n\t"
      "movl $0, %k[cf]\n\t"
      "movl $0, %k[of]\n\t"
      "setc %b[cf]\n\t"
      "seto %b[of]"
      : [cf] "=&r"(cf), [of] "=&r"(of), [t] "=&r"(t), [u] "=&r"(u), [v] "=&r"(v)
      : [m] "r"(m), [x] "r"(x), [c] "r"(c), [N] "i"(N)
      : "rdx", "cc", "memory");
  return cf + of;
}

// m <- m − x over N words; returns the borrow out.
template <int N>
[[gnu::always_inline]] inline uint64_t SubN(Bytes* m, const Bytes* x) {
  uint64_t c, t;
  asm volatile(
      "xorl %k[c], %k[c]\n\t"
      ".set kwi, 0\n\t"
      ".rept %c[N]\n\t"
      "movq kwi * 8(%[m]), %[t]\n\t"
      "sbbq kwi * 8(%[x]), %[t]\n\t"
      "movq %[t], kwi * 8(%[m])\n\t"
      ".set kwi, kwi + 1\n\t"
      ".endr\n\t"
      "setc %b[c]"
      : [c] "=&r"(c), [t] "=&r"(t)
      : [m] "r"(m), [x] "r"(x), [N] "i"(N)
      : "cc", "memory");
  return c;
}

// d <- d + x − y over N words, x on the carry flag, the complement of y on the overflow flag (which
// starts at 1); returns the net carry out of the top (−1, 0 or 1). y may lie N/2 words or more above
// d: each word of y is read before the word of d at its place is written.
template <int N>
[[gnu::always_inline]] inline int64_t AddSubN(Bytes* d, const Bytes* x, const Bytes* y) {
  uint64_t cf, of, t, u;
  asm volatile(
      "movabsq $0x7fffffffffffffff, %[t]\n\t"
      "addq $1, %[t]\n\t"  // OF = 1, CF = 0
      ".set kwi, 0\n\t"
      ".rept %c[N]\n\t"
      "movq kwi * 8(%[d]), %[t]\n\t"
      "adcxq kwi * 8(%[x]), %[t]\n\t"
      "movq kwi * 8(%[y]), %[u]\n\t"
      "notq %[u]\n\t"
      "adoxq %[u], %[t]\n\t"
      "movq %[t], kwi * 8(%[d])\n\t"
      ".set kwi, kwi + 1\n\t"
      ".endr\n\t"
      "movl $0, %k[cf]\n\t"
      "movl $0, %k[of]\n\t"
      "setc %b[cf]\n\t"
      "seto %b[of]"
      : [cf] "=&r"(cf), [of] "=&r"(of), [t] "=&r"(t), [u] "=&r"(u)
      : [d] "r"(d), [x] "r"(x), [y] "r"(y), [N] "i"(N)
      : "cc", "memory");
  return static_cast<int64_t>(cf + of) - 1;
}

// d <- d + v over N words (N >= 2), v a signed digit of weight d[0], the sum taken mod 2^(64 N): the
// top of a product, whose true value never leaves its words.
template <int N>
[[gnu::always_inline]] inline void AddDigitN(Bytes* d, int64_t v) {
  uint64_t s;
  asm volatile(
      "movq %[v], %[s]\n\t"
      "sarq $63, %[s]\n\t"
      "addq %[v], (%[d])\n\t"
      ".set kwi, 1\n\t"
      ".rept %c[N] - 1\n\t"
      "adcq %[s], kwi * 8(%[d])\n\t"
      ".set kwi, kwi + 1\n\t"
      ".endr"
      : [s] "=&r"(s)
      : [d] "r"(d), [v] "r"(v), [N] "i"(N)
      : "cc", "memory");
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
      "addq %[m0], %[l2]\n\t"
      "adcq %[m1], %[l3]\n\t"
      "adcq %[m2], %[h0]\n\t"
      "adcq %[m3], %[h1]\n\t"
      "adcq %[e], 48(%[r])\n\t"
      "adcq $0, 56(%[r])\n\t"
      "movq %[l2], 16(%[r])\n\t"
      "movq %[l3], 24(%[r])\n\t"
      "movq %[h0], 32(%[r])\n\t"
      "movq %[h1], 40(%[r])"
      : [l2] "=&r"(l2), [l3] "=&r"(l3), [h0] "=&r"(h0), [h1] "=&r"(h1), [x0] "=&r"(x0), [m0] "=&r"(m0),
        [m1] "=&r"(m1), [m2] "=&r"(m2), [m3] "=&r"(m3), [p0] "=&r"(p0), [p1] "=&r"(p1), [e] "+r"(e)
      : [r] "r"(r)
      : "rdx", "cc", "memory");
}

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
    // (x + c·W^H)² = x² + 2c·x·W^H + c·W^(2H); e is the digit of weight W^(2H) above m
    int64_t e = static_cast<int64_t>(c + AddTwiceScaledN<H>(m + 8 * H, x, c));
    e -= static_cast<int64_t>(SubN<K>(m, r));
    e += AddSubN<K>(r + 8 * H, m, r + 8 * K);
    AddDigitN<H>(r + 8 * (H + K), e);
  }
}

}  // namespace kwadx

#endif
