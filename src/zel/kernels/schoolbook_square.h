// The schoolbook square of the SSA element sizes (ssa/schoolbook_square.cpp), for one fixed limb count.
//
// Portable twin: one product column at a time on 64-bit words. Column w collects a_i * a_j over
// i + j = w, doubles the off-diagonal part and adds a_(w/2)^2, in a three-word accumulator (a column
// of W words sums at most W products below 2^128, doubled); each output word is written once, so the
// product occupies exactly 2 * count limbs even when count is odd.
//
// ADX path, even counts (W = count / 2 words, W >= 2): straight-line mulx, adcx and adox, first the
// off-diagonal products once, row i adding a_i * a_j (j > i) into t[i + j], the low halves on the
// carry flag against t and the high halves on the overflow flag against the next low half; then one
// pass doubles t on the carry flag and adds the diagonal squares a_k^2 on the overflow flag. Odd counts
// and the other paths run the twin (on x86-64 without ADX, the compiler's mul).
//
// Dispatch: a flag, read once per square. The entry is inlined into the switch over the served counts
// (ssa/schoolbook_square.cpp, a call of its own), one instantiation per count: the table would need an
// entry per count, or the SSA library's switch, which the Zel library's table cannot name.
//
// Cost per 64-bit word of the operand (count / 2 words), in time-stamp cycles (AMD EPYC under KVM, counter
// at 2.70 GHz; bench_zel_kernels, best of batches, in a -march=native build and in the portable one):
//   12 / 42 / 96 limbs: adx 4.5 / 12.1 / 42 (10, 87 and 713 ns a square) in the -march=native
//   build. The portable build cleared the whole product first with rep stos, whose stores the first
//   loads waited for: 8.1 / 20.1 / 42.5 there; with only t[0] and t[2W - 1] cleared it takes 5.0 /
//   13.8 / 49 (the -march=native build 4.9 / 13.6 / 47 in the same runs, a busier host). The unrolled
//   columns 6.4 to 6.6 / 14.2 to 17.8 / 33 (portable build) to 71.5 (-march=native).
#pragma once

#include <cstdint>
#include <cstring>

#include "zel/kernels/kernel_path.h"
#include "zel/limb_pairs.h"

