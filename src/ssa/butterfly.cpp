// The transform butterfly (a, b) <- (a + b, a - b) modulo 2^n + 1.
//
// Plain operands take one pass with two independent chains: a + b = 2^n * carry + A and
// a - b = B - 2^n * borrow. A carry means the residue is A - 1 (A = 0 gives 2^n, A = 1 gives 0); a
// borrow means the residue is B + 1 (a carry out gives 2^n). Operands that are 0 or 2^n (= -1) take
// the short cases: the result is a copy, x - 1, x + 1, 1 - x or -x - 1, never a full pass of both.
// The two chains over the 64-bit words are the kernel of zel/kernels/butterfly_words.h.
#include <cstring>

#include "ssa/carry_steps32.h"
#include "ssa/ssa_internal.h"
#include "zel/kernels/butterfly_words.h"
#include "zel/limb_pairs.h"
#include "zel/limb_passes.h"

namespace {

inline void Copy(uint32_t* dst, const uint32_t* src, uint32_t modDW) {
  std::memcpy(dst, src, (size_t{modDW} + 1) * 4);
}

// e holds the plain value x: e <- x - 1, MinFlag when it reaches 0.
inline void MinusOne(uint32_t* e, uint32_t modDW) {
  limbs::SubSmall(e + 1, modDW, 1);
  e[0] = LimbsAreZero(e + 1, modDW) ? (modDW | SsaMinFlag) : modDW;
}

// e holds the plain value x: e <- x + 1, MaxFlag on a carry out of the top.
inline void PlusOne(uint32_t* e, uint32_t modDW) {
  e[0] = limbs::AddSmall(e + 1, modDW, 1) ? (modDW | SsaMaxFlag) : modDW;
}

inline void SetZero(uint32_t* e, uint32_t modDW) {
  std::memset(e + 1, 0, size_t{modDW} * 4);
  e[0] = modDW | SsaMinFlag;
}

inline void SetMax(uint32_t* e, uint32_t modDW) {
  std::memset(e + 1, 0, size_t{modDW} * 4);
  e[0] = modDW | SsaMaxFlag;
}

// a <- A - 1 after an add carry, where a + b = 2^n + A.
inline void AfterAddCarry(uint32_t* a, uint32_t modDW) {
  uint32_t* x = a + 1;
  if (x[0] <= 1 && LimbsAreZero(x + 1, modDW - 1)) {
    const bool wasZero = x[0] == 0;
    x[0] = 0;
    a[0] = modDW | (wasZero ? SsaMaxFlag : SsaMinFlag);
    return;
  }
  limbs::SubSmall(x, modDW, 1);
}

}  // namespace

void ButterflyCorrections(uint32_t* a, uint32_t* b, uint32_t modDW, uint8_t carry, uint8_t borrow) {
  a[0] = modDW;
  b[0] = modDW;
  if (carry) AfterAddCarry(a, modDW);
  if (borrow)
    PlusOne(b, modDW);
  else if (LimbsAreZero(b + 1, modDW))  // a = b; any other difference shows in its first words
    b[0] = modDW | SsaMinFlag;
}

void Butterfly(uint32_t* a, uint32_t* b, uint32_t modDW) {
  const uint32_t fa = a[0] & (SsaMinFlag | SsaMaxFlag);
  const uint32_t fb = b[0] & (SsaMinFlag | SsaMaxFlag);
  uint32_t* x = a + 1;
  uint32_t* y = b + 1;

  if (fa == 0 && fb == 0) {
    uint8_t carry = 0, borrow = 0;
    const uint32_t words = modDW / 2;
    if (words) kernels::ButterflyWords(x, y, words, &carry, &borrow);
    if (modDW % 2) {
      const uint32_t i = modDW - 1, u = x[i], v = y[i];
      carry = AddCarry32(carry, u, v, x + i);
      borrow = SubBorrow32(borrow, u, v, y + i);
    }
    ButterflyCorrections(a, b, modDW, carry, borrow);
    return;
  }

  if (fb == SsaMinFlag) {  // (a, 0) -> (a, a)
    if (fa == SsaMinFlag) return;
    a[0] = (a[0] & ~SsaLengthMask) | modDW;
    Copy(b, a, modDW);
    return;
  }
  if (fa == SsaMinFlag) {
    if (fb == SsaMaxFlag) {  // (0, 2^n) -> (2^n, 1)
      SetMax(a, modDW);
      std::memset(y, 0, size_t{modDW} * 4);
      y[0] = 1;
      b[0] = modDW;
      return;
    }
    Copy(a, b, modDW);  // (0, x) -> (x, 1 - x); 1 - x borrows, and so is 2^n + 1 - x, unless x = 1
    a[0] = modDW;
    uint8_t borrow = SubBorrow32(0, 1, x[0], y);
    for (uint32_t i = 1; i < modDW; ++i) borrow = SubBorrow32(borrow, 0, x[i], y + i);
    b[0] = modDW;
    if (!borrow) SetMax(b, modDW);
    return;
  }
  if (fa == SsaMaxFlag && fb == SsaMaxFlag) {  // (2^n, 2^n) -> (2^n - 1, 0)
    std::memset(x, 0xFF, size_t{modDW} * 4);
    a[0] = modDW;
    SetZero(b, modDW);
    return;
  }
  if (fb == SsaMaxFlag) {  // (x, 2^n) -> (x - 1, x + 1)
    std::memcpy(y, x, size_t{modDW} * 4);
    MinusOne(a, modDW);
    PlusOne(b, modDW);
    return;
  }
  // (2^n, x) -> (x - 1, 2^n - x), the latter as 0 - (x - 1) - 1
  std::memcpy(x, y, size_t{modDW} * 4);
  MinusOne(a, modDW);
  uint8_t borrow = 1;
  for (uint32_t i = 0; i < modDW; ++i) borrow = SubBorrow32(borrow, 0, x[i], y + i);
  b[0] = modDW;
}
