// Squaring of a residue modulo 2^n + 1: 0 stays 0, 2^n = -1 gives 1, and a plain value takes its exact
// 2 ModDW-limb square in the scratch element followed by ReduceProduct. The fixed form for 3 and 4
// limbs squares the two-limb blocks A = a0 + a1 B and C = a2 + a3 B (B = 2^32): A^2 at limb 0, C^2 at
// limb 4 and 2 A C at limb 2; for 3 limbs a3 = 0 and the square has 6 limbs.
#include <cstring>

#include "ssa/ssa_internal.h"
#include "zel/carry_steps64.h"
#include "zel/limb_pairs.h"
#include "zel/zel_cores.h"

namespace {

using u128 = unsigned __int128;

void FixedSquare(const uint32_t* a, uint32_t* t, uint32_t modDW) {
  const uint64_t A = LoadLimbPair(a);
  const uint64_t C = modDW == 4 ? LoadLimbPair(a + 2) : a[2];
  const u128 low = static_cast<u128>(A) * A;
  const u128 high = static_cast<u128>(C) * C;
  const u128 cross = static_cast<u128>(A) * C;
  // r = low + high * B^4 + 2 cross * B^2, as four 64-bit words r0 .. r3
  uint64_t r0 = static_cast<uint64_t>(low), r1 = static_cast<uint64_t>(low >> 64);
  uint64_t r2 = static_cast<uint64_t>(high), r3 = static_cast<uint64_t>(high >> 64);
  const uint64_t x0 = static_cast<uint64_t>(cross), x1 = static_cast<uint64_t>(cross >> 64);
  // 2 cross at limb 2, that is at word 1
  for (int twice = 0; twice < 2; ++twice) {
    uint8_t c = AddCarry64(0, r1, x0, &r1);
    c = AddCarry64(c, r2, x1, &r2);
    r3 += c;
  }
  StoreLimbPair(t, r0);
  StoreLimbPair(t + 2, r1);
  StoreLimbPair(t + 4, r2);
  if (modDW == 4) StoreLimbPair(t + 6, r3);
}

}  // namespace

void SquareElement(uint32_t* e, uint32_t* t, SquareMethod method, uint32_t modDW, uint32_t* work) {
  const uint32_t header = e[0];
  if (header & SsaMinFlag) return;
  if (header & SsaMaxFlag) {
    e[0] = modDW;
    e[1] = 1;
    return;
  }
  switch (method) {
    case SquareMethod::Fixed:
      FixedSquare(e + 1, t + 1, modDW);
      break;
    case SquareMethod::Schoolbook:
      SchoolbookSquareLimbs(e + 1, t + 1, modDW);
      break;
    case SquareMethod::Karatsuba:
      KaratsubaSquareCore(e + 1, t + 1, work, modDW, TopMarkerNone);
      break;
  }
  ReduceProduct(e, t, modDW);
}
