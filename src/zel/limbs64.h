// Loads and stores of two 32-bit limbs as one 64-bit word. Limb arrays are only 4-byte aligned
// (a field's limbs start one word after its length word), so these go through memcpy, which the
// compiler turns into single unaligned moves; never cast a uint32_t* to a uint64_t*.
#pragma once

#include <cstdint>
#include <cstring>

inline uint64_t LoadLimbPair(const uint32_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreLimbPair(uint32_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }
