// ZelMod: field <- field mod modulus, in place, by restoring long division in base 2.
//
// Work block (zero-filled, from the page allocator), n = (bit length of the field) div 32 + 2:
//   word 0       R: length word n, then n limbs   the running remainder, a copy of the field
//   word n + 3   D: length word n, then n limbs   the shifted modulus, a copy of the modulus
// Both are shortened to their significant length plus one, so each ends in one zero limb, and
// k = length(R) - length(D). For every limb offset o = k .. 0, D moves up one limb and then goes
// back down one bit at a time; at each of the 32 steps D = m 2^p with p = 32 o + 31 .. 32 o, and it
// is subtracted from R's limbs o+1 .. o+length(D) whenever it is not larger. R's limbs above that
// window are zero by then (R < m 2^(32 (o+1)) after the offset above), so the window decides.
#include <cstring>

#include "base/page_block.h"
#include "zel/limb_passes.h"
#include "zel/zel.h"

void ZelMod(uint32_t* field, uint32_t* modulus) {
  if (ZelIsZero(modulus) || ZelIsZero(field)) return;
  const uint32_t bitsA = ZelBitLength(field);
  if (bitsA < ZelBitLength(modulus)) return;
  const uint32_t n = bitsA / 32 + 2;
  uint32_t* block = static_cast<uint32_t*>(PageBlockAlloc(size_t{2} * (n + 3) * 4));
  if (!block) return;  // no work block: the field is left as it was
  uint32_t* r = block;
  uint32_t* d = block + n + 3;
  r[0] = n;
  d[0] = n;
  ZelCopy(r, field);
  ZelCopy(d, modulus);
  r[0] = ZelSignificantLength(r) + 1;
  d[0] = ZelSignificantLength(d) + 1;
  const uint32_t lenD = d[0];
  const uint32_t k = r[0] - lenD;

  for (uint32_t o = k + 1; o-- > 0;) {
    // D <- D 2^32 within its length; the top limb is zero and drops out.
    std::memmove(d + 2, d + 1, size_t{lenD - 1} * 4);
    d[1] = 0;
    uint32_t* window = r + 1 + o;
    for (int step = 0; step < 32; ++step) {
      limbs::ShiftRight1(d + 1, d + 1, lenD, 0);
      // no borrow leaves the window when D is not larger
      if (limbs::Compare(d + 1, window, lenD) <= 0) limbs::Sub(window, window, d + 1, lenD);
    }
  }

  ZelCopy(field, r);
  PageBlockFree(block);
}
