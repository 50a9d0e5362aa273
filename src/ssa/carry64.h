// Carry chains on 64-bit words over 32-bit limb arrays. Limb arrays are only 4-byte aligned, so
// pairs of limbs move through LoadLimbPair/StoreLimbPair; the 64-bit add-with-carry and
// subtract-with-borrow steps are the Zel library's (zel/word64.h).
#pragma once

#include <cstdint>

#include "zel/limbs64.h"
#include "zel/word64.h"

inline uint8_t AddCarry32(uint8_t c, uint32_t a, uint32_t b, uint32_t* out) {
  uint64_t s = uint64_t{a} + b + c;
  *out = static_cast<uint32_t>(s);
  return static_cast<uint8_t>(s >> 32);
}
inline uint8_t SubBorrow32(uint8_t c, uint32_t a, uint32_t b, uint32_t* out) {
  uint64_t d = uint64_t{a} - b - c;
  *out = static_cast<uint32_t>(d);
  return static_cast<uint8_t>(d >> 63);
}

// Additions and subtractions of whole limb runs, and the carry and borrow runs that stop at the first
// limb taking them (limbs::AddSmall, limbs::SubSmall), are the Zel library's passes (zel/limb_passes.h).

inline bool LimbsAreZero(const uint32_t* r, uint32_t count) {
  uint32_t i = 0;
  for (; i + 2 <= count; i += 2)
    if (LoadLimbPair(r + i) != 0) return false;
  return i == count || r[i] == 0;
}
