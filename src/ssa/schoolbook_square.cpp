// Schoolbook square on 64-bit words, one product column at a time: column w collects a_i * a_j over
// i + j = w, doubles the off-diagonal part and adds a_(w/2)^2, in a three-word accumulator (a column
// of W words sums at most W products below 2^128, doubled). Each output word is written once, so the
// product occupies exactly 2 * count limbs even when count is odd (the top 64-bit word of the square
// of an odd-length number is zero and is not stored).
#include "ssa/carry64.h"
#include "ssa/ssa_internal.h"

namespace {

constexpr uint32_t kMaxStackWords = 512;

inline void SquareWords(const uint64_t* a, uint32_t words, uint32_t* t, uint32_t count) {
  using u128 = unsigned __int128;
  uint64_t c0 = 0, c1 = 0, c2 = 0;  // carried accumulator
  const uint32_t outWords = count;  // 2 * count limbs
  for (uint32_t w = 0; w < outWords; ++w) {
    uint64_t t0 = 0, t1 = 0, t2 = 0;
    const uint32_t iStart = w >= words ? w - words + 1 : 0;
    for (uint32_t i = iStart; 2 * i < w; ++i) {
      const u128 p = static_cast<u128>(a[i]) * a[w - i];
      uint8_t c = AddCarry64(0, t0, static_cast<uint64_t>(p), &t0);
      c = AddCarry64(c, t1, static_cast<uint64_t>(p >> 64), &t1);
      t2 += c;
    }
    t2 = (t2 << 1) | (t1 >> 63);
    t1 = (t1 << 1) | (t0 >> 63);
    t0 <<= 1;
    if (w % 2 == 0 && w / 2 < words) {
      const u128 p = static_cast<u128>(a[w / 2]) * a[w / 2];
      uint8_t c = AddCarry64(0, t0, static_cast<uint64_t>(p), &t0);
      c = AddCarry64(c, t1, static_cast<uint64_t>(p >> 64), &t1);
      t2 += c;
    }
    uint8_t c = AddCarry64(0, c0, t0, &c0);
    c = AddCarry64(c, c1, t1, &c1);
    c2 += t2 + c;
    StoreLimbPair(t + 2 * w, c0);
    c0 = c1;
    c1 = c2;
    c2 = 0;
  }
}

}  // namespace

void SchoolbookSquareLimbs(const uint32_t* a, uint32_t* t, uint32_t count) {
  const uint32_t words = (count + 1) / 2;
  uint64_t stackWords[kMaxStackWords];
  if (words <= kMaxStackWords) {
    for (uint32_t i = 0; i + 1 < words; ++i) stackWords[i] = LoadLimbPair(a + 2 * i);
    stackWords[words - 1] = count % 2 ? a[count - 1] : LoadLimbPair(a + count - 2);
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
