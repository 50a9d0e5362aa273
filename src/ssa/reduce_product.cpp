// Reduction of a double-length product modulo 2^n + 1: t = lo + hi * 2^n = lo - hi. The exact product
// of two values below 2^n has hi below 2^n, so lo - hi lies in (-2^n, 2^n): one borrow chain, and after
// a borrow one increment (adding 2^n + 1), whose carry out means the value 2^n.
#include "ssa/ssa_internal.h"
#include "zel/limb_pairs.h"
#include "zel/limb_passes.h"

void ReduceProduct(uint32_t* e, const uint32_t* t, uint32_t modDW) {
  const uint32_t* lo = t + 1;
  const uint32_t* hi = lo + modDW;
  uint32_t* x = e + 1;
  e[0] = modDW;
  if (limbs::Sub(x, lo, hi, modDW)) {
    if (limbs::AddSmall(x, modDW, 1)) e[0] = modDW | SsaMaxFlag;
  } else if (LimbsAreZero(x, modDW)) {
    e[0] = modDW | SsaMinFlag;
  }
}
