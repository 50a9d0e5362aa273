// Schoolbook square on 64-bit words, one product column at a time: column w collects a_i * a_j over
// i + j = w, doubles the off-diagonal part and adds a_(w/2)^2, in a three-word accumulator (a column
// of W words sums at most W products below 2^128, doubled). Each output word is written once, so the
// product occupies exactly 2 * count limbs even when count is odd (the top 64-bit word of the square
// of an odd-length number is zero and is not stored).
//
// The element sizes that the parameter tables reach (at the inner level and as small outer elements;
// ModDW 3 and 4 have a form of their own, 128 and 256 are Karatsuba's) run on the unrolled kernel of
// zel/kernels/schoolbook_square.h: straight-line assembly for the even ones on a processor with mulx,
// adcx and adox, the unrolled columns elsewhere.
#include "zel/kernels/schoolbook_square.h"

#include "ssa/ssa_internal.h"
#include "zel/carry_steps64.h"
#include "zel/limb_pairs.h"

namespace {

using kernels::schoolbook::Column;
using kernels::schoolbook::LoadWords;

constexpr uint32_t kMaxStackWords = 512;

// The square of count limbs as 64-bit words: the product has 2 count limbs, count words.
__attribute__((always_inline)) inline void SquareWords(const uint64_t* a, uint32_t words, uint32_t* t,
                                                       uint32_t count) {
  uint64_t c0 = 0, c1 = 0, c2 = 0;
  for (uint32_t w = 0; w < count; ++w) StoreLimbPair(t + 2 * w, Column(a, words, w, c0, c1, c2));
}

}  // namespace

void SchoolbookSquareLimbs(const uint32_t* a, uint32_t* t, uint32_t count) {
  switch (count) {
#define SSA_SQUARE_COUNT(n) \
  case n:                   \
    return kernels::SchoolbookSquareFixed<n>(a, t);
    SSA_SQUARE_COUNT(5)
    SSA_SQUARE_COUNT(7)
    SSA_SQUARE_COUNT(9)
    SSA_SQUARE_COUNT(10)
    SSA_SQUARE_COUNT(11)
    SSA_SQUARE_COUNT(12)
    SSA_SQUARE_COUNT(14)
    SSA_SQUARE_COUNT(16)
    SSA_SQUARE_COUNT(18)
    SSA_SQUARE_COUNT(19)
    SSA_SQUARE_COUNT(20)
    SSA_SQUARE_COUNT(21)
    SSA_SQUARE_COUNT(22)
    SSA_SQUARE_COUNT(23)
    SSA_SQUARE_COUNT(24)
    SSA_SQUARE_COUNT(25)
    SSA_SQUARE_COUNT(26)
    SSA_SQUARE_COUNT(27)
    SSA_SQUARE_COUNT(28)
    SSA_SQUARE_COUNT(29)
    SSA_SQUARE_COUNT(30)
    SSA_SQUARE_COUNT(32)
    SSA_SQUARE_COUNT(34)
    SSA_SQUARE_COUNT(35)
    SSA_SQUARE_COUNT(36)
    SSA_SQUARE_COUNT(37)
    SSA_SQUARE_COUNT(39)
    SSA_SQUARE_COUNT(40)
    SSA_SQUARE_COUNT(41)
    SSA_SQUARE_COUNT(42)
    SSA_SQUARE_COUNT(43)
    SSA_SQUARE_COUNT(44)
    SSA_SQUARE_COUNT(45)
    SSA_SQUARE_COUNT(48)
    SSA_SQUARE_COUNT(50)
    SSA_SQUARE_COUNT(51)
    SSA_SQUARE_COUNT(52)
    SSA_SQUARE_COUNT(55)
    SSA_SQUARE_COUNT(64)
    SSA_SQUARE_COUNT(68)
    SSA_SQUARE_COUNT(80)
    SSA_SQUARE_COUNT(84)
    SSA_SQUARE_COUNT(96)
#undef SSA_SQUARE_COUNT
    default:
      break;
  }
  const uint32_t words = (count + 1) / 2;
  uint64_t stackWords[kMaxStackWords];
  if (words <= kMaxStackWords) {
    LoadWords(a, stackWords, count);
    SquareWords(stackWords, words, t, count);
    return;
  }
  // Longer operands (only forced sizes reach them): the same columns on 32-bit limbs.
  uint64_t c0 = 0, c1 = 0;  // accumulator bits 0-63 and 64-127 of the carried column sum
  for (uint32_t w = 0; w < 2 * count; ++w) {
    uint64_t s0 = 0, s1 = 0;
    const uint32_t iStart = w >= count ? w - count + 1 : 0;
    for (uint32_t i = iStart; 2 * i < w; ++i) {
      const uint64_t p = uint64_t{a[i]} * a[w - i];
      s1 += AddCarry64(0, s0, p, &s0);
    }
    s1 = (s1 << 1) | (s0 >> 63);
    s0 <<= 1;
    if (w % 2 == 0) {
      const uint64_t p = uint64_t{a[w / 2]} * a[w / 2];
      s1 += AddCarry64(0, s0, p, &s0);
    }
    const uint8_t c = AddCarry64(0, c0, s0, &c0);
    c1 += s1 + c;
    t[w] = static_cast<uint32_t>(c0);
    c0 = (c0 >> 32) | (c1 << 32);
    c1 >>= 32;
  }
}