namespace kernels {

namespace schoolbook {

// Column w of the square of a[0 .. words), added to the carried accumulator (c0, c1, c2); the low
// word of the column is returned and the accumulator moves down one word.
__attribute__((always_inline)) inline uint64_t Column(const uint64_t* a, uint32_t words, uint32_t w,
                                                      uint64_t& c0, uint64_t& c1, uint64_t& c2) {
  using u128 = unsigned __int128;
  uint64_t t0 = 0, t1 = 0, t2 = 0;
  const uint32_t iStart = w >= words ? w - words + 1 : 0;
#pragma GCC unroll 32
  for (uint32_t i = iStart; 2 * i < w; ++i) {
    const u128 p = static_cast<u128>(a[i]) * a[w - i];
    const u128 sum = (static_cast<u128>(t1) << 64 | t0) + p;
    t2 += sum < p;
    t0 = static_cast<uint64_t>(sum);
    t1 = static_cast<uint64_t>(sum >> 64);
  }
  t2 = (t2 << 1) | (t1 >> 63);
  t1 = (t1 << 1) | (t0 >> 63);
  t0 <<= 1;
  if (w % 2 == 0 && w / 2 < words) {
    const u128 p = static_cast<u128>(a[w / 2]) * a[w / 2];
    const u128 sum = (static_cast<u128>(t1) << 64 | t0) + p;
    t2 += sum < p;
    t0 = static_cast<uint64_t>(sum);
    t1 = static_cast<uint64_t>(sum >> 64);
  }
  const u128 low = (static_cast<u128>(c1) << 64 | c0) + (static_cast<u128>(t1) << 64 | t0);
  c2 += t2 + (low < (static_cast<u128>(t1) << 64 | t0));
  const uint64_t out = static_cast<uint64_t>(low);
  c0 = static_cast<uint64_t>(low >> 64);
  c1 = c2;
  c2 = 0;
  return out;
}

// words[0 .. (count + 1) / 2) <- the limbs as 64-bit words, an odd top limb alone in the last one.
inline void LoadWords(const uint32_t* a, uint64_t* words, uint32_t count) {
  const uint32_t n = (count + 1) / 2;
  for (uint32_t i = 0; i + 1 < n; ++i) words[i] = LoadLimbPair(a + 2 * i);
  words[n - 1] = count % 2 ? a[count - 1] : LoadLimbPair(a + count - 2);
}

// The square of kCount limbs with every loop unrolled, one column at a time.
template <uint32_t kCount>
void SquareFixedCount(const uint32_t* a, uint32_t* t) {
  constexpr uint32_t kWords = (kCount + 1) / 2;
  uint64_t words[kWords];
  LoadWords(a, words, kCount);
  uint64_t c0 = 0, c1 = 0, c2 = 0;
#pragma GCC unroll 128
  for (uint32_t w = 0; w < kCount; ++w) StoreLimbPair(t + 2 * w, Column(words, kWords, w, c0, c1, c2));
}

#if defined(QUADREL_KERNEL_ASM)
// The same square of W words with mulx, adcx and adox, straight-line: first the off-diagonal products
// once, row i adding a_i * a_j (j > i) into t[i + j], the low halves on the carry flag against t and
// the high halves on the overflow flag against the next low half (row 0 stores its words, the later
// rows add to them); then one pass doubles t on the carry flag and adds the diagonal squares a_k^2 on
// the overflow flag. Only the two words that no row writes (t[0] and t[2W - 1]) are zeroed first, so
// the first loads do not wait for a clearing of the whole product. Only for W >= 2.
template <uint32_t W>
[[gnu::always_inline]] inline void SquareFixedAdx(const uint32_t* a, uint32_t* t) {
  uint64_t lo, hi, previous, zero, t0, t1;
  // clang-format off
  asm volatile(
      "movq $0, (%[t])\n\t"
      "movq $0, (2 * %c[W] - 1) * 8(%[t])\n\t"
      ".set word_i, 0\n\t"
      ".rept %c[W] - 1\n\t"
      "movq word_i * 8(%[a]), %%rdx\n\t"
      "xorl %k[zero], %k[zero]\n\t"  // clears CF and OF
      "xorl %k[previous], %k[previous]\n\t"
      ".set word_j, word_i + 1\n\t"
      ".rept %c[W] - 1 - word_i\n\t"
      "mulx word_j * 8(%[a]), %[lo], %[hi]\n\t"
      ".if word_i\n\t"
      "adcx (word_i + word_j) * 8(%[t]), %[lo]\n\t"
      ".endif\n\t"
      "adox %[previous], %[lo]\n\t"
      "movq %[lo], (word_i + word_j) * 8(%[t])\n\t"
      "movq %[hi], %[previous]\n\t"
      ".set word_j, word_j + 1\n\t"
      ".endr\n\t"
      "adcx %[zero], %[previous]\n\t"
      "adox %[zero], %[previous]\n\t"
      "movq %[previous], (word_i + %c[W]) * 8(%[t])\n\t"
      ".set word_i, word_i + 1\n\t"
      ".endr\n\t"
      "xorl %k[zero], %k[zero]\n\t"
      ".set word_i, 0\n\t"
      ".rept %c[W]\n\t"
      "movq word_i * 8(%[a]), %%rdx\n\t"
      "mulx %%rdx, %[lo], %[hi]\n\t"
      "movq (2 * word_i) * 8(%[t]), %[t0]\n\t"
      "movq (2 * word_i + 1) * 8(%[t]), %[t1]\n\t"
      "adcx %[t0], %[t0]\n\t"
      "adcx %[t1], %[t1]\n\t"
      "adox %[lo], %[t0]\n\t"
      "adox %[hi], %[t1]\n\t"
      "movq %[t0], (2 * word_i) * 8(%[t])\n\t"
      "movq %[t1], (2 * word_i + 1) * 8(%[t])\n\t"
      ".set word_i, word_i + 1\n\t"
      ".endr"
      : [lo] "=&r"(lo), [hi] "=&r"(hi), [previous] "=&r"(previous), [zero] "=&r"(zero), [t0] "=&r"(t0),
        [t1] "=&r"(t1)
      : [a] "r"(a), [t] "r"(t), [W] "i"(W)
      : "rdx", "cc", "memory");
  // clang-format on
}
#endif

}  // namespace schoolbook

// t[0 .. 2 kCount) <- a[0 .. kCount)^2.
template <uint32_t kCount>
[[gnu::always_inline]] inline void SchoolbookSquareFixed(const uint32_t* a, uint32_t* t) {
#if defined(QUADREL_KERNEL_ASM)
  if constexpr (kCount % 2 == 0) {
    if (Path() == CpuPath::Adx) return schoolbook::SquareFixedAdx<kCount / 2>(a, t);
  }
#endif
  schoolbook::SquareFixedCount<kCount>(a, t);
}

}  // namespace kernels
