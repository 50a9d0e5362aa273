// The fixed-size carry chains of the SSA inner elements (ssa/fixed_element.h): W 64-bit words, one
// instantiation for each inner element size that the parameter tables reach (W = 6 .. 42).
//   Chain: out <- x ± y, the borrow (carry) out of the top: the adc/sbb chain of
//     kernels/carry_chain.h unrolled over W words, or C++ on the portable path.
//   SumAndDifference: a <- a + y and d <- a - y, both flags out (d may be y on the ADX path only);
//     ButterflyChains is it in place. ADX path: one pass of butterfly
//     words (kernels/paired_chains.h), the sum on the carry flag and the difference on the overflow
//     flag; baseline path: the difference through a stack copy d by an sbb chain, the sum by an adc
//     chain, then d copied to b in whole 64-bit words (so that each load finds the store before it);
//     portable path: the same in C++.
//   ShiftIn: the shift buffer's middle W + 1 words <- x << r (C++ on every path).
// The path is a template parameter: FixedElement runs a whole inner square on one instantiation.
//
// Dispatch: a flag, read once per outer element by the inner level (ssa/negacyclic_square.cpp), which
// then runs every butterfly and shift of that element's inner transforms on the one path; the kernels
// are inlined into the transforms' loops, where a call per butterfly through a pointer (some 1 ns)
// would cost a third of the chains of a 6-word butterfly (3 ns).
//
// Cost per 64-bit word, in time-stamp cycles (AMD EPYC under KVM, counter at 2.70 GHz; bench_zel_kernels,
// best of batches, in a -march=native build and in the portable one):
//   ButterflyChains, W = 6 / 21 / 42: adx 1.1 to 1.4 / 1.1 to 1.25 / 1.05 to 1.1; baseline 1.8 to
//   2.1 / 1.6 to 1.8 / 1.6 to 1.7; portable 1.85 to 2.2 / 1.6 to 2.1 / 1.7 to 1.8. Chain (one sbb
//   chain): 0.6 to 0.8, its C++ twin 0.7 to 0.8. ShiftIn: 0.7 to 0.8.
#pragma once

#include <cstdint>
#include <cstring>

#include "zel/carry_steps64.h"
#include "zel/kernels/carry_chain.h"
#include "zel/kernels/kernel_path.h"
#include "zel/kernels/paired_chains.h"
#include "zel/limb_pairs.h"

namespace kernels::element {

template <uint32_t W>
struct ShiftBuffer {
  uint64_t words[3 * W + 1] = {};
  uint64_t* middle() { return words + W; }
};

#if defined(QUADREL_KERNEL_ASM)
// clang-format off
// One unrolled chain of W words.
#define ELEMENT_CHAIN(op)                                  \
  uint64_t t;                                              \
  uint8_t flag;                                            \
  asm volatile(                                            \
      "xorl %k[t], %k[t]\n\t" /* clears CF */              \
      KERNEL_CHAIN_REPT(op, "%c[W]", "x", "y", "out")      \
      "setc %[flag]"                                       \
      : [t] "=&r"(t), [flag] "=r"(flag)                    \
      : [x] "r"(x), [y] "r"(y), [out] "r"(out), [W] "i"(W) \
      : "cc", "memory");                                   \
  return flag
// clang-format on
#endif

// out[0 .. W) <- x[0 .. W) - y[0 .. W) (kAdd: +) as 64-bit words at any 4-byte alignment; out may be
// x or y. Returns the borrow (carry) out of the top.
template <uint32_t W, bool kAdd, bool kPortable>
__attribute__((always_inline)) inline uint8_t Chain(void* out, const void* x, const void* y) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (!kPortable) {
    if constexpr (kAdd) {
      ELEMENT_CHAIN("adcq");
    } else {
      ELEMENT_CHAIN("sbbq");
    }
  }
#endif
  const auto* xs = static_cast<const uint8_t*>(x);
  const auto* ys = static_cast<const uint8_t*>(y);
  auto* os = static_cast<uint8_t*>(out);
  uint8_t c = 0;
#pragma GCC unroll 64
  for (uint32_t i = 0; i < W; ++i) {
    uint64_t u, v, s;
    std::memcpy(&u, xs + 8 * i, 8);
    std::memcpy(&v, ys + 8 * i, 8);
    c = kAdd ? AddCarry64(c, u, v, &s) : SubBorrow64(c, u, v, &s);
    std::memcpy(os + 8 * i, &s, 8);
  }
  return c;
}
#undef ELEMENT_CHAIN

