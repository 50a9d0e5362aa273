// Linear passes over bare limb blocks for the Zel library and the SSA element arithmetic: add,
// subtract, carry and borrow runs, shifts and comparison. Counts are in 32-bit limbs; the passes walk
// limb pairs as 64-bit words (LoadLimbPair / StoreLimbPair, so any 4-byte alignment is fine) and
// finish an odd count with one 32-bit limb. Destinations may coincide with a source at the same
// position, never overlap it shifted. Carry and borrow runs stop at the first word that produces none.
//
// On x86-64 the add and subtract walks are small assembly loops (the paired ones use the two carry
// flags of adcx and adox); elsewhere, or when QUADREL_PORTABLE_PASSES is defined, plain C++ loops
// with the same results take their place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/cpu_features.h"
#include "zel/carry_steps64.h"
#include "zel/limb_pairs.h"

namespace limbs {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(QUADREL_PORTABLE_PASSES)
// One carry chain over `words` 64-bit words (two limbs each) in a loop whose counters leave the carry
// flag alone (lea, dec, jrcxz): the compiler's own add-with-carry loops round-trip every word
// through the stack. `op` is adc or sbb.
#define LIMBS_CARRY_CHAIN(op)                                                                           \
  uint64_t flag = 0, t;                                                                                 \
  size_t single = words & 3, blocks = words >> 2;                                                       \
  asm volatile(                                                                                         \
      "xorl %k[flag], %k[flag]\n\t"                                                                     \
      "testq %[single], %[single]\n\t"                                                                  \
      "jz 2f\n"                                                                                         \
      "1:\n\t"                                                                                          \
      "movq (%[x]), %[t]\n\t" op                                                                        \
      " (%[y]), %[t]\n\t"                                                                               \
      "movq %[t], (%[d])\n\t"                                                                           \
      "leaq 8(%[x]), %[x]\n\tleaq 8(%[y]), %[y]\n\tleaq 8(%[d]), %[d]\n\t"                              \
      "decq %[single]\n\t"                                                                              \
      "jnz 1b\n"                                                                                        \
      "2:\n\t"                                                                                          \
      "jrcxz 4f\n"                                                                                      \
      "3:\n\t"                                                                                          \
      "movq (%[x]), %[t]\n\t" op                                                                        \
      " (%[y]), %[t]\n\tmovq %[t], (%[d])\n\t"                                                          \
      "movq 8(%[x]), %[t]\n\t" op                                                                       \
      " 8(%[y]), %[t]\n\tmovq %[t], 8(%[d])\n\t"                                                        \
      "movq 16(%[x]), %[t]\n\t" op                                                                      \
      " 16(%[y]), %[t]\n\tmovq %[t], 16(%[d])\n\t"                                                      \
      "movq 24(%[x]), %[t]\n\t" op                                                                      \
      " 24(%[y]), %[t]\n\tmovq %[t], 24(%[d])\n\t"                                                      \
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

inline uint32_t AddWords(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  LIMBS_CARRY_CHAIN("adcq");
}
inline uint32_t SubWords(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  LIMBS_CARRY_CHAIN("sbbq");
}
#undef LIMBS_CARRY_CHAIN
#else
inline uint32_t AddWords(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  uint8_t c = 0;
  for (size_t i = 0; i < 2 * words; i += 2) {
    uint64_t s;
    c = AddCarry64(c, LoadLimbPair(x + i), LoadLimbPair(y + i), &s);
    StoreLimbPair(d + i, s);
  }
  return c;
}
inline uint32_t SubWords(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  uint8_t c = 0;
  for (size_t i = 0; i < 2 * words; i += 2) {
    uint64_t s;
    c = SubBorrow64(c, LoadLimbPair(x + i), LoadLimbPair(y + i), &s);
    StoreLimbPair(d + i, s);
  }
  return c;
}
#endif

// Two additions or subtractions in one walk, on even limb counts: d ± x ± y with one carry chain
// for each operand (adcx for x, adox for y). A subtraction adds the complement with an initial carry
// of 1. `words` >= 1. The adcx/adox walks run where the processor has ADX (known at compile time in a
// build for this machine, asked once through CPUID in a portable one); the plain walks elsewhere.
inline uint32_t AddAddWordsPlain(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  return AddWords(d, d, x, words) + AddWords(d, d, y, words);
}
inline uint32_t SubSubWordsPlain(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  return SubWords(d, d, x, words) + SubWords(d, d, y, words);
}
inline int32_t AddSubWordsPlain(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  return static_cast<int32_t>(AddWords(d, d, x, words)) - static_cast<int32_t>(SubWords(d, d, y, words));
}
#if defined(__x86_64__) && defined(__GNUC__) && !defined(QUADREL_PORTABLE_PASSES)
#define LIMBS_DUAL_WORD(off, notx, noty) \
  "movq " off                            \
  "(%[d]), %[t]\n\t"                     \
  "movq " off "(%[x]), %[u]\n\t" notx    \
  "adcxq %[u], %[t]\n\t"                 \
  "movq " off "(%[y]), %[u]\n\t" noty    \
  "adoxq %[u], %[t]\n\t"                 \
  "movq %[t], " off "(%[d])\n\t"
#define LIMBS_DUAL_CHAIN(init, notx, noty)                                                                  \
  uint64_t cf, of, t, u, rcx;                                                                               \
  const size_t single = words & 3, blocks = words >> 2;                                                     \
  asm volatile(init                                                                                       \
               "movq %[single], %%rcx\n\t"                                                                \
               "jrcxz 3f\n"                                                                               \
               "1:\n\t" LIMBS_DUAL_WORD("0", notx, noty)                                                     \
               "leaq 8(%[x]), %[x]\n\tleaq 8(%[y]), %[y]\n\tleaq 8(%[d]), %[d]\n\t"                       \
               "leaq -1(%%rcx), %%rcx\n\t"                                                                \
               "jrcxz 3f\n\t"                                                                             \
               "jmp 1b\n"                                                                                 \
               "3:\n\t"                                                                                   \
               "movq %[blocks], %%rcx\n\t"                                                                \
               "jrcxz 5f\n\t"                                                                             \
               "jmp 4f\n"                                                                                 \
               "5:\n\t"                                                                                   \
               "jmp 2f\n"                                                                                 \
               "4:\n\t" LIMBS_DUAL_WORD("0", notx, noty) LIMBS_DUAL_WORD("8", notx, noty)                       \
                   LIMBS_DUAL_WORD("16", notx, noty) LIMBS_DUAL_WORD("24", notx, noty)                          \
               "leaq 32(%[x]), %[x]\n\tleaq 32(%[y]), %[y]\n\tleaq 32(%[d]), %[d]\n\t"                    \
               "leaq -1(%%rcx), %%rcx\n\t"                                                                \
               "jrcxz 2f\n\t"                                                                             \
               "jmp 4b\n"                                                                                 \
               "2:\n\t"                                                                                   \
               "movl $0, %k[cf]\n\tmovl $0, %k[of]\n\t"                                                   \
               "setc %b[cf]\n\tseto %b[of]"                                                               \
               : [cf] "=&r"(cf), [of] "=&r"(of), [t] "=&r"(t), [u] "=&r"(u), [x] "+r"(x), [y] "+r"(y),    \
                 [d] "+r"(d), "=&c"(rcx)                                                                  \
               : [single] "r"(single), [blocks] "r"(blocks)                                               \
               : "cc", "memory"); \
  (void)rcx;

// d <- d + x + y over `words` words; returns the carries out of the top (0, 1 or 2).
inline uint32_t AddAddWords(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  if (!kBuildHasAdxAndBmi2 && !HostHasAdxAndBmi2()) return AddAddWordsPlain(d, x, y, words);
  LIMBS_DUAL_CHAIN("xorl %k[t], %k[t]\n\t", "", "")
  return static_cast<uint32_t>(cf + of);
}
// d <- d - x - y over `words` words; returns the borrows out of the top (0, 1 or 2).
inline uint32_t SubSubWords(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  if (!kBuildHasAdxAndBmi2 && !HostHasAdxAndBmi2()) return SubSubWordsPlain(d, x, y, words);
  LIMBS_DUAL_CHAIN("movabsq $0x7fffffffffffffff, %[t]\n\taddq $1, %[t]\n\tstc\n\t", "notq %[u]\n\t",
                   "notq %[u]\n\t")
  return static_cast<uint32_t>(2 - cf - of);
}
// d <- d + x - y over `words` words; returns the net carry out of the top (-1, 0 or 1).
inline int32_t AddSubWords(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  if (!kBuildHasAdxAndBmi2 && !HostHasAdxAndBmi2()) return AddSubWordsPlain(d, x, y, words);
  LIMBS_DUAL_CHAIN("movabsq $0x7fffffffffffffff, %[t]\n\taddq $1, %[t]\n\t", "", "notq %[u]\n\t")
  return static_cast<int32_t>(cf + of) - 1;
}
#undef LIMBS_DUAL_CHAIN
#undef LIMBS_DUAL_WORD
#else
inline uint32_t AddAddWords(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  return AddAddWordsPlain(d, x, y, words);
}
inline uint32_t SubSubWords(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  return SubSubWordsPlain(d, x, y, words);
}
inline int32_t AddSubWords(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words) {
  return AddSubWordsPlain(d, x, y, words);
}
#endif

// The same on limb counts n (even, n >= 2).
inline uint32_t AddAdd(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) {
  return AddAddWords(d, x, y, n / 2);
}
inline uint32_t SubSub(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) {
  return SubSubWords(d, x, y, n / 2);
}
inline int32_t AddSub(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) {
  return AddSubWords(d, x, y, n / 2);
}

// d <- x + y over n limbs; returns the carry out.
inline uint32_t Add(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) {
  uint32_t c = AddWords(d, x, y, n / 2);
  if (n % 2) {
    const uint64_t s = uint64_t{x[n - 1]} + y[n - 1] + c;
    d[n - 1] = static_cast<uint32_t>(s);
    c = static_cast<uint32_t>(s >> 32);
  }
  return c;
}

// d <- x - y over n limbs; returns the borrow out.
inline uint32_t Sub(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) {
  uint32_t c = SubWords(d, x, y, n / 2);
  if (n % 2) {
    const uint64_t s = uint64_t{x[n - 1]} - y[n - 1] - c;
    d[n - 1] = static_cast<uint32_t>(s);
    c = static_cast<uint32_t>((s >> 32) & 1);
  }
  return c;
}

// d[0 .. n) += v (v < 2^32); returns the carry out of the top. Stops at the first limb without carry.
inline uint32_t AddSmall(uint32_t* d, size_t n, uint32_t v) {
  size_t i = 0;
  uint64_t c = v;
  while (c != 0 && i < n) {
    uint64_t s = uint64_t{d[i]} + c;
    d[i] = static_cast<uint32_t>(s);
    c = s >> 32;
    ++i;
  }
  return static_cast<uint32_t>(c);
}

// d[0 .. n) -= v (v < 2^32); returns the borrow out of the top. Stops at the first limb without borrow.
inline uint32_t SubSmall(uint32_t* d, size_t n, uint32_t v) {
  size_t i = 0;
  uint32_t b = v;
  while (b != 0 && i < n) {
    uint32_t old = d[i];
    d[i] = old - b;
    b = old < b ? 1 : 0;
    ++i;
  }
  return b;
}

// d[0 .. n) <- x[0 .. n) shifted left by k bits (1 <= k <= 31); returns the bits shifted out.
// d may be x: the walk goes top down, each limb pair taking the bits of the limb below it before that
// limb is rewritten.
inline uint32_t ShiftLeft(uint32_t* d, const uint32_t* x, size_t n, unsigned k) {
  const uint32_t out = x[n - 1] >> (32 - k);
  size_t j = n - 1;  // top limb of the next pair
  for (; j >= 2; j -= 2) StoreLimbPair(d + j - 1, (LoadLimbPair(x + j - 1) << k) | (x[j - 2] >> (32 - k)));
  if (j == 1)
    StoreLimbPair(d, LoadLimbPair(x) << k);
  else
    d[0] = x[0] << k;
  return out;
}

// d[0 .. n) <- x[0 .. n) shifted right by one bit, the top limb taking `topIn` (0 or 1) as its high
// bit. d may be x: the walk goes bottom up.
inline void ShiftRight1(uint32_t* d, const uint32_t* x, size_t n, uint32_t topIn) {
  size_t i = 0;
  for (; i + 2 < n; i += 2) StoreLimbPair(d + i, (LoadLimbPair(x + i) >> 1) | (uint64_t{x[i + 2]} << 63));
  if (i + 2 == n)
    StoreLimbPair(d + i, (LoadLimbPair(x + i) >> 1) | (uint64_t{topIn} << 63));
  else
    d[i] = (x[i] >> 1) | (topIn << 31);
}

// Compares x and y over n limbs from the top: -1, 0 or 1.
inline int Compare(const uint32_t* x, const uint32_t* y, size_t n) {
  for (size_t i = n; i-- > 0;)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

inline void Copy(uint32_t* d, const uint32_t* x, size_t n) {
  std::memcpy(d, x, n * sizeof(uint32_t));
}

inline void Zero(uint32_t* d, size_t n) {
  std::memset(d, 0, n * sizeof(uint32_t));
}

// Fixed-size passes for the small recursion levels: N limbs (even), unrolled into one carry chain.
template <size_t N>
inline uint32_t AddFixed(uint32_t* d, const uint32_t* x, const uint32_t* y) {
  static_assert(N % 2 == 0);
  uint8_t c = 0;
#pragma GCC unroll 64
  for (size_t i = 0; i < N; i += 2) {
    uint64_t s;
    c = AddCarry64(c, LoadLimbPair(x + i), LoadLimbPair(y + i), &s);
    StoreLimbPair(d + i, s);
  }
  return c;
}

template <size_t N>
inline uint32_t SubFixed(uint32_t* d, const uint32_t* x, const uint32_t* y) {
  static_assert(N % 2 == 0);
  uint8_t c = 0;
#pragma GCC unroll 64
  for (size_t i = 0; i < N; i += 2) {
    uint64_t s;
    c = SubBorrow64(c, LoadLimbPair(x + i), LoadLimbPair(y + i), &s);
    StoreLimbPair(d + i, s);
  }
  return c;
}

}  // namespace limbs
