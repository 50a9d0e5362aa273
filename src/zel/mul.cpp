// ZelMul: the schoolbook product destination <- a * b in the destination field, with no work memory.
//
// Rows go over b two limbs at a time: each row adds a * (b[j] + b[j+1] 2^32) into the destination
// at limb j, walking a as 64-bit words (an odd top limb of a as a half word). Row j writes limbs
// j .. j+sa+1, and limbs j+sa and j+sa+1 are still zero then (the row before reached j+sa-1), so the
// carry word of a row is stored, not added. A last single limb of b has a product below 2^(32 (sa+1)),
// so its carry word has a zero upper half and the row stays inside sa + sb limbs.
#include <cassert>
#include <cstring>

#include "zel/limb_pairs.h"
#include "zel/zel.h"

namespace {

// r[0 .. na) <- low limbs of r[0 .. na) + a[0 .. na) * m; returns the carry word (below 2^64).
uint64_t AddMulRow(uint32_t* r, const uint32_t* a, uint32_t na, uint64_t m) {
  uint64_t carry = 0;
  uint32_t i = 0;
  for (; i + 2 <= na; i += 2) {
    unsigned __int128 t =
        static_cast<unsigned __int128>(LoadLimbPair(a + i)) * m + LoadLimbPair(r + i) + carry;
    StoreLimbPair(r + i, static_cast<uint64_t>(t));
    carry = static_cast<uint64_t>(t >> 64);
  }
  if (i < na) {
    unsigned __int128 t = static_cast<unsigned __int128>(a[i]) * m + r[i] + carry;
    r[i] = static_cast<uint32_t>(t);
    carry = static_cast<uint64_t>(t >> 32);
  }
  return carry;
}

}  // namespace

void ZelMul(uint32_t* destination, uint32_t* a, uint32_t* b) {
  const uint32_t ld = destination[0];
  std::memset(destination + 1, 0, size_t{ld} * 4);
  const uint32_t sa = ZelSignificantLength(a);
  const uint32_t sb = ZelSignificantLength(b);
  if (sa == 0 || sb == 0) return;
  if (uint64_t{sa} + sb > ld) return;  // does not fit: the destination stays zero
  const uint32_t savedA = a[0];
  const uint32_t savedB = b[0];
  a[0] = sa;
  b[0] = sb;

  uint32_t* d = destination + 1;
  const uint32_t* av = a + 1;
  const uint32_t* bv = b + 1;
  for (uint32_t j = 0; j < sb; j += 2) {
    const uint64_t m = j + 1 < sb ? LoadLimbPair(bv + j) : bv[j];
    const uint64_t carry = AddMulRow(d + j, av, sa, m);
    d[j + sa] = static_cast<uint32_t>(carry);
    if (j + sa + 1 < ld)
      d[j + sa + 1] = static_cast<uint32_t>(carry >> 32);
    else
      assert((carry >> 32) == 0);
  }

  a[0] = savedA;
  b[0] = savedB;
}
