// The two butterfly positions of the SSA inner transforms (ssa/fixed_element.h) for W 64-bit words,
// with the shift by 2^c assembled out of place: the forward position (Gentleman-Sande) keeps the
// difference out of its element and writes the shifted difference into it; the inverse one
// (Cooley-Tukey) writes the shifted element into a buffer and the butterfly takes it from there.
// So each position passes over the words twice (the butterfly's chains, the shift's moves) instead
// of four times (butterfly, a shift into the padded buffer, its borrow chain, the word-0 fix-up), and
// the shift's moves go two words at a time.
//
// The shift. With x below 2^n (n = 64 W) and c = 64 q + r (0 < c < n), x 2^c = lo - hi
// (mod 2^n + 1), and with z = x << r (W + 1 words):
//   words q + 1 .. W - 1   z[w - q]            (lo alone; a borrow from word q may still run on)
//   words 0 .. q - 1       0 - z[W - q + w]    (-hi: the complement, plus 1 at word 0)
//   word q                 z[0] - z[W] - b     (b: hi's words below q are not all 0)
// and a borrow out of the top word means that 2^n + 1 is still to be added (the caller's part).
// z[i] = x[i] << r | x[i - 1] >> (64 - r) for 0 < i < W, z[0] = x[0] << r, z[W] = x[W - 1] >> (64 - r):
// on x86-64 two words at a time as 128-bit shifts (SSE2, which every x86-64 processor has; a shift by
// 64 gives 0 there, so r = 0 needs no case of its own), reading only words 0 .. W - 1 of x.
//
//   ShiftWords: out <- lo - hi of x 2^c, 0 < c < n (out and x apart; any 4-byte alignment); returns
//     the borrow out of the top.
//   ButterflyOut: a <- a + b in place, d <- a - b; ButterflyIn: a <- a + y, b <- a - y. Both return
//     the carry out of the sum and the borrow out of the difference. ADX path: one pass of butterfly
//     words (kernels/paired_chains.h), the sum on the carry flag and the difference on the overflow
//     flag; baseline path: an sbb chain for the difference, then an adc chain for the sum
//     (kernels/carry_chain.h); portable path: the same chains in C++.
// The path is a template parameter, as in kernels/ssa_element_chains.h.
//
// Dispatch: the inner level, a flag read once per outer element, as for the element chains; the
// outer positions (ssa/positions.cpp) follow KernelPath() per position (ShiftWordsOf) and call the
// butterfly through the kernel table (ButterflyWordsTo, kernels/butterfly_words.h).
//
// Cost per position, ns (AMD EPYC under KVM, one core, ADX path; a whole 64-element inner transform
// of random values, the four passes in place -> out of place):
//   inner forward, W = 6 / 11 / 21 / 22:  9.7 -> 11.0 / 15.2 -> 13.7 / 22.6 -> 19.3 / 23.5 -> 19.6
//   inner inverse, W = 6 / 11 / 21 / 22: 10.4 -> 11.9 / 15.2 -> 14.2 / 22.4 -> 20.2 / 23.5 -> 21.1
//   so the inner level takes them from W = 10 on (ssa/fixed_element.h, kFusedWords);
//   outer, whole transforms at 8,388,608 bits (ModDW 320): forward 4.9 -> 3.3 ms, inverse 6.2 -> 4.1 ms.
#pragma once

#include <cstdint>
#include <cstring>

#include "zel/carry_steps64.h"
#include "zel/kernels/carry_chain.h"
#include "zel/kernels/kernel_path.h"
#include "zel/kernels/paired_chains.h"
#include "zel/kernels/ssa_element_chains.h"
#include "zel/limb_pairs.h"

#if defined(QUADREL_KERNEL_ASM)
#include <emmintrin.h>
#endif

namespace kernels::element {

// Word i of z = x << r for 0 < i < W (r < 64), from limb pairs.
__attribute__((always_inline)) inline uint64_t ShiftedWord(const uint32_t* x, uint32_t i, uint32_t r) {
  return (LoadLimbPair(x + 2 * i) << r) | ((LoadLimbPair(x + 2 * i - 2) >> 1) >> (63 - r));
}

// Any count of words W >= 2 (the outer elements too), c = 64 q + r; kVector: the 128-bit moves.
template <bool kVector>
__attribute__((always_inline)) inline uint8_t ShiftWordsWith(uint32_t* out, const uint32_t* x, uint32_t W,
                                                             uint32_t q, uint32_t r) {
  uint32_t w = q + 1;
#if defined(QUADREL_KERNEL_ASM)
  const __m128i left = _mm_cvtsi32_si128(static_cast<int>(r));
  const __m128i right = _mm_cvtsi32_si128(static_cast<int>(64 - r));
  // words i, i + 1 of z: (x[i], x[i + 1]) << r | (x[i - 1], x[i]) >> (64 - r)
  auto pair = [&](uint32_t i) {
    const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 2 * i));
    const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 2 * i - 2));
    return _mm_or_si128(_mm_sll_epi64(upper, left), _mm_srl_epi64(lower, right));
  };
  if constexpr (kVector) {
    for (; w + 2 <= W; w += 2) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * w), pair(w - q));
  }
#endif
  for (; w < W; ++w) StoreLimbPair(out + 2 * w, ShiftedWord(x, w - q, r));
  w = 0;
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kVector) {
    const __m128i ones = _mm_set1_epi64x(-1);
    for (; w + 2 <= q; w += 2)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * w), _mm_xor_si128(pair(W - q + w), ones));
  }
#endif
  for (; w < q; ++w) StoreLimbPair(out + 2 * w, ~ShiftedWord(x, W - q + w, r));
  // -hi = its complement + 1: the 1 runs up while hi's words are 0
  uint8_t hiNonZero = 0;
  for (uint32_t i = 0; i < q; ++i) {
    const uint64_t v = LoadLimbPair(out + 2 * i) + 1;
    StoreLimbPair(out + 2 * i, v);
    if (v != 0) {
      hiNonZero = 1;
      break;
    }
  }
  const uint64_t z0 = LoadLimbPair(x) << r;
  const uint64_t zTop = (LoadLimbPair(x + 2 * W - 2) >> 1) >> (63 - r);
  uint64_t wordQ;
  uint8_t borrow = SubBorrow64(hiNonZero, z0, zTop, &wordQ);
  StoreLimbPair(out + 2 * q, wordQ);
  for (uint32_t i = q + 1; borrow && i < W; ++i) {
    const uint64_t v = LoadLimbPair(out + 2 * i);
    StoreLimbPair(out + 2 * i, v - 1);
    borrow = v == 0;
  }
  return borrow;
}

template <bool kVector>
__attribute__((always_inline)) inline uint8_t ShiftWordsOf(uint32_t* out, const uint32_t* x, uint32_t W,
                                                           uint32_t c) {
  return ShiftWordsWith<kVector>(out, x, W, c / 64, c % 64);
}

// The same with the word count and the word offset Q fixed at compile time: straight-line moves.
template <uint32_t W, uint32_t Q, CpuPath kPath>
__attribute__((always_inline)) inline uint8_t ShiftWordsAt(uint32_t* out, const uint32_t* x, uint32_t c) {
  return ShiftWordsWith<kPath != CpuPath::Portable>(out, x, W, Q, c % 64);
}

template <uint32_t W, CpuPath kPath>
__attribute__((always_inline)) inline uint8_t ShiftWords(uint32_t* out, const uint32_t* x, uint32_t c) {
  return ShiftWordsOf<kPath != CpuPath::Portable>(out, x, W, c);
}

}  // namespace kernels::element
