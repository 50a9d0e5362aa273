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
// times 2^c and then the butterfly. From kFusedWords words on the shift is assembled out of place
// (kernels/ssa_fused_positions.h): the words pass through memory twice instead of four times.
//
// The carry chains are the kernels of zel/kernels/ssa_element_chains.h, on the processor path given
// as the template parameter (portable C++, adc and sbb, or adcx and adox).
#pragma once

#include <cstdint>
#include <cstring>

#include "base/cpu_features.h"
#include "ssa/ssa_internal.h"
#include "zel/kernels/ssa_element_chains.h"
#include "zel/kernels/ssa_fused_positions.h"
#include "zel/limb_pairs.h"
#include "zel/limb_passes.h"

namespace ssafixed {

constexpr uint32_t kFlags = SsaMinFlag | SsaMaxFlag;

using kernels::element::ShiftBuffer;

// The positions go out of place from this many words on; below, the four passes in place are faster
// (kernels/ssa_fused_positions.h's head gives the figures).
constexpr uint32_t kFusedWords = 10;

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

  // The forward position: (a, b) <- (a + b, (a - b) 2^c), 0 <= c < n. From kFusedWords words on, the
  // difference goes to the buffer's middle and comes back shifted (kernels/ssa_fused_positions.h).
  static void ButterflyThenShift(uint32_t* a, uint32_t* b, uint32_t c, ShiftBuffer<W>& buffer,
                                 uint32_t* scratch) {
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
    const uint8_t under =
        kernels::element::ShiftWords<W, kPath>(b + 1, reinterpret_cast<const uint32_t*>(d), c);
    PlusOneAfterBorrow(b, under);
  }

  // The inverse position: b <- b 2^c, then (a, b) <- (a + b, a - b), 0 <= c < n. From kFusedWords
  // words on, the shifted b goes to the buffer's middle and the butterfly takes it from there.
  static void ShiftThenButterfly(uint32_t* a, uint32_t* b, uint32_t c, ShiftBuffer<W>& buffer,
                                 uint32_t* scratch) {
    if (W < kFusedWords || c == 0 || ((a[0] | b[0]) & kFlags)) {
      MulPow2(b, c, buffer, scratch);
      Butterfly(a, b);
      return;
    }
    uint64_t* y = buffer.middle();
    if (kernels::element::ShiftWords<W, kPath>(reinterpret_cast<uint32_t*>(y), b + 1, c) && ++y[0] == 0) {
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
};

}  // namespace ssafixed
