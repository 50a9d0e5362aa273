// Two 32-bit limbs as one 64-bit word: loads, stores and the zero test of a limb run. Limb arrays are
// only 4-byte aligned (a field's limbs start one word after its length word), so these go through
// memcpy, which the compiler turns into single unaligned moves; never cast a uint32_t* to a
// uint64_t*.
#pragma once

#include <cstdint>
#include <cstring>

inline uint64_t LoadLimbPair(const uint32_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreLimbPair(uint32_t* p, uint64_t v) {
  std::memcpy(p, &v, sizeof v);
}

// True when r[0 .. count) are all zero, tested a limb pair at a time.
inline bool LimbsAreZero(const uint32_t* r, uint32_t count) {
  uint32_t i = 0;
  for (; i + 2 <= count; i += 2)
    if (LoadLimbPair(r + i) != 0) return false;
  return i == count || r[i] == 0;
}
