// The single 32-bit add-with-carry and subtract-with-borrow steps of the SSA element arithmetic (a
// lone top limb, the short cases of the butterfly). The 64-bit steps are the Zel library's
// (zel/carry_steps64.h), the limb-pair loads and stores zel/limb_pairs.h, and whole runs of limbs
// its passes (zel/limb_passes.h).
#pragma once

#include <cstdint>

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
