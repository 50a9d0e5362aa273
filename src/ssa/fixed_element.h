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
// times 2^c and then the butterfly. At 6 and 7 words the words stay in registers (InRegisters,
// kernels/ssa_register_positions.h), and so do the shifts; from kFusedWords words on the shift is
// assembled out of place (kernels/ssa_fused_positions.h): the words pass through memory twice
// instead of four times. A twiddle of 2^0 is the butterfly alone. Where the stages go in runs of one
// word offset (kOffsetRuns), each run has the positions of that offset, with the offset a constant.
//
// The split and the first stage (SplitPair) build both elements of a pair as words from the two
// pieces, for pieces of W - 1 limbs (the sizes the parameter tables give).
//
// The carry chains are the kernels of zel/kernels/ssa_element_chains.h, on the processor path given
// as the template parameter (portable C++, adc and sbb, or adcx and adox).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/cpu_features.h"
#include "ssa/ssa_internal.h"
#include "zel/kernels/ssa_element_chains.h"
#include "zel/kernels/ssa_fused_positions.h"
#include "zel/kernels/ssa_register_positions.h"
#include "zel/limb_pairs.h"
#include "zel/limb_passes.h"

namespace ssafixed {

constexpr uint32_t kFlags = SsaMinFlag | SsaMaxFlag;

using kernels::element::ShiftBuffer;

// The positions go out of place from this many words on; below, the four passes in place are faster
// (kernels/ssa_fused_positions.h's head gives the figures).
constexpr uint32_t kFusedWords = 10;
// The sizes whose positions keep their words in registers (kernels/ssa_register_positions.h): up to 7
// words, since the difference, the chain's words and the pointers must all fit the general registers
// (at 9 words the compiled twin spills and runs 4 % slower than the passes in place).
constexpr bool InRegisters(uint32_t W) {
  return W == 6 || W == 7;
}

template <uint32_t W, CpuPath kPath>
struct FixedElement {
  static constexpr bool kPortable = kPath == CpuPath::Portable;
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
    kernels::element::ButterflyChains<W, kPath>(a, b, &carry, &borrow);
    Finish(a, b, carry, borrow);
  }

  // The sizes whose stages go in runs of one word offset (Stage), each run on the
  // positions made for that offset: the ones in registers, and the out-of-place ones of the run size
  // 33,554,432 bits (11 words), whose shifts are then straight-line moves (6 % faster there; at 21
  // words, 134,217,728 bits, the 21 straight-line variants ran 4 % slower than the loops).
  // On the ADX path only: 22 straight-line positions a size are much code for the other two.
  static constexpr bool kOffsetRuns = InRegisters(W) || (W == 11 && kPath == CpuPath::Adx);

  // The forward position: (a, b) <- (a + b, (a - b) 2^c), 0 <= c < n. From kFusedWords words on, the
  // difference goes to the buffer's middle and comes back shifted (kernels/ssa_fused_positions.h).
  static void ButterflyThenShift(uint32_t* a, uint32_t* b, uint32_t c, ShiftBuffer<W>& buffer,
                                 uint32_t* scratch) {
    if constexpr (kOffsetRuns) return kForwardPositions[c / 64](a, b, c, buffer, scratch);
    ForwardOutOfPlace<-1>(a, b, c, buffer, scratch);
  }

  // The inverse position: b <- b 2^c, then (a, b) <- (a + b, a - b), 0 <= c < n. From kFusedWords
  // words on, the shifted b goes to the buffer's middle and the butterfly takes it from there.
  static void ShiftThenButterfly(uint32_t* a, uint32_t* b, uint32_t c, ShiftBuffer<W>& buffer,
                                 uint32_t* scratch) {
    if constexpr (kOffsetRuns) return kInversePositions[c / 64](a, b, c, buffer, scratch);
    InverseOutOfPlace<-1>(a, b, c, buffer, scratch);
  }

