// The two chains of the SSA outer butterfly over any count of 64-bit words: x <- x + y and
// y <- x - y (ButterflyWords), or the difference to a third place d (ButterflyWordsTo, for the
// positions whose shift is assembled out of place, ssa/positions.cpp), the carry out of the sum and
// the borrow out of the difference returned. With ADX both
// chains run in one paired walk (kernels/paired_chains.h): the sum on the carry flag (adcx), the
// difference on the overflow flag as ~(~x + y). The portable twin, which also runs on x86-64 without
// ADX, keeps both chains in one C++ loop of 64-bit add-with-carry and subtract-with-borrow steps.
//
// Dispatch: the kernel table (kernels/kernel_table.h). The outer butterfly is a function of its own
// (Butterfly, ssa/butterfly.cpp) called once per element pair on elements of 320 limbs and more in
// the runs that matter, so one indirect call per butterfly does not count.
//
// Cost per 64-bit word, in time-stamp cycles (AMD EPYC under KVM, counter at 2.70 GHz; bench_zel_kernels,
// best of batches, in a -march=native build and in the portable one):
//   adx, 6 / 160 / 1,536 words: 2.4 / 1.2 / 1.2; the C++ twin 2.7 / 2.2 to 2.8 / 2.1 to 2.7.
//   Through the table's pointer: the same within the noise (6 words 2.0 to 2.2, 160 words 1.1 to 1.3).
#pragma once

#include <cstdint>

#include "zel/carry_steps64.h"
#include "zel/kernels/kernel_path.h"
#include "zel/kernels/kernel_table.h"
#include "zel/kernels/paired_chains.h"
#include "zel/limb_pairs.h"

namespace kernels {

inline void ButterflyWordsToPortable(uint32_t* x, const uint32_t* y, uint32_t* d, uint64_t words,
                                     uint8_t* carry, uint8_t* borrow) {
  uint8_t c = 0, b = 0;
  for (uint64_t i = 0; i < 2 * words; i += 2) {
    const uint64_t u = LoadLimbPair(x + i), v = LoadLimbPair(y + i);
    uint64_t s, e;
    c = AddCarry64(c, u, v, &s);
    b = SubBorrow64(b, u, v, &e);
    StoreLimbPair(x + i, s);
    StoreLimbPair(d + i, e);
  }
  *carry = c;
  *borrow = b;
}

inline void ButterflyWordsPortable(uint32_t* x, uint32_t* y, uint64_t words, uint8_t* carry,
                                   uint8_t* borrow) {
  ButterflyWordsToPortable(x, y, y, words, carry, borrow);
}

#if defined(QUADREL_KERNEL_ASM)
// The count of single words goes to rcx before the flags are cleared; after that nothing but the
// two chains writes a flag (mov, lea and jrcxz leave them).
[[gnu::always_inline]] inline void ButterflyWordsAdx(uint32_t* x, uint32_t* y, uint64_t words, uint8_t* carry,
                                                     uint8_t* borrow) {
  uint64_t u, v, t, blocks = words / 4;
  uint64_t single = words % 4;
  // clang-format off
#define KERNEL_BUTTERFLY_XY(off) KERNEL_BUTTERFLY_WORD(off, "x", "y")
#define KERNEL_BUTTERFLY_ADVANCE(bytes) "leaq " bytes "(%[x]), %[x]\n\tleaq " bytes "(%[y]), %[y]\n\t"
  asm volatile(
      "xchgq %[single], %%rcx\n\t"  // rcx: the single words first, then the blocks
      "xorl %k[u], %k[u]\n\t"       // clears CF and OF
      KERNEL_PAIRED_WALK(KERNEL_BUTTERFLY_XY, KERNEL_BUTTERFLY_ADVANCE, "%[single]")
      "setc %[c]\n\t"
      "seto %[b]\n\t"
      : [x] "+r"(x), [y] "+r"(y), "+c"(blocks), [single] "+r"(single), [u] "=&r"(u), [v] "=&r"(v),
        [t] "=&r"(t), [c] "=&r"(*carry), [b] "=&r"(*borrow)
      :
      : "cc", "memory");
#undef KERNEL_BUTTERFLY_ADVANCE
#undef KERNEL_BUTTERFLY_XY
  // clang-format on
}
#endif

#if defined(QUADREL_KERNEL_ASM)
[[gnu::always_inline]] inline void ButterflyWordsToAdx(uint32_t* x, const uint32_t* y, uint32_t* d,
                                                       uint64_t words, uint8_t* carry, uint8_t* borrow) {
  uint64_t u, v, t, blocks = words / 4;
  uint64_t single = words % 4;
  // clang-format off
#define KERNEL_BUTTERFLY_XYD(off) KERNEL_BUTTERFLY_WORD_TO(off, "x", "y", "d")
#define KERNEL_BUTTERFLY_ADVANCE3(bytes) \
  "leaq " bytes "(%[x]), %[x]\n\tleaq " bytes "(%[y]), %[y]\n\tleaq " bytes "(%[d]), %[d]\n\t"
  asm volatile(
      "xchgq %[single], %%rcx\n\t"
      "xorl %k[u], %k[u]\n\t"
      KERNEL_PAIRED_WALK(KERNEL_BUTTERFLY_XYD, KERNEL_BUTTERFLY_ADVANCE3, "%[single]")
      "setc %[c]\n\t"
      "seto %[b]\n\t"
      : [x] "+r"(x), [y] "+r"(y), [d] "+r"(d), "+c"(blocks), [single] "+r"(single), [u] "=&r"(u), [v] "=&r"(v),
        [t] "=&r"(t), [c] "=&r"(*carry), [b] "=&r"(*borrow)
      :
      : "cc", "memory");
#undef KERNEL_BUTTERFLY_ADVANCE3
#undef KERNEL_BUTTERFLY_XYD
  // clang-format on
}
#endif

// The entry: words >= 1, x and y apart.
[[gnu::always_inline]] inline void ButterflyWords(uint32_t* x, uint32_t* y, uint64_t words, uint8_t* carry,
                                                  uint8_t* borrow) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kCpuPathFixed) return ButterflyWordsAdx(x, y, words, carry, borrow);
#endif
  g_kernelTable.butterflyWords(x, y, words, carry, borrow);
}

// The entry: words >= 1; d apart from x and y.
[[gnu::always_inline]] inline void ButterflyWordsTo(uint32_t* x, const uint32_t* y, uint32_t* d,
                                                    uint64_t words, uint8_t* carry, uint8_t* borrow) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kCpuPathFixed) return ButterflyWordsToAdx(x, y, d, words, carry, borrow);
#endif
  g_kernelTable.butterflyWordsTo(x, y, d, words, carry, borrow);
}

}  // namespace kernels
