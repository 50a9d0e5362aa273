// The 64-bit add-with-carry and subtract-with-borrow steps of the inner loops: one word each, on
// values (never on limb pointers), so the 32-bit limb format in memory stays as it is; pair loads
// and stores go through zel/limb_pairs.h.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

// sum <- a + b + carryIn; returns the carry out (0 or 1).
inline uint8_t AddCarry64(uint8_t carryIn, uint64_t a, uint64_t b, uint64_t* sum) {
#if defined(__x86_64__)
  unsigned long long s;
  uint8_t c = _addcarry_u64(carryIn, a, b, &s);
  *sum = s;
  return c;
#else
  unsigned __int128 t = static_cast<unsigned __int128>(a) + b + carryIn;
  *sum = static_cast<uint64_t>(t);
  return static_cast<uint8_t>(t >> 64);
#endif
}

// difference <- a - b - borrowIn; returns the borrow out (0 or 1).
inline uint8_t SubBorrow64(uint8_t borrowIn, uint64_t a, uint64_t b, uint64_t* difference) {
#if defined(__x86_64__)
  unsigned long long d;
  uint8_t c = _subborrow_u64(borrowIn, a, b, &d);
  *difference = d;
  return c;
#else
  unsigned __int128 t = static_cast<unsigned __int128>(a) - b - borrowIn;
  *difference = static_cast<uint64_t>(t);
  return static_cast<uint8_t>((t >> 64) & 1);
#endif
}
