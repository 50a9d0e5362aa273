// Residue arithmetic modulo 2^n + 1 for one fixed element size of W 64-bit words (ModDW = 2 W), the
// sizes that the inner level reaches. The results are those of Butterfly, MulPow2 and MulPow2Wide;
// the flags of both operands are tested once, and any case with a flag or a correction that would run
// past word 0 goes to those general routines, so the common path is straight-line code without calls.
//
// A shift by c = 64 q + r (0 < c < n) is lo - hi, lo = (x << c) mod 2^n and hi = x >> (n - c). The
// shift buffer holds Z = x << r (W + 1 words) between W zero words on either side; from
// base = buffer + W - q, word w of lo is base[w] and word w of hi is base[W + w], whatever q is, so the
// difference is one plain borrow chain. The zero words are written once for the buffer's lifetime.
//
// The transforms' two butterfly positions are inlined whole: the forward one (Gentleman-Sande) is the
// butterfly and then the upper element times 2^c; the inverse one (Cooley-Tukey) the upper element
// times 2^c and then the butterfly.
//
// On x86-64 the carry chains are unrolled assembly: adc and sbb, which every x86-64 processor has,
// or, where the processor has ADX, the butterfly's two chains in one pass on adcx and adox. The
// portable path runs plain C++ chains with the same results, as elsewhere or with
// QUADREL_PORTABLE_PASSES.
#pragma once

#include <cstdint>
#include <cstring>

#include "ssa/ssa_internal.h"
#include "zel/carry_steps64.h"
#include "zel/limb_pairs.h"
#include "zel/limb_passes.h"

