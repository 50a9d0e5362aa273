// The rows of the classic square on 64-bit words (zel/square_classic.cpp): the multiply-add of a word
// x = A_k by the doubled words 2 A_m + (A_{m-1} >> 63), formed on the fly, into the result words.
//
// With mulx, adcx and adox (ADX path) the low halves of the products ride the carry flag against R and
// the high halves the overflow flag against the next low half. Only flag-neutral instructions sit
// between them (mulx, shrx, lea, mov, jrcxz), so the doubled word is formed with shrx and lea. The
// loop takes four words a turn (KERNEL_DOUBLED_ROW_TURN, shared by both kernels); a row whose count is
// not a multiple of four enters it at slot 4 - count % 4 (its first turn is short), so no row runs a
// loop of single words and the entry is a short chain of branches that repeats every four rows. The
// odd slots keep the previous word and the carry in the other register of each pair, so their
// entries move them there first.
//   AddMulDoubledWords: R[m] += x * (A_m << 1 | A_{m-1} >> 63) for `count` words m (count >= 1), the
//     carry word chained in and out; `previous` is A_{m-1} on entry and the last word read on return.
//   SquareRow64Whole: the whole 64-bit row k of an even-length operand in one pass, `count` = n-k-1
//     >= 1 words above A_k (rp at result word 2k, ap at A_k): R[2k] += A_k^2 starts both chains (its
//     high half rides the overflow flag into word 1, whose doubled word takes no bit from below), the
//     words go as in AddMulDoubledWords, the top word adds A_k times the bit shifted out of A_{n-1} (a
//     product below 2^64), and the carry word goes into word n+k+1, which no earlier row reached.
// The portable twins, which also run on x86-64 without ADX, take the same steps in C++ on 128-bit
// products.
//
// Dispatch: the kernel table (kernels/kernel_table.h). Each call is one row of the square (a function
// call per row already), so the indirect call costs nothing beside the row's work.
//
// Cost per 64-bit word, in time-stamp cycles (AMD EPYC under KVM, counter at 2.70 GHz; bench_zel_kernels,
// best of batches, in a -march=native build and in the portable one):
//   AddMulDoubledWords, adx, 15 / 63 / 1,023 words: 1.9 to 2.1 / 1.5 to 1.75 / 1.45 to 1.6; the C++
//   twin 2.4 to 2.9 / 2.3 to 3.1 / 2.4 to 2.9. SquareRow64Whole (count + 1 words), adx 1.8 to 2.0 /
//   1.5 to 1.7 / 1.45 to 1.6; the C++ twin 2.7 to 3.0 / 2.6 to 2.9 / 2.6 to 2.9. Through the table:
//   the same as the assembly called directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel/kernels/kernel_path.h"
#include "zel/kernels/kernel_table.h"
#include "zel/limb_pairs.h"

