// The two butterfly positions of the SSA inner transforms (ssa/fixed_element.h) for the small fixed
// element sizes, with the words in registers: the forward position (Gentleman-Sande) keeps the
// difference a - b in W registers, shifts it there and writes it once into b; the inverse position
// (Cooley-Tukey) shifts b in registers and the butterfly takes it from there. Each word is loaded
// from its element and stored to it once (the sum and the difference), where the in-place passes
// move it through memory four times (butterfly, the padded shift buffer, its borrow chain, the
// word-0 fix-up) and the out-of-place ones twice.
//
// The shift. With x below 2^n (n = 64 W) and c = 64 q + r (0 <= c < n), x 2^c = lo - hi
// (mod 2^n + 1), and with z = x << r (W + 1 words):
//   words q + 1 .. W - 1   z[w - q] - b
//   words 0 .. q - 1       0 - z[W - q + w] - b
//   word q                 z[0] - z[W] - b
// one borrow chain b from word 0 up, and a borrow out of the top means that 2^n + 1 is still to be
// added (the caller's part). z[i] = x[i] << r | x[i - 1] >> (64 - r), the second shift as
// (x >> 1) >> (63 - r), which gives 0 for r = 0 without a branch. The word offset q is a template
// parameter: each q has its own straight-line chain (the caller picks it once for all positions of one
// twiddle), so the words never need an index at run time.
//
// Chains: the difference on an sbb chain and then the sum on an adc chain over the same two loads
// each (DifferenceThenSum; the inverse SumAndDifferenceTo the same with the shifted words in
// registers), and the shift's one sbb chain (Chain, in chain order, kHiMinusLo for hi - lo). The
// shifts themselves are the compiler's (no flags), between the asm chains, so that no flag has to
// be saved across them. The asm (RegisterAsm, 6 and 7 words: the difference, the chain's words and
// the pointers must fit the general registers) uses only adc, sbb, mov and setc, so it runs on the
// baseline and the ADX path alike; its portable twin is the C++ of the same chains on values
// (ShiftRegisters, DifferenceThenSum, SumAndDifferenceOf; zel/carry_steps64.h).
//
// Dispatch: the word offset Q is a template parameter, picked per run of twiddles with that offset
// (ssa/fixed_element.h, Stage), so a stage costs at most W indirect calls; the path is the inner
// level's template parameter, read once per outer element.
//
// Cost (AMD EPYC under KVM, one core, -march=native; bench_ssa_inner and the same square with
// timestamps around its steps, interleaved with the build before, best of 15 rounds): one inner
// square at 8,388,608 bits (W = 6) 6.4-7.0 -> 5.2-5.4 us on a quiet host (10.6 -> 7.8 us at load 2);
// its 160 forward positions after the split 7,000 -> 5,500 and its 192 inverse ones 8,900 -> 6,500
// time-stamp cycles at load 2 (4,530 and 5,660 before on a quiet host), with the twiddle 2^0 run as
// the butterfly alone.
#pragma once

#include <cstdint>

#include "zel/carry_steps64.h"
#include "zel/kernels/kernel_path.h"
#include "zel/limb_pairs.h"

