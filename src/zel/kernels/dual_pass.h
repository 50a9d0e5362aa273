// Two additions or subtractions in one walk: d <- d ± x ± y over 64-bit words, the carries (or
// borrows) out of the top returned. With ADX the x chain runs on the carry flag (adcx) and the y chain
// on the overflow flag (adox) in one paired walk (kernels/paired_chains.h); a subtraction adds the
// complement with an initial carry of 1 (d - x = d + ~x + 1), so the flags start at 1 for it and its
// borrow out is 1 minus the carry out. The twins run the two chains one after the other
// (kernels/carry_chain.h: adc/sbb on x86-64 without ADX, C++ on the portable path).
//
// Dispatch: the kernel table (kernels/kernel_table.h); measured with the chains of
// kernels/carry_chain.h (see there): through the table the portable program runs as fast as with the
// assembly inlined behind a flag.
//
// Cost per 64-bit word, in time-stamp cycles (AMD EPYC under KVM, counter at 2.70 GHz; bench_zel_kernels,
// best of batches, in a -march=native build and in the portable one):
//   adx, 16 / 64 / 512 words: 1.05 / 0.8 / 0.8; two adc chains 1.6 / 1.3 / 1.45; two C++ chains 3.2 /
//   3.9 / 4.3.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel/kernels/carry_chain.h"
#include "zel/kernels/kernel_path.h"
#include "zel/kernels/kernel_table.h"
#include "zel/kernels/paired_chains.h"

namespace kernels {

// The twins: two chains one after the other, on the adc/sbb chains (baseline path) or in C++.
template <bool kAdc>
inline uint32_t AddAddWordsTwoPasses(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kAdc) return AddWordsAdc(d, d, x, words) + AddWordsAdc(d, d, y, words);
#endif
  return AddWordsPortable(d, d, x, words) + AddWordsPortable(d, d, y, words);
}
template <bool kAdc>
inline uint32_t SubSubWordsTwoPasses(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kAdc) return SubWordsSbb(d, d, x, words) + SubWordsSbb(d, d, y, words);
#endif
  return SubWordsPortable(d, d, x, words) + SubWordsPortable(d, d, y, words);
}
template <bool kAdc>
inline int32_t AddSubWordsTwoPasses(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kAdc) {
    return static_cast<int32_t>(AddWordsAdc(d, d, x, words)) -
           static_cast<int32_t>(SubWordsSbb(d, d, y, words));
  }
#endif
  return static_cast<int32_t>(AddWordsPortable(d, d, x, words)) -
         static_cast<int32_t>(SubWordsPortable(d, d, y, words));
}

#if defined(QUADREL_KERNEL_ASM)
// clang-format off
// One word: d += x (or ~x) on the carry flag, then += y (or ~y) on the overflow flag.
#define KERNEL_DUAL_WORD(off, notx, noty) \
  "movq " off "(%[d]), %[t]\n\t"          \
  "movq " off "(%[x]), %[u]\n\t" notx     \
  "adcxq %[u], %[t]\n\t"                  \
  "movq " off "(%[y]), %[u]\n\t" noty     \
  "adoxq %[u], %[t]\n\t"                  \
  "movq %[t], " off "(%[d])\n\t"
#define KERNEL_DUAL_WORD_ADD_ADD(off) KERNEL_DUAL_WORD(off, "", "")
#define KERNEL_DUAL_WORD_SUB_SUB(off) KERNEL_DUAL_WORD(off, "notq %[u]\n\t", "notq %[u]\n\t")
#define KERNEL_DUAL_WORD_ADD_SUB(off) KERNEL_DUAL_WORD(off, "", "notq %[u]\n\t")
#define KERNEL_DUAL_ADVANCE(bytes) \
  "leaq " bytes "(%[x]), %[x]\n\tleaq " bytes "(%[y]), %[y]\n\tleaq " bytes "(%[d]), %[d]\n\t"