// a <- a + y, d <- a - y over W words (pointers at the first word); the carry out of the sum and the
// borrow out of the difference. ADX: one pass of butterfly words, where d may be y; baseline: an sbb
// chain for the difference, then an adc chain for the sum; portable: the same in C++. Except on the
// ADX path d must be apart from a and y.
template <uint32_t W, CpuPath kPath>
__attribute__((always_inline)) inline void SumAndDifference(uint32_t* a, const uint32_t* y, uint32_t* d,
                                                            uint8_t* carry, uint8_t* borrow) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kPath == CpuPath::Adx) {
    uint64_t t, u, v;
    // clang-format off
    asm volatile(
        "xorl %k[t], %k[t]\n\t"  // clears CF and OF
        ".set chain_offset, 0\n\t"
        ".rept %c[W]\n\t"
        KERNEL_BUTTERFLY_WORD_TO("chain_offset", "a", "y", "d")
        ".set chain_offset, chain_offset + 8\n\t"
        ".endr\n\t"
        "setc %[carry]\n\t"
        "seto %[borrow]"
        : [t] "=&r"(t), [u] "=&r"(u), [v] "=&r"(v), [carry] "=&r"(*carry), [borrow] "=&r"(*borrow)
        : [a] "r"(a), [y] "r"(y), [d] "r"(d), [W] "i"(W)
        : "cc", "memory");
    // clang-format on
    return;
  }
  if constexpr (kPath == CpuPath::Baseline) {
    uint64_t t;
    // clang-format off
    asm volatile(
        "xorl %k[t], %k[t]\n\t"
        KERNEL_CHAIN_REPT("sbbq", "%c[W]", "a", "y", "d")
        "setc %[borrow]\n\t"
        "xorl %k[t], %k[t]\n\t"
        KERNEL_CHAIN_REPT("adcq", "%c[W]", "a", "y", "a")
        "setc %[carry]"
        : [t] "=&r"(t), [carry] "=&r"(*carry), [borrow] "=&r"(*borrow)
        : [a] "r"(a), [y] "r"(y), [d] "r"(d), [W] "i"(W)
        : "cc", "memory");
    // clang-format on
    return;
  }
#endif
  *borrow = Chain<W, false, true>(d, a, y);
  *carry = Chain<W, true, true>(a, a, y);
}

// The two chains of a butterfly of plain values in place: a <- a + b, b <- a - b as 64-bit words (a
// and b point at the elements' header words); returns the carry out of the sum and the borrow out of
// the difference. ADX: one pass, the difference stored over b's words as they are read; elsewhere
// the difference goes through a stack copy d, copied to b in whole 64-bit words (so that each load
// finds the store before it).
template <uint32_t W, CpuPath kPath>
__attribute__((always_inline)) inline void ButterflyChains(uint32_t* a, uint32_t* b, uint8_t* carry,
                                                           uint8_t* borrow) {
  if constexpr (kPath == CpuPath::Adx) {
    SumAndDifference<W, kPath>(a + 1, b + 1, b + 1, carry, borrow);
  } else {
    uint64_t d[W];
    SumAndDifference<W, kPath>(a + 1, b + 1, reinterpret_cast<uint32_t*>(d), carry, borrow);
#pragma GCC unroll 64
    for (uint32_t i = 0; i < W; ++i) StoreLimbPair(b + 1 + 2 * i, d[i]);
  }
}

// The buffer's middle W + 1 words <- x << r, 0 <= r < 64, x at any 4-byte alignment.
template <uint32_t W>
__attribute__((always_inline)) inline void ShiftIn(ShiftBuffer<W>& buffer, const uint32_t* x, uint32_t r) {
  // (below >> 1) >> (63 - r) is below >> (64 - r), and 0 for r = 0, without a branch on r
  uint64_t* z = buffer.middle();
  uint64_t below = 0;
#pragma GCC unroll 64
  for (uint32_t w = 0; w < W; ++w) {
    const uint64_t v = LoadLimbPair(x + 2 * w);
    z[w] = (v << r) | ((below >> 1) >> (63 - r));
    below = v;
  }
  z[W] = (below >> 1) >> (63 - r);
}

}  // namespace kernels::element
