// Karatsuba squaring of a bare block of n limbs (n a power of two, at least 4) into 2n limbs.
//
// Split a = a0 + a1·B^h (h = n/2, B = 2^32): a² = a0² + 2·a0·a1·B^h + a1²·B^n, with
// 2·a0·a1 = (a0 + a1)² − a0² − a1². The half sum x = a0 + a1 has h limbs and a carry c; it is never
// widened: (x + B^h)² = x² + 2x·B^h + B^(2h), so for c = 1 the square of the h limbs gets x added twice
// at offset h and an excess digit e of weight B^(2h) (e ≤ 3, and e ≤ 1 once a0² and a1² are taken off).
// The recursion stops at 4 limbs, squared as two 64-bit words in straight-line code.
//
// Work area of one level, from W: W[0, h) the half sum, W[h, 3h) its square, W + 3h the work of the
// halves and of the sum square when c = 0, W + 4h the work of the sum square when c = 1. That bounds
// the work at 4n − 20 limbs for n ≥ 8 and none at n = 4; the levels of 32 limbs and below hold their
// sums and squares in registers (where the processor has mulx, adcx and adox: in those kernels' stack
// area of 42 words, zel/kernels/karatsuba_levels.h) and take no work area, so the real need is lower.
//
// Blocks whose first limb lies strictly beyond the top marker are zero: at 4 limbs their 8 product
// limbs are written as 0, above that nothing is written (the caller's product block is zero then;
// inside a register level such a block is a zero that gets stored with its neighbours).
// Blocks of 8192 limbs poll for cancellation; larger ones read RunStatus; a stop leaves the product
// incomplete.
// The limb-pair stores of the carry chains stay scalar: merged into vector stores they cost more in
// inserts than they save, and the next level reads them back as pairs.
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

// The register levels (zel/kernels/karatsuba_levels.h); pos is the position of a[0] in the operand
// array that the marker refers to.
[[gnu::noinline]] void SquareSmall(const uint32_t* a, uint32_t* r, uint32_t n, uint32_t pos,
                                   uint32_t marker) {
  switch (n) {
    case 4:
      return kernels::KaratsubaSquareBlock<2>(a, r, pos, marker);
    case 8:
      return kernels::KaratsubaSquareBlock<4>(a, r, pos, marker);
    case 16:
      return kernels::KaratsubaSquareBlock<8>(a, r, pos, marker);
    default:
      return kernels::KaratsubaSquareBlock<16>(a, r, pos, marker);
  }
}

void SquareRec(const uint32_t* a, uint32_t* r, uint32_t* w, uint32_t n, uint32_t pos, uint32_t marker) {
  if (n <= kRegisterLevels) {
    SquareSmall(a, r, n, pos, marker);
    return;
  }
  if (pos > marker) return;
  const uint32_t h = n / 2;
  if (Cancelled(h)) return;
  SquareRec(a, r, w + 3 * h, h, pos, marker);              // r[0, n) = a0²
  SquareRec(a + h, r + n, w + 3 * h, h, pos + h, marker);  // r[n, 2n) = a1²
  uint32_t* x = w;                                         // h limbs: a0 + a1 (mod B^h)
  uint32_t* x2 = w + h;  // 2h limbs: x², then (a0 + a1)² − a0² − a1²
  const uint32_t c = limbs::Add(x, a, a + h, h);
  // the sum square works above x2, one half further up when c = 1
  SquareRec(x, x2, w + (c ? 4 : 3) * h, h, 0, TopMarkerNone);
  uint32_t e = 0;                                 // digit of weight B^(2h) above x2
  if (c) e = 1 + limbs::AddAdd(x2 + h, x, x, h);  // (x + B^h)² = x² + 2x·B^h + B^(2h)
  e -= limbs::SubSub(x2, r, r + n, n);            // take off a0² and a1²
  // r += 2·a0·a1·B^h
  const uint32_t carry = limbs::Add(r + h, r + h, x2, n);
  limbs::AddSmall(r + 3 * h, h, e + carry);
}

}  // namespace

void KaratsubaSquareCore(uint32_t* a, uint32_t* r, uint32_t* work, uint32_t n, uint32_t topMarker) {
  SquareRec(a, r, work, n, 0, topMarker);
}

uint64_t KaratsubaSquareWorkLimbs(uint64_t n) {
  return n >= 8 ? 4 * n - 20 : 0;
}