  // One stage of span `span` (offsets j = 0 .. span - 1, twiddle 2^(j factor), each j with the positions
  // b = j, j + 2 span, ... below D of the elements table[b], table[b + span]), the forward or the
  // inverse kind, in the order of j. Offset 0 runs the butterfly alone; the others go in runs of the
  // offsets whose exponent has the same word offset, each run on the chain of that offset.
  template <bool kForward>
  static void Stage(uint32_t* area, const uint32_t* table, uint32_t span, uint32_t D, uint32_t factor,
                    ShiftBuffer<W>& buffer, uint32_t* scratch) {
    ButterflyRun(area, table, 0, span, D);
    for (uint32_t j = 1, end; j < span; j = end) {
      const uint32_t q = j * factor / 64;
      end = RunEnd(q, factor, span);
      (kForward ? kForwardRuns : kInverseRuns)[q](area, table, j, end, span, D, factor, buffer, scratch);
    }
  }
  // The twiddle 2^0 (the first offset of every stage, all of the last forward and the first inverse
  // stage): either position is the butterfly alone.
  static void ButterflyRun(uint32_t* area, const uint32_t* table, uint32_t first, uint32_t span, uint32_t D) {
    for (uint32_t b = first; b < D; b += 2 * span) Butterfly(area + table[b], area + table[b + span]);
  }
  // The first offset past j whose exponent j factor reaches the word offset q + 1, at most span.
  static uint32_t RunEnd(uint32_t q, uint32_t factor, uint32_t span) {
    const uint32_t end = (64 * (q + 1) + factor - 1) / factor;
    return end < span ? end : span;
  }

  // The split's pieces of W - 1 limbs at low and high (a half of the element is W limbs), weighted and
  // through the first stage: u <- (low + 2^(n/2) high) 2^cu and
  // v <- (low + 1 + 2^(n/2) (2^(n/2) - high)) 2^cv (v = u when high is 0), cu < n, cv <= 2n, built as
  // words without copies or fills in memory. Returns false (nothing written) when both pieces are 0.
  static bool SplitPair(const uint32_t* low, const uint32_t* high, uint32_t* u, uint32_t* v, uint32_t cu,
                        uint32_t cv, ShiftBuffer<W>& buffer, uint32_t* scratch) {
    // The upper half starts at word kUpper: on a word boundary for an even W, else in the upper limb
    // of that word (its lower limb is the lower half's top limb, 0 in u).
    constexpr uint32_t kHalf = W / 2, kUpper = kHalf;
    uint64_t x[W];
    // Only the pieces' own limbs are read (the last piece may end the outer element).
#pragma GCC unroll 64
    for (uint32_t i = 0; i < (W - 1) / 2; ++i) x[i] = LoadLimbPair(low + 2 * i);
    if constexpr (W % 2 == 0) {
      x[kHalf - 1] = low[W - 2];  // the piece's last limb alone (W - 1 limbs)
#pragma GCC unroll 64
      for (uint32_t i = 0; i + 1 < kHalf; ++i) x[kUpper + i] = LoadLimbPair(high + 2 * i);
      x[W - 1] = high[W - 2];
    } else {
      x[kUpper] = uint64_t{high[0]} << 32;
#pragma GCC unroll 64
      for (uint32_t i = 1; i < kHalf; ++i) x[kUpper + i] = LoadLimbPair(high + 2 * i - 1);
      x[W - 1] = high[W - 2];
    }
    uint64_t lowBits = 0, highBits = 0;
#pragma GCC unroll 64
    for (uint32_t i = 0; i < kUpper; ++i) lowBits |= x[i];
#pragma GCC unroll 64
    for (uint32_t i = kUpper; i < W; ++i) highBits |= x[i];
    if ((lowBits | highBits) == 0) return false;
    uint64_t y[W];
#pragma GCC unroll 64
    for (uint32_t i = 0; i < W; ++i) y[i] = x[i];
    if (highBits != 0) {  // the lower half plus 1, the upper half negated; neither runs past its half
      uint8_t carry = 1, borrow = 0;
#pragma GCC unroll 64
      for (uint32_t i = 0; i < kUpper; ++i) carry = AddCarry64(carry, x[i], 0, &y[i]);
#pragma GCC unroll 64
      for (uint32_t i = kUpper; i < W; ++i) borrow = SubBorrow64(borrow, 0, x[i], &y[i]);
      if constexpr (W % 2 != 0) y[kUpper] |= carry;  // the lower half's top limb (0 - x leaves it 0)
    }
    StoreShifted(x, u, cu, buffer, scratch);
    StoreShifted(y, v, cv, buffer, scratch);
    return true;
  }

