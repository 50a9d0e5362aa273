// The adc/sbb carry chain: d <- x + y (adc) or x - y (sbb) over 64-bit words, the carry or borrow
// out of the top word returned. One chain runs on the carry flag from word 0 up; every x86-64
// processor has adc and sbb, so the assembly runs on the baseline and the ADX path alike.
//
// The chain's word step is written once (KERNEL_CHAIN_WORD) and repeated in two forms:
//   - unrolled over a fixed count N by the assembler (KERNEL_CHAIN_REPT), for the fixed sizes of the
//     Karatsuba register levels and of the SSA inner elements (kernels/karatsuba_levels.h,
//     kernels/ssa_element_chains.h), which wrap it with their own flag set-up and carry read-out;
//   - a loop over any count (AddWordsAdc, SubWordsSbb): the count % 4 single words first, then four
//     words a turn; the loop counters use lea, dec and jrcxz, which leave the carry flag alone (the
//     compiler's own add-with-carry loops round-trip every word through the stack).
// The portable twins (AddWordsPortable, SubWordsPortable) run the same chain in C++.
//
// Dispatch: the kernel table (kernels/kernel_table.h). The limb passes (zel/limb_passes.h) run the
// chains on a few to a few thousand words at every Karatsuba and Toom-3 level and in the SSA element
// arithmetic; through the table (a call through a pointer where the flag inlined the assembly) the
// portable program measured the same: Karatsuba at 1,040,000 bits 6.87 against 7.07 ms best, 7.38
// against 7.22 median; Toom-3 at 746,496 bits 2.84 against 2.81 ms; SSA at 8,388,608 bits 39.7 against
// 40.8 ms (5 interleaved rounds, the chains and the paired passes of kernels/dual_pass.h together).
//
// Cost per 64-bit word, in time-stamp cycles (AMD EPYC under KVM, counter at 2.70 GHz; bench_zel_kernels,
// best of batches, in a -march=native build and in the portable one):
//   adc chain, 16 / 64 / 512 words: 0.7 / 0.6 / 0.7; the C++ twin 1.4 / 2.0 / 2.2.
//   Through a function pointer (as the table would call it): 16 words 0.6 to 0.8, the same as inline.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel/carry_steps64.h"
#include "zel/kernels/kernel_path.h"
#include "zel/kernels/kernel_table.h"
#include "zel/limb_pairs.h"

// clang-format off
// One word of the chain: d[off] <- x[off] op y[off] with the carry flag, op adcq or sbbq. x, y and d
// name the pointer operands; %[t] is a scratch register operand.
#define KERNEL_CHAIN_WORD(op, off, x, y, d) \
  "movq " off "(%[" x "]), %[t]\n\t"       \
  op " " off "(%[" y "]), %[t]\n\t"        \
  "movq %[t], " off "(%[" d "])\n\t"
// The word step repeated `count` times (an assembler expression, such as "%c[N]"), at byte offsets
// chain_offset = 0, 8, 16, ...
#define KERNEL_CHAIN_REPT(op, count, x, y, d)        \
  ".set chain_offset, 0\n\t"                         \
  ".rept " count "\n\t"                              \
  KERNEL_CHAIN_WORD(op, "chain_offset", x, y, d)     \
  ".set chain_offset, chain_offset + 8\n\t"          \
  ".endr\n\t"
// clang-format on

namespace kernels {

inline uint32_t AddWordsPortable(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  uint8_t c = 0;
  for (size_t i = 0; i < 2 * words; i += 2) {
    uint64_t s;
    c = AddCarry64(c, LoadLimbPair(x + i), LoadLimbPair(y + i), &s);
    StoreLimbPair(d + i, s);
  }
  return c;
}

inline uint32_t SubWordsPortable(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  uint8_t c = 0;
  for (size_t i = 0; i < 2 * words; i += 2) {
    uint64_t s;
    c = SubBorrow64(c, LoadLimbPair(x + i), LoadLimbPair(y + i), &s);
    StoreLimbPair(d + i, s);
  }
  return c;
}

#if defined(QUADREL_KERNEL_ASM)
// clang-format off
#define KERNEL_CHAIN_LOOP(op)                                                                           \
  uint64_t flag = 0, t;                                                                                 \
  size_t single = words & 3, blocks = words >> 2;                                                       \
  asm volatile(                                                                                         \
      "xorl %k[flag], %k[flag]\n\t"                                                                     \
      "testq %[single], %[single]\n\t"                                                                  \
      "jz 2f\n"                                                                                         \
      "1:\n\t"                                                                                          \
      KERNEL_CHAIN_WORD(op, "", "x", "y", "d")                                                          \
      "leaq 8(%[x]), %[x]\n\tleaq 8(%[y]), %[y]\n\tleaq 8(%[d]), %[d]\n\t"                              \
      "decq %[single]\n\t"                                                                              \
      "jnz 1b\n"                                                                                        \
      "2:\n\t"                                                                                          \
      "jrcxz 4f\n"                                                                                      \
      "3:\n\t"                                                                                          \
      KERNEL_CHAIN_WORD(op, "", "x", "y", "d")                                                          \
      KERNEL_CHAIN_WORD(op, "8", "x", "y", "d")                                                         \
      KERNEL_CHAIN_WORD(op, "16", "x", "y", "d")                                                        \
      KERNEL_CHAIN_WORD(op, "24", "x", "y", "d")                                                        \
      "leaq 32(%[x]), %[x]\n\tleaq 32(%[y]), %[y]\n\tleaq 32(%[d]), %[d]\n\t"                           \
      "decq %%rcx\n\t"                                                                                  \
      "jnz 3b\n"                                                                                        \
      "4:\n\t"                                                                                          \
      "setc %b[flag]"                                                                                   \
      : [flag] "=&r"(flag), [t] "=&r"(t), [x] "+r"(x), [y] "+r"(y), [d] "+r"(d), [single] "+r"(single), \
        "+c"(blocks)                                                                                    \
      :                                                                                                 \
      : "cc", "memory");                                                                                \
  return static_cast<uint32_t>(flag)
// clang-format on

// d <- x + y over `words` 64-bit words (two limbs each); returns the carry out.
inline uint32_t AddWordsAdc(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  KERNEL_CHAIN_LOOP("adcq");
}
// d <- x - y over `words` 64-bit words; returns the borrow out.
inline uint32_t SubWordsSbb(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  KERNEL_CHAIN_LOOP("sbbq");
}
#undef KERNEL_CHAIN_LOOP
#endif

// The entries: d <- x ± y over `words` words, d the same as x or y or apart from both.
[[gnu::always_inline]] inline uint32_t AddWords(uint32_t* d, const uint32_t* x, const uint32_t* y,
                                                size_t words) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kCpuPathFixed) return AddWordsAdc(d, x, y, words);
#endif
  return g_kernelTable.addWords(d, x, y, words);
}
[[gnu::always_inline]] inline uint32_t SubWords(uint32_t* d, const uint32_t* x, const uint32_t* y,
                                                size_t words) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kCpuPathFixed) return SubWordsSbb(d, x, y, words);
#endif
  return g_kernelTable.subWords(d, x, y, words);
}

}  // namespace kernels