// `init` sets both flags; the carry flag and the overflow flag come out in cf and of.
#define KERNEL_DUAL_PASS(init, WORD)                                                                  \
  uint64_t cf, of, t, u, rcx;                                                                         \
  const size_t single = words & 3, blocks = words >> 2;                                               \
  asm volatile(init                                                                                   \
               "movq %[single], %%rcx\n\t"                                                            \
               KERNEL_PAIRED_WALK(WORD, KERNEL_DUAL_ADVANCE, "%[blocks]")                             \
               "movl $0, %k[cf]\n\tmovl $0, %k[of]\n\t"                                               \
               "setc %b[cf]\n\tseto %b[of]"                                                           \
               : [cf] "=&r"(cf), [of] "=&r"(of), [t] "=&r"(t), [u] "=&r"(u), [x] "+r"(x), [y] "+r"(y), \
                 [d] "+r"(d), "=&c"(rcx)                                                              \
               : [single] "r"(single), [blocks] "r"(blocks)                                           \
               : "cc", "memory");                                                                     \
  (void)rcx
// Flag set-ups: both clear; OF = 1 (0x7fff... + 1 overflows) with CF = 0; both 1.
#define KERNEL_FLAGS_CLEAR "xorl %k[t], %k[t]\n\t"
#define KERNEL_OF_SET "movabsq $0x7fffffffffffffff, %[t]\n\taddq $1, %[t]\n\t"
#define KERNEL_OF_CF_SET KERNEL_OF_SET "stc\n\t"
// clang-format on

// d <- d + x + y; returns the carries out of the top (0, 1 or 2). words >= 1.
inline uint32_t AddAddWordsAdx(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  KERNEL_DUAL_PASS(KERNEL_FLAGS_CLEAR, KERNEL_DUAL_WORD_ADD_ADD);
  return static_cast<uint32_t>(cf + of);
}
// d <- d - x - y; returns the borrows out of the top (0, 1 or 2). words >= 1.
inline uint32_t SubSubWordsAdx(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  KERNEL_DUAL_PASS(KERNEL_OF_CF_SET, KERNEL_DUAL_WORD_SUB_SUB);
  return static_cast<uint32_t>(2 - cf - of);
}
// d <- d + x - y; returns the net carry out of the top (-1, 0 or 1). words >= 1.
inline int32_t AddSubWordsAdx(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  KERNEL_DUAL_PASS(KERNEL_OF_SET, KERNEL_DUAL_WORD_ADD_SUB);
  return static_cast<int32_t>(cf + of) - 1;
}
#undef KERNEL_OF_CF_SET
#undef KERNEL_OF_SET
#undef KERNEL_FLAGS_CLEAR
#undef KERNEL_DUAL_PASS
#undef KERNEL_DUAL_ADVANCE
#undef KERNEL_DUAL_WORD_ADD_SUB
#undef KERNEL_DUAL_WORD_SUB_SUB
#undef KERNEL_DUAL_WORD_ADD_ADD
#undef KERNEL_DUAL_WORD
#endif

// The entries (words >= 1).
[[gnu::always_inline]] inline uint32_t AddAddWords(uint32_t* d, const uint32_t* x, const uint32_t* y,
                                                   size_t words) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kCpuPathFixed) return AddAddWordsAdx(d, x, y, words);
#endif
  return g_kernelTable.addAddWords(d, x, y, words);
}
[[gnu::always_inline]] inline uint32_t SubSubWords(uint32_t* d, const uint32_t* x, const uint32_t* y,
                                                   size_t words) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kCpuPathFixed) return SubSubWordsAdx(d, x, y, words);
#endif
  return g_kernelTable.subSubWords(d, x, y, words);
}
[[gnu::always_inline]] inline int32_t AddSubWords(uint32_t* d, const uint32_t* x, const uint32_t* y,
                                                  size_t words) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kCpuPathFixed) return AddSubWordsAdx(d, x, y, words);
#endif
  return g_kernelTable.addSubWords(d, x, y, words);
}

}  // namespace kernels