namespace kernels {

inline uint64_t AddMulDoubledWordsPortable(uint32_t* rp, const uint32_t* ap, size_t count, uint64_t x,
                                           uint64_t carry, uint64_t* previous) {
  uint64_t prev = *previous;
  for (size_t m = 0; m < count; ++m) {
    const uint64_t am = LoadLimbPair(ap + 2 * m);
    const uint64_t v = (am << 1) | (prev >> 63);
    prev = am;
    const unsigned __int128 t = static_cast<unsigned __int128>(x) * v + LoadLimbPair(rp + 2 * m) + carry;
    StoreLimbPair(rp + 2 * m, static_cast<uint64_t>(t));
    carry = static_cast<uint64_t>(t >> 64);
  }
  *previous = prev;
  return carry;
}

inline void SquareRow64WholePortable(uint32_t* rp, const uint32_t* ap, size_t count) {
  const uint64_t x = LoadLimbPair(ap);
  // word 0 of the row: A_k itself (the diagonal square)
  unsigned __int128 t = static_cast<unsigned __int128>(x) * x + LoadLimbPair(rp);
  StoreLimbPair(rp, static_cast<uint64_t>(t));
  uint64_t previous = 0;  // no bit from below into word 1
  uint64_t carry =
      AddMulDoubledWordsPortable(rp + 2, ap + 2, count, x, static_cast<uint64_t>(t >> 64), &previous);
  // the top word: the bit shifted out of A_{n-1}, then the carry word
  uint32_t* top = rp + 2 + 2 * count;
  t = static_cast<unsigned __int128>(x) * (previous >> 63) + LoadLimbPair(top) + carry;
  StoreLimbPair(top, static_cast<uint64_t>(t));
  StoreLimbPair(top + 2, static_cast<uint64_t>(t >> 64));
}

#if defined(QUADREL_KERNEL_ASM)
// clang-format off
// One turn of four words; the row's own entry jumps to slot 21, 22 or 23 for a short first turn. rcx
// counts up to 0 in words; the loop leaves at label `done`.
#define KERNEL_DOUBLED_ROW_TURN(done)               \
  ".p2align 4\n"                                    \
  "1:\n\t"                                          \
  "mov (%[aEnd],%%rcx,8), %[a0]\n\t"                \
  "shrx %[c63], %[prev], %[v]\n\t"                  \
  "lea (%[v],%[a0],2), %[v]\n\t"                    \
  "mulx %[v], %[lo], %[h1]\n\t"                     \
  "adox %[carry], %[lo]\n\t"                        \
  "adcx (%[rEnd],%%rcx,8), %[lo]\n\t"               \
  "mov %[lo], (%[rEnd],%%rcx,8)\n"                  \
  "21:\n\t"                                         \
  "mov 8(%[aEnd],%%rcx,8), %[prev]\n\t"             \
  "shrx %[c63], %[a0], %[v]\n\t"                    \
  "lea (%[v],%[prev],2), %[v]\n\t"                  \
  "mulx %[v], %[lo], %[carry]\n\t"                  \
  "adox %[h1], %[lo]\n\t"                           \
  "adcx 8(%[rEnd],%%rcx,8), %[lo]\n\t"              \
  "mov %[lo], 8(%[rEnd],%%rcx,8)\n"                 \
  "22:\n\t"                                         \
  "mov 16(%[aEnd],%%rcx,8), %[a0]\n\t"              \
  "shrx %[c63], %[prev], %[v]\n\t"                  \
  "lea (%[v],%[a0],2), %[v]\n\t"                    \
  "mulx %[v], %[lo], %[h1]\n\t"                     \
  "adox %[carry], %[lo]\n\t"                        \
  "adcx 16(%[rEnd],%%rcx,8), %[lo]\n\t"             \
  "mov %[lo], 16(%[rEnd],%%rcx,8)\n"                \
  "23:\n\t"                                         \
  "mov 24(%[aEnd],%%rcx,8), %[prev]\n\t"            \
  "shrx %[c63], %[a0], %[v]\n\t"                    \
  "lea (%[v],%[prev],2), %[v]\n\t"                  \
  "mulx %[v], %[lo], %[carry]\n\t"                  \
  "adox %[h1], %[lo]\n\t"                           \
  "adcx 24(%[rEnd],%%rcx,8), %[lo]\n\t"             \
  "mov %[lo], 24(%[rEnd],%%rcx,8)\n\t"              \
  "lea 4(%%rcx), %%rcx\n\t"                         \
  "jrcxz " done "\n\t"                              \
  "jmp 1b\n"
// clang-format on

[[gnu::always_inline]] inline uint64_t AddMulDoubledWordsAdx(uint32_t* rp, const uint32_t* ap, size_t count,
                                                             uint64_t x, uint64_t carry, uint64_t* previous) {
  uint64_t prev = *previous, a0, v, lo, h1, zero;
  const uint32_t* aEnd = ap + 2 * count;
  uint32_t* rEnd = rp + 2 * count;
  const uint64_t entry = (4 - count % 4) % 4;
  int64_t index = -static_cast<int64_t>((count + 3) & ~size_t{3});
  // clang-format off
  __asm__ volatile(
      "cmp $1, %[entry]\n\t"
      "je 11f\n\t"
      "cmp $2, %[entry]\n\t"
      "je 12f\n\t"
      "cmp $3, %[entry]\n\t"
      "je 13f\n\t"
      "xor %k[zero], %k[zero]\n\t"  // also clears CF and OF
      "jmp 1f\n"
      "11:\n\t"
      "mov %[prev], %[a0]\n\t"
      "mov %[carry], %[h1]\n\t"
      "xor %k[zero], %k[zero]\n\t"
      "jmp 21f\n"
      "12:\n\t"
      "xor %k[zero], %k[zero]\n\t"
      "jmp 22f\n"
      "13:\n\t"
      "mov %[prev], %[a0]\n\t"
      "mov %[carry], %[h1]\n\t"
      "xor %k[zero], %k[zero]\n\t"
      "jmp 23f\n"
      KERNEL_DOUBLED_ROW_TURN("2f")
      "2:\n\t"
      "adox %[zero], %[carry]\n\t"
      "adcx %[zero], %[carry]\n\t"
      : [prev] "+&r"(prev), [carry] "+&r"(carry),
        "+&c"(index), [a0] "=&r"(a0), [v] "=&r"(v), [lo] "=&r"(lo), [h1] "=&r"(h1), [zero] "=&r"(zero)
      : [aEnd] "r"(aEnd), [rEnd] "r"(rEnd), "d"(x), [c63] "r"(uint64_t{63}), [entry] "r"(entry)
      : "cc", "memory");
  // clang-format on
  *previous = prev;
  return carry;
}

[[gnu::always_inline]] inline void SquareRow64WholeAdx(uint32_t* rp, const uint32_t* ap, size_t count) {
  uint64_t prev, carry, a0, v, lo, h1, zero;
  const uint32_t* aEnd = ap + 2 + 2 * count;
  uint32_t* rEnd = rp + 2 + 2 * count;
  const uint64_t entry = (4 - count % 4) % 4;
  uint64_t index = -((count + 3) & ~size_t{3});
  uint64_t x = LoadLimbPair(ap);
  // clang-format off
  __asm__ volatile(
      "cmp $1, %[entry]\n\t"
      "je 41f\n\t"
      "cmp $2, %[entry]\n\t"
      "je 42f\n\t"
      "cmp $3, %[entry]\n\t"
      "je 43f\n\t"
      "40:\n"
      "xor %k[zero], %k[zero]\n\t"
      "mov %[zero], %[prev]\n\t"
      "mulx %%rdx, %[lo], %[carry]\n\t"
      "adcx (%[rp]), %[lo]\n\t"
      "mov %[lo], (%[rp])\n\t"
      "jmp 1f\n\t"
      "41:\n"
      "xor %k[zero], %k[zero]\n\t"
      "mov %[zero], %[a0]\n\t"
      "mulx %%rdx, %[lo], %[h1]\n\t"
      "adcx (%[rp]), %[lo]\n\t"
      "mov %[lo], (%[rp])\n\t"
      "jmp 21f\n\t"
      "42:\n"
      "xor %k[zero], %k[zero]\n\t"
      "mov %[zero], %[prev]\n\t"
      "mulx %%rdx, %[lo], %[carry]\n\t"
      "adcx (%[rp]), %[lo]\n\t"
      "mov %[lo], (%[rp])\n\t"
      "jmp 22f\n\t"
      "43:\n"
      "xor %k[zero], %k[zero]\n\t"
      "mov %[zero], %[a0]\n\t"
      "mulx %%rdx, %[lo], %[h1]\n\t"
      "adcx (%[rp]), %[lo]\n\t"
      "mov %[lo], (%[rp])\n\t"
      "jmp 23f\n\t"
      KERNEL_DOUBLED_ROW_TURN("9f")
      "9:\n"
      "shrx %[c63], %[prev], %[v]\n\t"
      "mulx %[v], %[lo], %[h1]\n\t"
      "adox %[carry], %[lo]\n\t"
      "adcx (%[rEnd]), %[lo]\n\t"
      "mov %[lo], (%[rEnd])\n\t"
      "adox %[zero], %[h1]\n\t"
      "adcx %[zero], %[h1]\n\t"
      "mov %[h1], 8(%[rEnd])\n\t"
      : [prev] "=&r"(prev), [carry] "=&r"(carry),
        "+&c"(index), [a0] "=&r"(a0), [v] "=&r"(v), [lo] "=&r"(lo), [h1] "=&r"(h1), [zero] "=&r"(zero),
        "+&d"(x)
      : [aEnd] "r"(aEnd), [rEnd] "r"(rEnd), [rp] "r"(rp), [c63] "r"(uint64_t{63}), [entry] "r"(entry)
      : "cc", "memory");
  // clang-format on
}
#undef KERNEL_DOUBLED_ROW_TURN
#endif

// The entries.
[[gnu::always_inline]] inline uint64_t AddMulDoubledWords(uint32_t* rp, const uint32_t* ap, size_t count,
                                                          uint64_t x, uint64_t carry, uint64_t* previous) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kCpuPathFixed) return AddMulDoubledWordsAdx(rp, ap, count, x, carry, previous);
#endif
  return g_kernelTable.addMulDoubledWords(rp, ap, count, x, carry, previous);
}
[[gnu::always_inline]] inline void SquareRow64Whole(uint32_t* rp, const uint32_t* ap, size_t count) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kCpuPathFixed) return SquareRow64WholeAdx(rp, ap, count);
#endif
  g_kernelTable.squareRow64Whole(rp, ap, count);
}

}  // namespace kernels