namespace ssafixed {

constexpr uint32_t kFlags = SsaMinFlag | SsaMaxFlag;

// How the carry chains run: plain C++, assembly with adc and sbb, or assembly with adcx and adox
// (ADX), which keeps the two chains of a butterfly in one pass.
enum class ChainPath : uint8_t { Portable, Baseline, Adx };

#if defined(__x86_64__) && defined(__GNUC__) && !defined(QUADREL_PORTABLE_PASSES)
constexpr ChainPath kBaselinePath = ChainPath::Baseline;
#else
constexpr ChainPath kBaselinePath = ChainPath::Portable;
#endif

template <uint32_t W>
struct ShiftBuffer {
  uint64_t words[3 * W + 1] = {};
  uint64_t* middle() { return words + W; }
};

template <uint32_t W>
__attribute__((always_inline)) inline void LoadWords(uint64_t* dst, const uint32_t* limbs) {
#pragma GCC unroll 64
  for (uint32_t i = 0; i < W; ++i) dst[i] = LoadLimbPair(limbs + 2 * i);
}

template <uint32_t W>
__attribute__((always_inline)) inline void StoreWords(uint32_t* limbs, const uint64_t* src) {
#pragma GCC unroll 64
  for (uint32_t i = 0; i < W; ++i) StoreLimbPair(limbs + 2 * i, src[i]);
}

#if defined(__x86_64__) && defined(__GNUC__)
// One unrolled chain of W words; the assembler repeats the body with a moving offset.
#define SSA_FIXED_CHAIN(op)                                \
  uint64_t t;                                              \
  uint8_t flag;                                            \
  asm volatile(                                            \
      "xorl %k[t], %k[t]\n\t" /* clears CF */              \
      ".set ssachainoffset, 0\n\t"                         \
      ".rept %c[W]\n\t"                                    \
      "movq ssachainoffset(%[x]), %[t]\n\t" op             \
      " ssachainoffset(%[y]), %[t]\n\t"                    \
      "movq %[t], ssachainoffset(%[out])\n\t"              \
      ".set ssachainoffset, ssachainoffset + 8\n\t"        \
      ".endr\n\t"                                          \
      "setc %[flag]"                                       \
      : [t] "=&r"(t), [flag] "=r"(flag)                    \
      : [x] "r"(x), [y] "r"(y), [out] "r"(out), [W] "i"(W) \
      : "cc", "memory");                                   \
  return flag
#endif

// out[0 .. W) <- x[0 .. W) - y[0 .. W) (kAdd: +) as 64-bit words at any 4-byte alignment; out may be
// x or y. Returns the borrow (carry) out of the top.
template <uint32_t W, bool kAdd, bool kPortable>
__attribute__((always_inline)) inline uint8_t Chain(void* out, const void* x, const void* y) {
#if defined(__x86_64__) && defined(__GNUC__)
  if constexpr (!kPortable) {
    if constexpr (kAdd) {
      SSA_FIXED_CHAIN("adcq");
    } else {
      SSA_FIXED_CHAIN("sbbq");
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
#undef SSA_FIXED_CHAIN

// The two chains of a butterfly of plain values in place: a <- a + b, b <- a - b as 64-bit words;
// returns the carry out of the sum and the borrow out of the difference. Without ADX the difference
// goes through d first, and every copy moves whole 64-bit words, so that each load finds the store
// before it.
template <uint32_t W, ChainPath kPath>
__attribute__((always_inline)) inline void ButterflyChains(uint32_t* a, uint32_t* b, uint8_t* carry,
                                                           uint8_t* borrow) {
#if defined(__x86_64__) && defined(__GNUC__)
  if constexpr (kPath == ChainPath::Adx) {
    // x - y = ~(~x + y), and the carry of ~x + y is the borrow of x - y
    uint64_t t, u, v;
    asm volatile(
        "xorl %k[t], %k[t]\n\t"  // clears CF and OF
        ".set ssachainoffset, 0\n\t"
        ".rept %c[W]\n\t"
        "movq ssachainoffset(%[a]), %[u]\n\t"
        "movq ssachainoffset(%[b]), %[v]\n\t"
        "movq %[u], %[t]\n\t"
        "adcxq %[v], %[t]\n\t"
        "notq %[u]\n\t"
        "adoxq %[v], %[u]\n\t"
        "notq %[u]\n\t"
        "movq %[t], ssachainoffset(%[a])\n\t"
        "movq %[u], ssachainoffset(%[b])\n\t"
        ".set ssachainoffset, ssachainoffset + 8\n\t"
        ".endr\n\t"
        "setc %[carry]\n\t"
        "seto %[borrow]"
        : [t] "=&r"(t), [u] "=&r"(u), [v] "=&r"(v), [carry] "=&r"(*carry), [borrow] "=&r"(*borrow)
        : [a] "r"(a + 1), [b] "r"(b + 1), [W] "i"(W)
        : "cc", "memory");
    return;
  }
#endif
  uint64_t d[W];
#if defined(__x86_64__) && defined(__GNUC__)
  if constexpr (kPath == ChainPath::Baseline) {
    uint64_t t;
    asm volatile(
        "xorl %k[t], %k[t]\n\t"
        ".set ssachainoffset, 0\n\t"
        ".rept %c[W]\n\t"
        "movq ssachainoffset(%[a]), %[t]\n\t"
        "sbbq ssachainoffset(%[b]), %[t]\n\t"
        "movq %[t], ssachainoffset(%[d])\n\t"
        ".set ssachainoffset, ssachainoffset + 8\n\t"
        ".endr\n\t"
        "setc %[borrow]\n\t"
        "xorl %k[t], %k[t]\n\t"
        ".set ssachainoffset, 0\n\t"
        ".rept %c[W]\n\t"
        "movq ssachainoffset(%[a]), %[t]\n\t"
        "adcq ssachainoffset(%[b]), %[t]\n\t"
        "movq %[t], ssachainoffset(%[a])\n\t"
        ".set ssachainoffset, ssachainoffset + 8\n\t"
        ".endr\n\t"
        "setc %[carry]\n\t"
        ".set ssachainoffset, 0\n\t"
        ".rept %c[W]\n\t"
        "movq ssachainoffset(%[d]), %[t]\n\t"
        "movq %[t], ssachainoffset(%[b])\n\t"
        ".set ssachainoffset, ssachainoffset + 8\n\t"
        ".endr"
        : [t] "=&r"(t), [carry] "=&r"(*carry), [borrow] "=&r"(*borrow)
        : [a] "r"(a + 1), [b] "r"(b + 1), [d] "r"(d), [W] "i"(W)
        : "cc", "memory");
    return;
  }
#endif
  *borrow = Chain<W, false, true>(d, a + 1, b + 1);
  *carry = Chain<W, true, true>(a + 1, a + 1, b + 1);
#pragma GCC unroll 64
  for (uint32_t i = 0; i < W; ++i) StoreLimbPair(b + 1 + 2 * i, d[i]);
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

template <uint32_t W, ChainPath kPath = kBaselinePath>
struct FixedElement {
  static constexpr bool kPortable = kPath == ChainPath::Portable;
  static constexpr uint32_t kModDW = 2 * W;
  static constexpr uint32_t kN = 64 * W;

  // e <- e * 2^c for 0 <= c <= n.
  static void MulPow2(uint32_t* e, uint32_t c, ShiftBuffer<W>& buffer, uint32_t* scratch) {
    if (c == 0 || c == kN || (e[0] & kFlags)) return ::MulPow2(e, c, scratch, kModDW);
    Shift<false>(e, c, buffer);
  }

  // e <- e * 2^c for n <= c <= 2n.
  static void MulPow2Wide(uint32_t* e, uint32_t c, ShiftBuffer<W>& buffer, uint32_t* scratch) {
    if (c <= kN || c >= 2 * kN || (e[0] & kFlags)) return ::MulPow2Wide(e, c, scratch, kModDW);
    Shift<true>(e, c - kN, buffer);
  }

  // (a, b) <- (a + b, a - b).
  static void Butterfly(uint32_t* a, uint32_t* b) {
    if ((a[0] | b[0]) & kFlags) return ::Butterfly(a, b, kModDW);
    uint8_t carry, borrow;
    ButterflyChains<W, kPath>(a, b, &carry, &borrow);
    Finish(a, b, carry, borrow);
  }

  // The forward position: (a, b) <- (a + b, (a - b) 2^c), 0 <= c < n.
  static void ButterflyThenShift(uint32_t* a, uint32_t* b, uint32_t c, ShiftBuffer<W>& buffer,
                                 uint32_t* scratch) {
    Butterfly(a, b);
    MulPow2(b, c, buffer, scratch);
  }

  // The inverse position: b <- b 2^c, then (a, b) <- (a + b, a - b), 0 <= c < n.
  static void ShiftThenButterfly(uint32_t* a, uint32_t* b, uint32_t c, ShiftBuffer<W>& buffer,
                                 uint32_t* scratch) {
    MulPow2(b, c, buffer, scratch);
    Butterfly(a, b);
  }

  // e <- (low 2 ModDW limbs of t) - (high ones), t an exact square of a plain element (ReduceProduct).
  static void Reduce(uint32_t* e, const uint32_t* t) {
    const uint8_t borrow = Chain<W, false, kPortable>(e + 1, t + 1, t + 1 + kModDW);
    e[0] = kModDW;
    const uint64_t v0 = LoadLimbPair(e + 1) + borrow;
    StoreLimbPair(e + 1, v0);
    if (v0 != 0) return;
    if (borrow) {
      if (limbs::AddSmall(e + 3, kModDW - 2, 1)) e[0] = kModDW | SsaMaxFlag;
    } else if (LimbsAreZero(e + 3, kModDW - 2)) {
      e[0] = kModDW | SsaMinFlag;
    }
  }

 private:
  // e <- lo - hi (kHiMinusLo: hi - lo) of a plain e times 2^c, 0 < c < n, with 2^n + 1 added after
  // a borrow (a carry out of that addition is 2^n).
  template <bool kHiMinusLo>
  static void Shift(uint32_t* e, uint32_t c, ShiftBuffer<W>& buffer) {
    ShiftIn<W>(buffer, e + 1, c % 64);
    const uint64_t* base = buffer.words + W - c / 64;
    const uint8_t borrow = kHiMinusLo ? Chain<W, false, kPortable>(e + 1, base + W, base)
                                      : Chain<W, false, kPortable>(e + 1, base, base + W);
    e[0] = kModDW;
    // after a borrow word 0 takes the 1 without a branch; a carry out of it (rare) runs on
    const uint64_t v0 = LoadLimbPair(e + 1) + borrow;
    StoreLimbPair(e + 1, v0);
    if (borrow & (v0 == 0)) {
      if (limbs::AddSmall(e + 3, kModDW - 2, 1)) e[0] = kModDW | SsaMaxFlag;
    }
  }

  // The corrections after the two chains of a plain butterfly left A = a + b mod 2^n in a and
  // B = a - b mod 2^n in b: word 0 takes them unless they run further or give a flag.
  static void Finish(uint32_t* a, uint32_t* b, uint8_t carry, uint8_t borrow) {
    const uint64_t s0 = LoadLimbPair(a + 1), d0 = LoadLimbPair(b + 1);
    a[0] = kModDW;
    b[0] = kModDW;
    // carry with s <= 1, or d + borrow = 0 in word 0; tested without a branch on the random carries
    if ((carry & (s0 <= 1)) | (d0 + borrow == 0)) return ButterflyCorrections(a, b, kModDW, carry, borrow);
    StoreLimbPair(a + 1, s0 - carry);
    StoreLimbPair(b + 1, d0 + borrow);
  }
};

}  // namespace ssafixed