  // e <- (low 2 ModDW limbs of t) - (high ones), t an exact square of a plain element (ReduceProduct).
  static void Reduce(uint32_t* e, const uint32_t* t) {
    const uint8_t borrow = kernels::element::Chain<W, false, kPortable>(e + 1, t + 1, t + 1 + kModDW);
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
  // The W entries of a table by word offset: entry Q is pick(Q) (Q as a compile-time constant).
  template <class Entry, class Pick, uint32_t... Q>
  static constexpr std::array<Entry, W> ByOffsetOf(Pick pick, std::integer_sequence<uint32_t, Q...>) {
    return {pick(std::integral_constant<uint32_t, Q>{})...};
  }
  template <class Entry, class Pick>
  static constexpr std::array<Entry, W> ByOffset(Pick pick) {
    return ByOffsetOf<Entry>(pick, std::make_integer_sequence<uint32_t, W>());
  }

  static constexpr bool kAsmRegisters = !kPortable && InRegisters(W);
  using Run = void (*)(uint32_t*, const uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                       ShiftBuffer<W>&, uint32_t*);

  // The offsets j = jFirst .. jEnd - 1 of a stage, all with the word offset Q.
  template <bool kForward, uint32_t Q>
  static void RunAt(uint32_t* area, const uint32_t* table, uint32_t jFirst, uint32_t jEnd, uint32_t span,
                    uint32_t D, uint32_t factor, ShiftBuffer<W>& buffer, uint32_t* scratch) {
    for (uint32_t j = jFirst; j < jEnd; ++j)
      for (uint32_t b = j; b < D; b += 2 * span)
        PositionAt<kForward, Q>(area + table[b], area + table[b + span], j * factor, buffer, scratch);
  }
  // e <- lo - hi (kHiMinusLo: hi - lo) of a plain e times 2^c, c = 64 Q + r, the words in registers.
  template <bool kHiMinusLo, uint32_t Q>
  static void ShiftInRegisters(uint32_t* e, uint32_t c) {
    uint64_t x[W];
    kernels::element::LoadWords<W>(e + 1, x);
    ShiftWordsInto<kHiMinusLo, Q>(x, e, c);
  }
  // e <- lo - hi (kHiMinusLo: hi - lo) of the plain value x times 2^c, c = 64 Q + r.
  template <bool kHiMinusLo, uint32_t Q>
  __attribute__((always_inline)) static void ShiftWordsInto(const uint64_t (&x)[W], uint32_t* e, uint32_t c) {
    uint64_t z[W + 1], v[W];
    e[0] = kModDW;
#if defined(QUADREL_KERNEL_ASM)
    if constexpr (kAsmRegisters) {
      kernels::element::ShiftUp<W>(x, c % 64, z);
#pragma GCC unroll 64
      for (uint32_t k = 0; k < W; ++k) v[k] = z[(W - Q + k) % W];
      if (kernels::element::RegisterAsm<W>::template Chain<Q, true, kHiMinusLo>(v, z[W], e + 1)) {
        if (limbs::AddSmall(e + 3, kModDW - 2, 1)) e[0] = kModDW | SsaMaxFlag;
      }
      return;
    }
#endif
    const uint8_t under = kernels::element::ShiftRegisters<W, Q, kHiMinusLo>(x, c % 64, v);
    v[0] += under;
    kernels::element::StoreWords<W>(e + 1, v);
    if (under & (v[0] == 0)) {
      if (limbs::AddSmall(e + 3, kModDW - 2, 1)) e[0] = kModDW | SsaMaxFlag;
    }
  }
  using ShiftAt = void (*)(uint32_t*, uint32_t);
  static constexpr std::array<ShiftAt, W> kLoMinusHiShifts =
      ByOffset<ShiftAt>([](auto q) { return &ShiftInRegisters<false, q()>; });
  static constexpr std::array<ShiftAt, W> kHiMinusLoShifts =
      ByOffset<ShiftAt>([](auto q) { return &ShiftInRegisters<true, q()>; });
  using WordsShiftAt = void (*)(const uint64_t (&)[W], uint32_t*, uint32_t);
  template <bool kHiMinusLo, uint32_t Q>
  static void ShiftWordsAt(const uint64_t (&x)[W], uint32_t* e, uint32_t c) {
    ShiftWordsInto<kHiMinusLo, Q>(x, e, c);
  }
  static constexpr std::array<WordsShiftAt, W> kLoMinusHiWordShifts =
      ByOffset<WordsShiftAt>([](auto q) { return &ShiftWordsAt<false, q()>; });
  static constexpr std::array<WordsShiftAt, W> kHiMinusLoWordShifts =
      ByOffset<WordsShiftAt>([](auto q) { return &ShiftWordsAt<true, q()>; });

  // e <- the plain value x times 2^c, 0 <= c <= 2n.
  // (Not inlined: two calls in SplitPair would double a large size's shift code.)
  __attribute__((noinline)) static void StoreShifted(const uint64_t (&x)[W], uint32_t* e, uint32_t c,
                                                     ShiftBuffer<W>& buffer, uint32_t* scratch) {
    if constexpr (!InRegisters(W)) {
      e[0] = kModDW;
      kernels::element::StoreWords<W>(e + 1, x);
      if (c < kN)
        MulPow2(e, c, buffer, scratch);
      else
        MulPow2Wide(e, c, buffer, scratch);
      return;
    }
    if (c == 0) {
      e[0] = kModDW;
      kernels::element::StoreWords<W>(e + 1, x);
    } else if (c < kN) {
      kLoMinusHiWordShifts[c / 64](x, e, c);
    } else if (c > kN && c < 2 * kN) {
      kHiMinusLoWordShifts[(c - kN) / 64](x, e, c - kN);
    } else {
      e[0] = kModDW;
      kernels::element::StoreWords<W>(e + 1, x);
      MulPow2Wide(e, c, buffer, scratch);
    }
  }

  // The forward position with the words in registers, c = 64 Q + r.
  template <uint32_t Q>
  __attribute__((always_inline)) static void ForwardInRegisters(uint32_t* a, uint32_t* b, uint32_t c,
                                                                ShiftBuffer<W>& buffer, uint32_t* scratch) {
    if ((a[0] | b[0]) & kFlags) {
      ::Butterfly(a, b, kModDW);
      MulPow2(b, c, buffer, scratch);
      return;
    }
#if defined(QUADREL_KERNEL_ASM)
    if constexpr (kAsmRegisters) {
      uint64_t d[W], s0;
      uint8_t carry, borrow;
      kernels::element::RegisterAsm<W>::DifferenceThenSum(a + 1, b + 1, d, s0, carry, borrow);
      a[0] = kModDW;
      b[0] = kModDW;
      if ((carry & (s0 <= 1)) | (d[0] + borrow == 0)) {  // corrections beyond word 0: the general way
        StoreLimbPair(a + 1, s0);
        kernels::element::StoreWords<W>(b + 1, d);
        ButterflyCorrections(a, b, kModDW, carry, borrow);
        MulPow2(b, c, buffer, scratch);
        return;
      }
      StoreLimbPair(a + 1, s0 - carry);
      d[0] += borrow;
      uint64_t z[W + 1], v[W];
      kernels::element::ShiftUp<W>(d, c % 64, z);
#pragma GCC unroll 64
      for (uint32_t k = 0; k < W; ++k) v[k] = z[(W - Q + k) % W];
      if (kernels::element::RegisterAsm<W>::template Chain<Q, true>(v, z[W], b + 1)) {
        if (limbs::AddSmall(b + 3, kModDW - 2, 1)) b[0] = kModDW | SsaMaxFlag;
      }
      return;
    }
#endif
    uint64_t d[W], s[W];
    uint8_t carry, borrow;
    kernels::element::DifferenceThenSum<W>(a + 1, b + 1, d, s, &carry, &borrow);
    a[0] = kModDW;
    b[0] = kModDW;
    if ((carry & (s[0] <= 1)) | (d[0] + borrow == 0)) {  // corrections beyond word 0: the general way
      kernels::element::StoreWords<W>(a + 1, s);
      kernels::element::StoreWords<W>(b + 1, d);
      ButterflyCorrections(a, b, kModDW, carry, borrow);
      MulPow2(b, c, buffer, scratch);
      return;
    }
    s[0] -= carry;
    kernels::element::StoreWords<W>(a + 1, s);
    d[0] += borrow;
    uint64_t o[W];
    const uint8_t under = kernels::element::ShiftRegisters<W, Q>(d, c % 64, o);
    o[0] += under;
    kernels::element::StoreWords<W>(b + 1, o);
    if (under & (o[0] == 0)) {
      if (limbs::AddSmall(b + 3, kModDW - 2, 1)) b[0] = kModDW | SsaMaxFlag;
    }
  }

  // The inverse position with the words in registers, c = 64 Q + r.
  template <uint32_t Q>
  __attribute__((always_inline)) static void InverseInRegisters(uint32_t* a, uint32_t* b, uint32_t c,
                                                                ShiftBuffer<W>& buffer, uint32_t* scratch) {
    if ((a[0] | b[0]) & kFlags) {
      MulPow2(b, c, buffer, scratch);
      Butterfly(a, b);
      return;
    }
#if defined(QUADREL_KERNEL_ASM)
    if constexpr (kAsmRegisters) {
      uint64_t x[W], z[W + 1], y[W];
      kernels::element::LoadWords<W>(b + 1, x);
      kernels::element::ShiftUp<W>(x, c % 64, z);
#pragma GCC unroll 64
      for (uint32_t k = 0; k < W; ++k) y[k] = z[(W - Q + k) % W];
      if (kernels::element::RegisterAsm<W>::template Chain<Q, false>(y, z[W], b + 1)) {
        // the 2^n + 1 after the borrow runs past word 0 (rare): the general way
        kernels::element::StoreWords<W>(b + 1, y);
        b[0] = kModDW;
        if (limbs::AddSmall(b + 3, kModDW - 2, 1)) b[0] = kModDW | SsaMaxFlag;
        Butterfly(a, b);
        return;
      }
      uint64_t s0, d0;
      uint8_t carry, borrow;
      kernels::element::RegisterAsm<W>::SumAndDifferenceTo(a + 1, y, b + 1, s0, d0, carry, borrow);
      a[0] = kModDW;
      b[0] = kModDW;
      StoreLimbPair(a + 1, s0);
      StoreLimbPair(b + 1, d0);
      if ((carry & (s0 <= 1)) | (d0 + borrow == 0)) return ButterflyCorrections(a, b, kModDW, carry, borrow);
      StoreLimbPair(a + 1, s0 - carry);
      StoreLimbPair(b + 1, d0 + borrow);
      return;
    }
#endif
    uint64_t x[W], y[W];
    kernels::element::LoadWords<W>(b + 1, x);
    const uint8_t under = kernels::element::ShiftRegisters<W, Q>(x, c % 64, y);
    y[0] += under;
    if (under & (y[0] == 0)) {  // the 2^n + 1 after the borrow runs past word 0 (rare): the general way
      kernels::element::StoreWords<W>(b + 1, y);
      b[0] = kModDW;
      if (limbs::AddSmall(b + 3, kModDW - 2, 1)) b[0] = kModDW | SsaMaxFlag;
      Butterfly(a, b);
      return;
    }
    uint64_t s[W], d[W];
    uint8_t carry, borrow;
    kernels::element::SumAndDifferenceOf<W>(a + 1, y, s, d, &carry, &borrow);
    a[0] = kModDW;
    b[0] = kModDW;
    if ((carry & (s[0] <= 1)) | (d[0] + borrow == 0)) {
      kernels::element::StoreWords<W>(a + 1, s);
      kernels::element::StoreWords<W>(b + 1, d);
      ButterflyCorrections(a, b, kModDW, carry, borrow);
      return;
    }
    s[0] -= carry;
    d[0] += borrow;
    kernels::element::StoreWords<W>(a + 1, s);
    kernels::element::StoreWords<W>(b + 1, d);
  }

  // The out-of-place positions (in place below kFusedWords words); kQ >= 0: the word offset of c,
  // fixed at compile time, else read from c.
  template <int kQ>
  __attribute__((always_inline)) static uint8_t ShiftOutOfPlace(uint32_t* out, const uint32_t* x,
                                                                uint32_t c) {
    if constexpr (kQ < 0)
      return kernels::element::ShiftWords<W, kPath>(out, x, c);
    else
      return kernels::element::ShiftWordsAt<W, static_cast<uint32_t>(kQ), kPath>(out, x, c);
  }
  template <int kQ>
  __attribute__((always_inline)) static void ForwardOutOfPlace(uint32_t* a, uint32_t* b, uint32_t c,
                                                               ShiftBuffer<W>& buffer, uint32_t* scratch) {
    if (W < kFusedWords || ((a[0] | b[0]) & kFlags)) {
      Butterfly(a, b);
      MulPow2(b, c, buffer, scratch);
      return;
    }
    uint64_t* d = buffer.middle();
    uint8_t carry, borrow;
    kernels::element::SumAndDifference<W, kPath>(a + 1, b + 1, reinterpret_cast<uint32_t*>(d), &carry,
                                                 &borrow);
    const uint64_t s0 = LoadLimbPair(a + 1);
    a[0] = kModDW;
    b[0] = kModDW;
    if ((carry & (s0 <= 1)) | (d[0] + borrow == 0)) {  // corrections beyond word 0: the general way
      std::memcpy(b + 1, d, 8 * W);
      ButterflyCorrections(a, b, kModDW, carry, borrow);
      MulPow2(b, c, buffer, scratch);
      return;
    }
    StoreLimbPair(a + 1, s0 - carry);
    d[0] += borrow;
    if (c == 0) {
      std::memcpy(b + 1, d, 8 * W);
      return;
    }
    PlusOneAfterBorrow(b, ShiftOutOfPlace<kQ>(b + 1, reinterpret_cast<const uint32_t*>(d), c));
  }
  template <int kQ>
  __attribute__((always_inline)) static void InverseOutOfPlace(uint32_t* a, uint32_t* b, uint32_t c,
                                                               ShiftBuffer<W>& buffer, uint32_t* scratch) {
    if (W < kFusedWords || c == 0 || ((a[0] | b[0]) & kFlags)) {
      MulPow2(b, c, buffer, scratch);
      Butterfly(a, b);
      return;
    }
    uint64_t* y = buffer.middle();
    if (ShiftOutOfPlace<kQ>(reinterpret_cast<uint32_t*>(y), b + 1, c) && ++y[0] == 0) {
      // the 2^n + 1 after the borrow runs past word 0 (rare): b takes the shifted value, the general way
      std::memcpy(b + 1, y, 8 * W);
      b[0] = kModDW;
      if (limbs::AddSmall(b + 3, kModDW - 2, 1)) b[0] = kModDW | SsaMaxFlag;
      Butterfly(a, b);
      return;
    }
    uint8_t carry, borrow;
    kernels::element::SumAndDifference<W, kPath>(a + 1, reinterpret_cast<const uint32_t*>(y), b + 1, &carry,
                                                 &borrow);
    Finish(a, b, carry, borrow);
  }
  // The forward or inverse position of word offset Q: in registers, or out of place with the offset fixed.
  template <bool kForward, uint32_t Q>
  __attribute__((always_inline)) static void PositionAt(uint32_t* a, uint32_t* b, uint32_t c,
                                                        ShiftBuffer<W>& buffer, uint32_t* scratch) {
    constexpr int kQ = static_cast<int>(Q);
    if constexpr (kForward && InRegisters(W))
      ForwardInRegisters<Q>(a, b, c, buffer, scratch);
    else if constexpr (kForward)
      ForwardOutOfPlace<kQ>(a, b, c, buffer, scratch);
    else if constexpr (InRegisters(W))
      InverseInRegisters<Q>(a, b, c, buffer, scratch);
    else
      InverseOutOfPlace<kQ>(a, b, c, buffer, scratch);
  }

  // After lo - hi left a borrow: 2^n + 1 more, that is 1 at word 0; a carry out of it (rare) runs on,
  // and one out of the top is 2^n.
  static void PlusOneAfterBorrow(uint32_t* e, uint8_t borrow) {
    const uint64_t v0 = LoadLimbPair(e + 1) + borrow;
    StoreLimbPair(e + 1, v0);
    if (borrow & (v0 == 0)) {
      if (limbs::AddSmall(e + 3, kModDW - 2, 1)) e[0] = kModDW | SsaMaxFlag;
    }
  }

  // e <- lo - hi (kHiMinusLo: hi - lo) of a plain e times 2^c, 0 < c < n, with 2^n + 1 added after
  // a borrow (a carry out of that addition is 2^n).
  template <bool kHiMinusLo>
  static void Shift(uint32_t* e, uint32_t c, ShiftBuffer<W>& buffer) {
    if constexpr (InRegisters(W)) {
      if constexpr (kHiMinusLo)
        return kHiMinusLoShifts[c / 64](e, c);
      else
        return kLoMinusHiShifts[c / 64](e, c);
    }
    kernels::element::ShiftIn<W>(buffer, e + 1, c % 64);
    const uint64_t* base = buffer.words + W - c / 64;
    const uint8_t borrow = kHiMinusLo ? kernels::element::Chain<W, false, kPortable>(e + 1, base + W, base)
                                      : kernels::element::Chain<W, false, kPortable>(e + 1, base, base + W);
    e[0] = kModDW;
    PlusOneAfterBorrow(e, borrow);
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

  // The tables by word offset (after the functions they name).
  using Position = void (*)(uint32_t*, uint32_t*, uint32_t, ShiftBuffer<W>&, uint32_t*);
  static constexpr std::array<Position, W> kForwardPositions =
      ByOffset<Position>([](auto q) { return &PositionAt<true, q()>; });
  static constexpr std::array<Position, W> kInversePositions =
      ByOffset<Position>([](auto q) { return &PositionAt<false, q()>; });
  static constexpr std::array<Run, W> kForwardRuns = ByOffset<Run>([](auto q) { return &RunAt<true, q()>; });
  static constexpr std::array<Run, W> kInverseRuns = ByOffset<Run>([](auto q) { return &RunAt<false, q()>; });
};

}  // namespace ssafixed
