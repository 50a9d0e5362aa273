// The ZelField primitives: copy, add, subtract, increment, decrement, small values, shifts, bits and
// the value tests. Every result is reduced to the destination's own length; no length word of a
// destination ever changes. Add and subtract are the library's limb passes (two limbs at a time as one
// 64-bit word with the processor's carry); carry and borrow runs stop at the first limb that
// produces none.
#include <cstring>

#include "zel/limb_passes.h"
#include "zel/zel.h"

void ZelCopy(uint32_t* destination, uint32_t* source) {
  const uint32_t ld = destination[0];
  const uint32_t ls = source[0];
  const uint32_t n = ld < ls ? ld : ls;
  if (destination != source) std::memmove(destination + 1, source + 1, size_t{n} * 4);
  if (ld > n) std::memset(destination + 1 + n, 0, size_t{ld - n} * 4);
}

void ZelAdd(uint32_t* destination, uint32_t* source) {
  const uint32_t ld = destination[0];
  const uint32_t n = ld < source[0] ? ld : source[0];
  uint32_t* d = destination + 1;
  // The paired walk; when the source ran out first, the carry runs on into the upper limbs.
  uint32_t carry = limbs::Add(d, d, source + 1, n);
  if (carry) limbs::AddSmall(d + n, ld - n, carry);
}

void ZelSub(uint32_t* destination, uint32_t* source) {
  const uint32_t ld = destination[0];
  const uint32_t n = ld < source[0] ? ld : source[0];
  uint32_t* d = destination + 1;
  uint32_t borrow = limbs::Sub(d, d, source + 1, n);
  if (borrow) limbs::SubSmall(d + n, ld - n, borrow);
}

void ZelIncrement(uint32_t* field) {
  const uint32_t l = field[0];
  for (size_t i = 1; i <= l; ++i)
    if (++field[i] != 0) return;
}

void ZelDecrement(uint32_t* field) {
  const uint32_t l = field[0];
  for (size_t i = 1; i <= l; ++i)
    if (field[i]-- != 0) return;
}

void ZelSetSmall(uint32_t* field, uint32_t value) {
  std::memset(field + 1, 0, size_t{field[0]} * 4);
  field[1] = value;
}

void ZelShiftLeft(uint32_t* field, uint32_t count) {
  const uint32_t l = field[0];
  const uint32_t q = count / 32;
  const uint32_t b = count % 32;
  uint32_t* f = field + 1;
  if (q > 0) {
    if (q >= l) return;  // 32 L bits or more: the field stays as it is
    std::memmove(f + q, f, size_t{l - q} * 4);
    std::memset(f, 0, size_t{q} * 4);
  }
  if (b == 0) return;
  for (uint32_t i = l - 1; i > 0; --i) f[i] = (f[i] << b) | (f[i - 1] >> (32 - b));
  f[0] <<= b;
}

void ZelShiftRight(uint32_t* field, uint32_t count) {
  const uint32_t l = field[0];
  const uint32_t q = count / 32;
  const uint32_t b = count % 32;
  uint32_t* f = field + 1;
  if (q > 0) {
    if (q >= l) return;
    std::memmove(f, f + q, size_t{l - q} * 4);
    std::memset(f + (l - q), 0, size_t{q} * 4);
  }
  if (b == 0) return;
  for (uint32_t i = 0; i + 1 < l; ++i) f[i] = (f[i] >> b) | (f[i + 1] << (32 - b));
  f[l - 1] >>= b;
}

void ZelSetBit(uint32_t* field, uint32_t bitIndex) {
  const uint32_t limb = bitIndex / 32 + 1;
  if (limb > field[0]) return;
  field[limb] |= 1u << (bitIndex % 32);
}

uint32_t ZelBitLength(uint32_t* field) {
  for (uint32_t i = field[0]; i > 0; --i)
    if (field[i] != 0) return 32 * (i - 1) + (32 - static_cast<uint32_t>(__builtin_clz(field[i])));
  return 0;
}

uint32_t ZelIsZero(uint32_t* field) {
  if (field[0] > 0 && field[1] != 0) return 0;
  for (uint32_t i = field[0]; i > 0; --i)
    if (field[i] != 0) return 0;
  return 1;
}

uint32_t ZelEqual(uint32_t* first, uint32_t* second) {
  // The length words are lowered to the significant lengths (1 for zero) for the comparison and
  // put back before the answer is given.
  const uint32_t savedFirst = first[0];
  const uint32_t savedSecond = second[0];
  while (first[0] > 1 && first[first[0]] == 0) --first[0];
  while (second[0] > 1 && second[second[0]] == 0) --second[0];
  uint32_t equal = first[0] == second[0];
  for (uint32_t i = first[0]; equal && i > 0; --i) equal = first[i] == second[i];
  first[0] = savedFirst;
  second[0] = savedSecond;
  return equal;
}

uint32_t ZelLess(uint32_t* first, uint32_t* second) {
  uint32_t top1 = first[0];
  while (top1 > 1 && first[top1] == 0) --top1;
  uint32_t top2 = second[0];
  while (top2 > 1 && second[top2] == 0) --top2;
  if (top1 != top2) return top1 < top2;
  for (uint32_t i = top1; i > 0; --i)
    if (first[i] != second[i]) return first[i] < second[i];
  return 0;
}
