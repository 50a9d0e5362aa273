// Schoolbook square on 64-bit words, one product column at a time: column w collects a_i * a_j over
// i + j = w, doubles the off-diagonal part and adds a_(w/2)^2, in a three-word accumulator (a column
// of W words sums at most W products below 2^128, doubled). Each output word is written once, so the
// product occupies exactly 2 * count limbs even when count is odd (the top 64-bit word of the square
// of an odd-length number is zero and is not stored).
//
// The element sizes that the parameter tables reach run unrolled; on a processor with mulx, adcx and
// adox the even ones run as straight-line assembly instead: the off-diagonal products once, then one
// pass that doubles them and adds the diagonal.
#include <cstring>

#include "base/cpu_features.h"
#include "ssa/ssa_internal.h"
#include "zel/carry_steps64.h"
#include "zel/limb_pairs.h"

namespace {

constexpr uint32_t kMaxStackWords = 512;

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

// The square of count limbs as 64-bit words: the product has 2 count limbs, count words.
__attribute__((always_inline)) inline void SquareWords(const uint64_t* a, uint32_t words, uint32_t* t,
                                                       uint32_t count) {
  uint64_t c0 = 0, c1 = 0, c2 = 0;
  for (uint32_t w = 0; w < count; ++w) StoreLimbPair(t + 2 * w, Column(a, words, w, c0, c1, c2));
}

inline void LoadWords(const uint32_t* a, uint64_t* words, uint32_t count) {
  const uint32_t n = (count + 1) / 2;
  for (uint32_t i = 0; i + 1 < n; ++i) words[i] = LoadLimbPair(a + 2 * i);
  words[n - 1] = count % 2 ? a[count - 1] : LoadLimbPair(a + count - 2);
}

// The element sizes that the parameter tables reach, at the inner level and as small outer elements
// (ModDW 3 and 4 have a form of their own, 128 and 256 are Karatsuba's), with every loop unrolled.
template <uint32_t kCount>
void SquareFixedCount(const uint32_t* a, uint32_t* t) {
  constexpr uint32_t kWords = (kCount + 1) / 2;
  uint64_t words[kWords];
  LoadWords(a, words, kCount);
  uint64_t c0 = 0, c1 = 0, c2 = 0;
#pragma GCC unroll 128
  for (uint32_t w = 0; w < kCount; ++w) StoreLimbPair(t + 2 * w, Column(words, kWords, w, c0, c1, c2));
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same square of W words with mulx, adcx and adox, straight-line: first the off-diagonal products
// once, row i adding a_i * a_j (j > i) into t[i + j], the low halves on the carry flag against t and
// the high halves on the overflow flag against the next low half; then one pass doubles t on the carry
// flag and adds the diagonal squares a_k^2 on the overflow flag. t starts at zero. Only for W >= 2.
template <uint32_t W>
void SquareFixedAdx(const uint32_t* a, uint32_t* t) {
  std::memset(t, 0, 16 * W);
  uint64_t lo, hi, previous, zero, t0, t1;
  asm volatile(
      ".set ssai, 0\n\t"
      ".rept %c[W] - 1\n\t"
      "movq ssai * 8(%[a]), %%rdx\n\t"
      "xorl %k[zero], %k[zero]\n\t"  // clears CF and OF
      "xorl %k[previous], %k[previous]\n\t"
      ".set ssaj, ssai + 1\n\t"
      ".rept %c[W] - 1 - ssai\n\t"
      "mulx ssaj * 8(%[a]), %[lo], %[hi]\n\t"
      "adcx (ssai + ssaj) * 8(%[t]), %[lo]\n\t"
      "adox %[previous], %[lo]\n\t"
      "movq %[lo], (ssai + ssaj) * 8(%[t])\n\t"
      "movq %[hi], %[previous]\n\t"
      ".set ssaj, ssaj + 1\n\t"
      ".endr\n\t"
      "adcx %[zero], %[previous]\n\t"
      "adox %[zero], %[previous]\n\t"
      "movq %[previous], (ssai + %c[W]) * 8(%[t])\n\t"
      ".set ssai, ssai + 1\n\t"
      ".endr\n\t"
      "xorl %k[zero], %k[zero]\n\t"
      ".set ssai, 0\n\t"
      ".rept %c[W]\n\t"
      "movq ssai * 8(%[a]), %%rdx\n\t"
      "mulx %%rdx, %[lo], %[hi]\n\t"
      "movq (2 * ssai) * 8(%[t]), %[t0]\n\t"
      "movq (2 * ssai + 1) * 8(%[t]), %[t1]\n\t"
      "adcx %[t0], %[t0]\n\t"
      "adcx %[t1], %[t1]\n\t"
      "adox %[lo], %[t0]\n\t"
      "adox %[hi], %[t1]\n\t"
      "movq %[t0], (2 * ssai) * 8(%[t])\n\t"
      "movq %[t1], (2 * ssai + 1) * 8(%[t])\n\t"
      ".set ssai, ssai + 1\n\t"
      ".endr"
      : [lo] "=&r"(lo), [hi] "=&r"(hi), [previous] "=&r"(previous), [zero] "=&r"(zero), [t0] "=&r"(t0),
        [t1] "=&r"(t1)
      : [a] "r"(a), [t] "r"(t), [W] "i"(W)
      : "rdx", "cc", "memory");
}

// mulx, adcx and adox where the processor has them: known at compile time in a build for this machine,
// asked once through CPUID in a portable one.
const bool g_adx = kBuildHasAdxAndBmi2 || HostHasAdxAndBmi2();
#endif

// A served count: even ones on mulx/adcx/adox where the processor has them (unless kPlain).
template <uint32_t kCount, bool kPlain>
void SquareServed(const uint32_t* a, uint32_t* t) {
#if defined(__x86_64__) && defined(__GNUC__)
  if constexpr (!kPlain && kCount % 2 == 0) {
    if (g_adx) return SquareFixedAdx<kCount / 2>(a, t);
  }
#endif
  SquareFixedCount<kCount>(a, t);
}

template <bool kPlain>
void SquareLimbs(const uint32_t* a, uint32_t* t, uint32_t count) {
  switch (count) {
#define SSA_SQUARE_COUNT(n) \
  case n:                   \
    return SquareServed<n, kPlain>(a, t);
    SSA_SQUARE_COUNT(5)
    SSA_SQUARE_COUNT(7)
    SSA_SQUARE_COUNT(9)
    SSA_SQUARE_COUNT(10)
    SSA_SQUARE_COUNT(11)
    SSA_SQUARE_COUNT(12)
    SSA_SQUARE_COUNT(14)
    SSA_SQUARE_COUNT(16)
    SSA_SQUARE_COUNT(18)
    SSA_SQUARE_COUNT(19)
    SSA_SQUARE_COUNT(20)
    SSA_SQUARE_COUNT(21)
    SSA_SQUARE_COUNT(22)
    SSA_SQUARE_COUNT(23)
    SSA_SQUARE_COUNT(24)
    SSA_SQUARE_COUNT(25)
    SSA_SQUARE_COUNT(26)
    SSA_SQUARE_COUNT(27)
    SSA_SQUARE_COUNT(28)
    SSA_SQUARE_COUNT(29)
    SSA_SQUARE_COUNT(30)
    SSA_SQUARE_COUNT(32)
    SSA_SQUARE_COUNT(34)
    SSA_SQUARE_COUNT(35)
    SSA_SQUARE_COUNT(36)
    SSA_SQUARE_COUNT(37)
    SSA_SQUARE_COUNT(39)
    SSA_SQUARE_COUNT(40)
    SSA_SQUARE_COUNT(41)
    SSA_SQUARE_COUNT(42)
    SSA_SQUARE_COUNT(43)
    SSA_SQUARE_COUNT(44)
    SSA_SQUARE_COUNT(45)
    SSA_SQUARE_COUNT(48)
    SSA_SQUARE_COUNT(50)
    SSA_SQUARE_COUNT(51)
    SSA_SQUARE_COUNT(52)
    SSA_SQUARE_COUNT(55)
    SSA_SQUARE_COUNT(64)
    SSA_SQUARE_COUNT(68)
    SSA_SQUARE_COUNT(80)
    SSA_SQUARE_COUNT(84)
    SSA_SQUARE_COUNT(96)
#undef SSA_SQUARE_COUNT
    default:
      break;
  }
  const uint32_t words = (count + 1) / 2;
  uint64_t stackWords[kMaxStackWords];
  if (words <= kMaxStackWords) {
    LoadWords(a, stackWords, count);
    SquareWords(stackWords, words, t, count);
    return;
  }
  // Longer operands (only forced sizes reach them): the same columns on 32-bit limbs.
  uint64_t c0 = 0, c1 = 0;  // accumulator bits 0-63 and 64-127 of the carried column sum
  for (uint32_t w = 0; w < 2 * count; ++w) {
    uint64_t s0 = 0, s1 = 0;
    const uint32_t iStart = w >= count ? w - count + 1 : 0;
    for (uint32_t i = iStart; 2 * i < w; ++i) {
      const uint64_t p = uint64_t{a[i]} * a[w - i];
      s1 += AddCarry64(0, s0, p, &s0);
    }
    s1 = (s1 << 1) | (s0 >> 63);
    s0 <<= 1;
    if (w % 2 == 0) {
      const uint64_t p = uint64_t{a[w / 2]} * a[w / 2];
      s1 += AddCarry64(0, s0, p, &s0);
    }
    const uint8_t c = AddCarry64(0, c0, s0, &c0);
    c1 += s1 + c;
    t[w] = static_cast<uint32_t>(c0);
    c0 = (c0 >> 32) | (c1 << 32);
    c1 >>= 32;
  }
}

}  // namespace

void SchoolbookSquareLimbs(const uint32_t* a, uint32_t* t, uint32_t count) {
  SquareLimbs<false>(a, t, count);
}

void SchoolbookSquareLimbsPlain(const uint32_t* a, uint32_t* t, uint32_t count) {
  SquareLimbs<true>(a, t, count);
}