namespace kernels::element {

// z <- x << r over W + 1 words, 0 <= r < 64 (no flags: the compiler's shifts).
template <uint32_t W>
__attribute__((always_inline)) inline void ShiftUp(const uint64_t (&x)[W], uint32_t r, uint64_t (&z)[W + 1]) {
  const uint64_t left = r, right = 63 - left;  // 64-bit counts: no copy of a count before each shift
  z[0] = x[0] << left;
#pragma GCC unroll 64
  for (uint32_t i = 1; i < W; ++i) z[i] = (x[i] << left) | ((x[i - 1] >> 1) >> right);
  z[W] = (x[W - 1] >> 1) >> right;
}

// out <- lo - hi (kHiMinusLo: hi - lo) of x 2^(64 Q + r) over W words (x, out in registers); returns
// the borrow out of the top.
template <uint32_t W, uint32_t Q, bool kHiMinusLo = false>
__attribute__((always_inline)) inline uint8_t ShiftRegisters(const uint64_t (&x)[W], uint32_t r,
                                                             uint64_t (&out)[W]) {
  uint64_t z[W + 1];
  ShiftUp<W>(x, r, z);
  uint8_t b = 0;
#pragma GCC unroll 64
  for (uint32_t w = 0; w < W; ++w) {
    const uint64_t lo = w >= Q ? z[w - Q] : 0;
    const uint64_t hi = w <= Q ? z[W - Q + w] : 0;
    b = kHiMinusLo ? SubBorrow64(b, hi, lo, &out[w]) : SubBorrow64(b, lo, hi, &out[w]);
  }
  return b;
}

template <uint32_t W>
__attribute__((always_inline)) inline void LoadWords(const uint32_t* limbs, uint64_t (&x)[W]) {
#pragma GCC unroll 64
  for (uint32_t i = 0; i < W; ++i) x[i] = LoadLimbPair(limbs + 2 * i);
}

template <uint32_t W>
__attribute__((always_inline)) inline void StoreWords(uint32_t* limbs, const uint64_t (&x)[W]) {
#pragma GCC unroll 64
  for (uint32_t i = 0; i < W; ++i) StoreLimbPair(limbs + 2 * i, x[i]);
}

// d <- x - y (the borrow out), then x <- x + y in memory (the carry out), x and y at their first limbs.
template <uint32_t W>
__attribute__((always_inline)) inline void DifferenceThenSum(uint32_t* x, const uint32_t* y, uint64_t (&d)[W],
                                                             uint64_t (&s)[W], uint8_t* carry,
                                                             uint8_t* borrow) {
  uint8_t b = 0, c = 0;
#pragma GCC unroll 64
  for (uint32_t i = 0; i < W; ++i)
    b = SubBorrow64(b, LoadLimbPair(x + 2 * i), LoadLimbPair(y + 2 * i), &d[i]);
#pragma GCC unroll 64
  for (uint32_t i = 0; i < W; ++i) c = AddCarry64(c, LoadLimbPair(x + 2 * i), LoadLimbPair(y + 2 * i), &s[i]);
  *carry = c;
  *borrow = b;
}

// s <- x + y and d <- x - y with x in memory and y in registers; both flags out.
template <uint32_t W>
__attribute__((always_inline)) inline void SumAndDifferenceOf(const uint32_t* x, const uint64_t (&y)[W],
                                                              uint64_t (&s)[W], uint64_t (&d)[W],
                                                              uint8_t* carry, uint8_t* borrow) {
  uint8_t b = 0, c = 0;
#pragma GCC unroll 64
  for (uint32_t i = 0; i < W; ++i) c = AddCarry64(c, LoadLimbPair(x + 2 * i), y[i], &s[i]);
#pragma GCC unroll 64
  for (uint32_t i = 0; i < W; ++i) b = SubBorrow64(b, LoadLimbPair(x + 2 * i), y[i], &d[i]);
  *carry = c;
  *borrow = b;
}

#if defined(QUADREL_KERNEL_ASM)
// clang-format off
// The word lists of the served sizes.
#define KERNEL_REG_WORDS_6(X) X(0) X(1) X(2) X(3) X(4) X(5)
#define KERNEL_REG_WORDS_7(X) KERNEL_REG_WORDS_6(X) X(6)
#define KERNEL_REG_OPS_6(name, array, c) [name##0] c(array[0]), [name##1] c(array[1]), [name##2] c(array[2]), \
  [name##3] c(array[3]), [name##4] c(array[4]), [name##5] c(array[5])
#define KERNEL_REG_OPS_7(name, array, c) KERNEL_REG_OPS_6(name, array, c), [name##6] c(array[6])

// Forward: d <- x - y into registers (word k in %[dk]), then x <- x + y, word 0 of the sum kept in
// %[s0] (x and y in memory).
#define KERNEL_REG_DIFFERENCE(k) \
  "movq " #k "*8(%[x]), %[d" #k "]\n\t" \
  ".if " #k " == 0\n\tsubq 0(%[y]), %[d0]\n\t.else\n\tsbbq " #k "*8(%[y]), %[d" #k "]\n\t.endif\n\t"
#define KERNEL_REG_SUM(k) \
  ".if " #k " == 0\n\t" \
  "movq 0(%[x]), %[s0]\n\taddq 0(%[y]), %[s0]\n\t" \
  ".else\n\t" \
  "movq " #k "*8(%[x]), %[t]\n\tadcq " #k "*8(%[y]), %[t]\n\tmovq %[t], " #k "*8(%[x])\n\t" \
  ".endif\n\t"
// Inverse: with y in registers (%[yk]), d <- x - y into memory at d (word 0 kept in %[d0]), then
// x <- x + y (word 0 kept in %[s0]).
#define KERNEL_REG_DIFFERENCE_TO(k) \
  ".if " #k " == 0\n\t" \
  "movq 0(%[x]), %[d0]\n\tsubq %[y0], %[d0]\n\t" \
  ".else\n\t" \
  "movq " #k "*8(%[x]), %[t]\n\tsbbq %[y" #k "], %[t]\n\tmovq %[t], " #k "*8(%[d])\n\t" \
  ".endif\n\t"
#define KERNEL_REG_SUM_OF(k) \
  ".if " #k " == 0\n\t" \
  "movq 0(%[x]), %[s0]\n\taddq %[y0], %[s0]\n\t" \
  ".else\n\t" \
  "movq " #k "*8(%[x]), %[t]\n\tadcq %[y" #k "], %[t]\n\tmovq %[t], " #k "*8(%[x])\n\t" \
  ".endif\n\t"
// The shift's borrow chain on the words in chain order (%[vk] holds z[(W - Q + k) mod W], %[top]
// holds z[W]): lo - hi is 0 - v below word Q, v - top at Q and v alone above; hi - lo (%c[neg]) is
// v alone below Q, top - v at Q and 0 - v above. %c[store]: word k to out, else back to %[vk].
#define KERNEL_REG_FROM_T(k) \
  ".if %c[store]\n\tmovq %[t], " #k "*8(%[out])\n\t.else\n\tmovq %[t], %[v" #k "]\n\t.endif\n\t"
#define KERNEL_REG_FROM_V(k) ".if %c[store]\n\tmovq %[v" #k "], " #k "*8(%[out])\n\t.endif\n\t"
#define KERNEL_REG_CHAIN(k) \
  ".if %c[neg]\n\t" \
  ".if " #k " < %c[Q]\n\t" \
  "sbbq $0, %[v" #k "]\n\t" KERNEL_REG_FROM_V(k) \
  ".elseif " #k " == %c[Q]\n\t" \
  "movq %[top], %[t]\n\tsbbq %[v" #k "], %[t]\n\t" KERNEL_REG_FROM_T(k) \
  ".else\n\t" \
  "movl $0, %k[t]\n\tsbbq %[v" #k "], %[t]\n\t" KERNEL_REG_FROM_T(k) \
  ".endif\n\t" \
  ".else\n\t" \
  ".if " #k " < %c[Q]\n\t" \
  "movl $0, %k[t]\n\tsbbq %[v" #k "], %[t]\n\t" KERNEL_REG_FROM_T(k) \
  ".elseif " #k " == %c[Q]\n\t" \
  "sbbq %[top], %[v" #k "]\n\t" KERNEL_REG_FROM_V(k) \
  ".else\n\t" \
  "sbbq $0, %[v" #k "]\n\t" KERNEL_REG_FROM_V(k) \
  ".endif\n\t" \
  ".endif\n\t"
// clang-format on

template <uint32_t W>
struct RegisterAsm;

#define KERNEL_REG_ASM(N)                                                                                   \
  template <>                                                                                               \
  struct RegisterAsm<N> {                                                                                   \
    [[gnu::always_inline]] static void DifferenceThenSum(uint32_t* x, const uint32_t* y, uint64_t (&d)[N],  \
                                                         uint64_t& s0, uint8_t& carry, uint8_t& borrow) {   \
      uint64_t t;                                                                                           \
      asm volatile(KERNEL_REG_WORDS_##N(KERNEL_REG_DIFFERENCE) "setc %[borrow]\n\t" KERNEL_REG_WORDS_##N(   \
                       KERNEL_REG_SUM) "setc %[carry]"                                                      \
                   : KERNEL_REG_OPS_##N(d, d, "=&r"), [s0] "=&r"(s0), [t] "=&r"(t), [carry] "=&r"(carry),   \
                     [borrow] "=&r"(borrow)                                                                 \
                   : [x] "r"(x), [y] "r"(y)                                                                 \
                   : "cc", "memory");                                                                       \
    }                                                                                                       \
    [[gnu::always_inline]] static void SumAndDifferenceTo(uint32_t* x, const uint64_t (&y)[N], uint32_t* d, \
                                                          uint64_t& s0, uint64_t& d0, uint8_t& carry,       \
                                                          uint8_t& borrow) {                                \
      uint64_t t;                                                                                           \
      asm volatile(                                                                                         \
          KERNEL_REG_WORDS_##N(KERNEL_REG_DIFFERENCE_TO) "setc %[borrow]\n\t" KERNEL_REG_WORDS_##N(         \
              KERNEL_REG_SUM_OF) "setc %[carry]"                                                            \
          : [s0] "=&r"(s0), [d0] "=&r"(d0), [t] "=&r"(t), [carry] "=&r"(carry), [borrow] "=&r"(borrow)      \
          : [x] "r"(x), [d] "r"(d), KERNEL_REG_OPS_##N(y, y, "r")                                           \
          : "cc", "memory");                                                                                \
    }                                                                                                       \
    /* The chain, then 1 more at word 0 after a borrow out of the top; returns the carry out of that   */   \
    /* addition (the 1 runs past word 0: rare).                                                       */    \
    template <uint32_t Q, bool kStore, bool kHiMinusLo = false>                                             \
    [[gnu::always_inline]] static uint8_t Chain(uint64_t (&v)[N], uint64_t top, uint32_t* out) {            \
      uint64_t t;                                                                                           \
      uint8_t rare;                                                                                         \
      if constexpr (kStore) {                                                                               \
        asm volatile("xorl %k[t], %k[t]\n\t" KERNEL_REG_WORDS_##N(                                          \
                         KERNEL_REG_CHAIN) "movq 0(%[out]), %[t]\n\tadcq $0, %[t]\n\tmovq %[t], "           \
                                           "0(%[out])\n\tsetc %[rare]"                                      \
                     : KERNEL_REG_OPS_##N(v, v, "+r"), [t] "=&r"(t), [rare] "=r"(rare)                      \
                     : [top] "r"(top), [out] "r"(out), [Q] "i"(Q), [store] "i"(1), [neg] "i"(kHiMinusLo)    \
                     : "cc", "memory");                                                                     \
      } else {                                                                                              \
        asm("xorl %k[t], %k[t]\n\t" KERNEL_REG_WORDS_##N(KERNEL_REG_CHAIN) "adcq $0, %[v0]\n\tsetc %[rare]" \
            : KERNEL_REG_OPS_##N(v, v, "+r"), [t] "=&r"(t), [rare] "=r"(rare)                               \
            : [top] "r"(top), [out] "r"(out), [Q] "i"(Q), [store] "i"(0), [neg] "i"(kHiMinusLo)             \
            : "cc");                                                                                        \
      }                                                                                                     \
      return rare;                                                                                          \
    }                                                                                                       \
  };
KERNEL_REG_ASM(6)
KERNEL_REG_ASM(7)
#undef KERNEL_REG_ASM
#endif

}  // namespace kernels::element
