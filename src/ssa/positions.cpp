// The two positions of the outer transforms on whole elements: the forward one (Gentleman-Sande),
// (a, b) <- (a + b, (a - b) 2^c), and the inverse one (Cooley-Tukey), (a, b) <- (a + b 2^c, a - b 2^c),
// 0 <= c < n. Their residues are those of Butterfly and MulPow2 one after the other; on two plain
// elements of an even ModDW the shift is assembled out of place (kernels/ssa_fused_positions.h): the
// forward difference goes to the scratch element and comes back shifted, the inverse shift goes to
// the scratch element and the butterfly takes it from there (kernels/butterfly_words.h,
// ButterflyWordsTo), so the words pass through memory twice instead of four times. Corrections that
// run past word 0, and every other case, take Butterfly and MulPow2.
#include <cstring>

#include "ssa/ssa_internal.h"
#include "zel/kernels/butterfly_words.h"
#include "zel/kernels/kernel_path.h"
#include "zel/kernels/ssa_fused_positions.h"
#include "zel/limb_pairs.h"
#include "zel/limb_passes.h"

namespace {

constexpr uint32_t kFlags = SsaMinFlag | SsaMaxFlag;

// 2^n + 1 more after lo - hi left a borrow: 1 at word 0, a carry out of the top is 2^n.
inline void PlusOneAfterBorrow(uint32_t* e, uint32_t modDW, uint8_t borrow) {
  if (borrow && limbs::AddSmall(e + 1, modDW, 1)) e[0] = modDW | SsaMaxFlag;
}

inline uint8_t ShiftWords(uint32_t* out, const uint32_t* x, uint32_t words, uint32_t c) {
  if (kernels::Path() == CpuPath::Portable) return kernels::element::ShiftWordsOf<false>(out, x, words, c);
  return kernels::element::ShiftWordsOf<true>(out, x, words, c);
}

}  // namespace

void ForwardPosition(uint32_t* a, uint32_t* b, uint32_t c, uint32_t* scratch, uint32_t modDW) {
  if (modDW % 2 != 0 || c == 0 || ((a[0] | b[0]) & kFlags)) {
    Butterfly(a, b, modDW);
    MulPow2(b, c, scratch, modDW);
    return;
  }
  const uint32_t words = modDW / 2;
  uint32_t* d = scratch + 1;
  uint8_t carry, borrow;
  kernels::ButterflyWordsTo(a + 1, b + 1, d, words, &carry, &borrow);
  const uint64_t s0 = LoadLimbPair(a + 1), d0 = LoadLimbPair(d);
  a[0] = modDW;
  b[0] = modDW;
  if ((carry & (s0 <= 1)) | (d0 + borrow == 0)) {  // corrections beyond word 0: the general way
    std::memcpy(b + 1, d, size_t{modDW} * 4);
    ButterflyCorrections(a, b, modDW, carry, borrow);
    MulPow2(b, c, scratch, modDW);
    return;
  }
  StoreLimbPair(a + 1, s0 - carry);
  StoreLimbPair(d, d0 + borrow);
  PlusOneAfterBorrow(b, modDW, ShiftWords(b + 1, d, words, c));
}

void InversePosition(uint32_t* a, uint32_t* b, uint32_t c, uint32_t* scratch, uint32_t modDW) {
  if (modDW % 2 != 0 || c == 0 || ((a[0] | b[0]) & kFlags)) {
    MulPow2(b, c, scratch, modDW);
    Butterfly(a, b, modDW);
    return;
  }
  const uint32_t words = modDW / 2;
  uint32_t* y = scratch + 1;
  if (ShiftWords(y, b + 1, words, c) && limbs::AddSmall(y, modDW, 1)) {
    // b 2^c = 2^n (rare): the general butterfly with that value
    std::memset(b + 1, 0, size_t{modDW} * 4);
    b[0] = modDW | SsaMaxFlag;
    Butterfly(a, b, modDW);
    return;
  }
  uint8_t carry, borrow;
  kernels::ButterflyWordsTo(a + 1, y, b + 1, words, &carry, &borrow);
  ButterflyCorrections(a, b, modDW, carry, borrow);
}
