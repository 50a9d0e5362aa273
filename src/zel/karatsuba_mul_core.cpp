// Karatsuba multiplication of two bare blocks of n limbs (n a power of two, at least 4) into 2n limbs.
//
// Split a = a0 + a1·B^h, b = b0 + b1·B^h (h = n/2, B = 2^32):
// a·b = a0·b0 + ((a0 + a1)(b0 + b1) − a0·b0 − a1·b1)·B^h + a1·b1·B^n. The half sums x, y have h limbs
// and carries ca, cb; they are never widened:
// (x + ca·B^h)(y + cb·B^h) = x·y + (cb·x + ca·y)·B^h + ca·cb·B^(2h), so the carries become one or two
// additions at offset h and an excess digit e of weight B^(2h) (e ≤ 3, and e ≤ 1 once a0·b0 and
// a1·b1 are taken off). The recursion stops at 4 limbs: four 64 x 64-bit products, straight-line.
//
// Work area of one level, from W: W[0, h) the a-sum, W[h, 2h) the b-sum, W[2h, 4h) their product,
// W + 4h the work of all three recursive products. That bounds the work at 4n − 16 limbs for n ≥ 8
// and none at n = 4; the levels of 32 limbs and below hold their sums and products in registers (where
// the processor has mulx, adcx and adox: in those kernels' stack area of 56 words,
// zel/kernels/karatsuba_levels.h) and take no work area, so the real need is lower.
//
// At n > 4 a block pair in which a starts strictly beyond its marker, or b beyond its own, is a zero
// product and writes nothing (the caller's product block is zero then; inside a register level such a
// block is a zero that gets stored with its neighbours); the 4-limb base ignores the markers. Cancellation as
// in the square core: a poll at 8192 limbs, a read of RunStatus above. The limb-pair stores of the carry
// chains stay scalar: merged into vector stores they cost more in inserts than they save, and the next level
// reads them back as pairs.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif
#include "zel/karatsuba_shared.h"
#include "zel/kernels/karatsuba_levels.h"
#include "zel/limb_passes.h"
#include "zel/zel_cores.h"

namespace {

using karatsuba::Cancelled;
using karatsuba::kRegisterLevels;

// The register levels (zel/kernels/karatsuba_levels.h); pos is the position of a[0] and b[0] in the
// operand arrays that the markers refer to.
[[gnu::noinline]] void MulSmall(const uint32_t* a, const uint32_t* b, uint32_t* r, uint32_t n, uint32_t pos,
                                uint32_t markerA, uint32_t markerB) {
  switch (n) {
    case 4:
      return kernels::KaratsubaMulBlock<2>(a, b, r, pos, markerA, markerB);
    case 8:
      return kernels::KaratsubaMulBlock<4>(a, b, r, pos, markerA, markerB);
    case 16:
      return kernels::KaratsubaMulBlock<8>(a, b, r, pos, markerA, markerB);
    default:
      return kernels::KaratsubaMulBlock<16>(a, b, r, pos, markerA, markerB);
  }
}

void MulRec(const uint32_t* a, const uint32_t* b, uint32_t* r, uint32_t* w, uint32_t n, uint32_t pos,
            uint32_t markerA, uint32_t markerB) {
  if (n <= kRegisterLevels) {
    MulSmall(a, b, r, n, pos, markerA, markerB);
    return;
  }
  if (pos > markerA || pos > markerB) return;
  const uint32_t h = n / 2;
  if (Cancelled(h)) return;
  uint32_t* x = w;           // h limbs: a0 + a1 (mod B^h)
  uint32_t* y = w + h;       // h limbs: b0 + b1 (mod B^h)
  uint32_t* xy = w + 2 * h;  // 2h limbs: x·y, then the middle coefficient
  uint32_t* sub = w + 4 * h;
  MulRec(a, b, r, sub, h, pos, markerA, markerB);                  // r[0, n) = a0·b0
  MulRec(a + h, b + h, r + n, sub, h, pos + h, markerA, markerB);  // r[n, 2n) = a1·b1
  const uint32_t ca = limbs::Add(x, a, a + h, h);
  const uint32_t cb = limbs::Add(y, b, b + h, h);
  MulRec(x, y, xy, sub, h, 0, TopMarkerNone, TopMarkerNone);
  // (x + ca·B^h)(y + cb·B^h) = x·y + (cb·x + ca·y)·B^h + ca·cb·B^(2h)
  uint32_t e = ca & cb;  // digit of weight B^(2h) above xy
  if (ca && cb) {
    e += limbs::AddAdd(xy + h, x, y, h);
  } else if (cb) {
    e += limbs::Add(xy + h, xy + h, x, h);
  } else if (ca) {
    e += limbs::Add(xy + h, xy + h, y, h);
  }
  e -= limbs::SubSub(xy, r, r + n, n);  // take off a0·b0 and a1·b1
  const uint32_t carry = limbs::Add(r + h, r + h, xy, n);
  limbs::AddSmall(r + 3 * h, h, e + carry);
}

}  // namespace

void KaratsubaMulCore(uint32_t* a, uint32_t* b, uint32_t* r, uint32_t* work, uint32_t n, uint32_t topMarkerA,
                      uint32_t topMarkerB) {
  MulRec(a, b, r, work, n, 0, topMarkerA, topMarkerB);
}

uint64_t KaratsubaMulWorkLimbs(uint64_t n) {
  return n >= 8 ? 4 * n - 16 : 0;
}
