// ZelRandom: pseudo-random limbs from a 1,152-bit state, seeded afresh on every call.
//
// Each output bit is (state mod 1062) AND 0x402 != 0; then bit (state mod 1062) + 31 of the state is
// inverted and limb 1 of the state is incremented without carry into limb 2. The remainder is not
// recomputed by 36 divisions per bit: it is kept up to date. Inverting bit b changes the state by
// +-2^b, so the remainder by +-(2^b mod 1062); the increment of limb 1 changes it by +1, or by
// -(2^32 - 1) when limb 1 wraps to 0. Every output bit is the one the full division would give.
//
// The state is a ZelField of 36 limbs in local storage (37 words on the stack), so seeding cannot
// fail for want of a work block.
#include <array>
#include <cstring>

#include "base/cycle_counter.h"
#include "base/local_time.h"
#include "zel/zel.h"

namespace {

constexpr uint32_t kStateLimbs = 36;
constexpr uint32_t kDivisor = 1062;
constexpr uint32_t kOutputMask = 0x402;
constexpr uint32_t kFlipOffset = 31;

// 2^b mod 1062 for every bit b of the state.
constexpr std::array<uint16_t, 32 * kStateLimbs> kPowerRemainders = [] {
  std::array<uint16_t, 32 * kStateLimbs> t{};
  uint32_t p = 1;
  for (uint32_t b = 0; b < t.size(); ++b) {
    t[b] = static_cast<uint16_t>(p);
    p = p * 2 % kDivisor;
  }
  return t;
}();

// 2^32 - 1 mod 1062: what a wrap of limb 1 from 2^32 - 1 to 0 takes away.
constexpr uint32_t kWrapRemainder = static_cast<uint32_t>(0xFFFFFFFFull % kDivisor);

uint32_t ReverseBits(uint32_t x) {
  uint32_t r = 0;
  for (int i = 0; i < 32; ++i, x >>= 1) r = (r << 1) | (x & 1);
  return r;
}

uint32_t RotateRight(uint32_t x, uint32_t c) {
  return (x >> c) | (x << (32 - c));
}
uint32_t RotateLeft(uint32_t x, uint32_t c) {
  return (x << c) | (x >> (32 - c));
}

// Fills state limbs 36 .. 1 (state[0] is the length word) from the seed.
void SeedState(uint32_t* state, const ZelRandomSeed& seed) {
  state[0] = kStateLimbs;
  const uint32_t lo = static_cast<uint32_t>(seed.firstCounter);
  const uint32_t hi = static_cast<uint32_t>(seed.firstCounter >> 32);
  uint32_t words[4] = {
      lo,                                                                     // A
      (0u - hi) ^ ((seed.day << 24) + (seed.month << 16)) ^ ReverseBits(lo),  // B
      seed.year,                                                              // C
      ReverseBits(lo),                                                        // D
  };
  state[kStateLimbs] = 0;
  uint32_t limb = kStateLimbs - 1;
  for (uint32_t group = 0;; ++group) {
    for (uint32_t w = 0; w < 4; ++w, --limb) {
      state[limb] = words[w];
      if (limb == 1) return;
    }
    const uint32_t a = words[0], b = words[1], c = words[2], d = words[3];
    words[0] = RotateRight(d, 1) ^ seed.laterCounters[group];
    words[1] = RotateLeft(a, 1);
    words[2] = RotateRight(b, 1);
    words[3] = RotateLeft(c, 1);
  }
}

uint32_t StateRemainder(const uint32_t* state) {
  uint64_t r = 0;
  for (uint32_t i = kStateLimbs; i > 0; --i) r = ((r << 32) | state[i]) % kDivisor;
  return static_cast<uint32_t>(r);
}

}  // namespace

void ZelRandomSeeded(uint32_t* field, const ZelRandomSeed& seed) {
  const uint32_t l = field[0];
  if (l < 2) return;  // no limb to generate, and no limb L-1 to mark
  uint32_t state[1 + kStateLimbs];
  SeedState(state, seed);
  uint32_t* limbs = state + 1;  // limbs[0] is state limb 1

  std::memset(field + 1, 0, size_t{l - 1} * 4);
  uint32_t rem = StateRemainder(state);
  for (uint32_t i = 1; i < l; ++i) {
    uint32_t w = 0;
    for (int step = 0; step < 32; ++step) {
      w = (w << 1) | ((rem & kOutputMask) != 0);
      // Invert bit rem + 31: the state changes by +2^b when the bit was 0, by -2^b when it was 1.
      const uint32_t b = rem + kFlipOffset;
      const uint32_t mask = 1u << (b % 32);
      uint32_t& target = limbs[b / 32];
      const uint32_t power = kPowerRemainders[b];
      rem = (target & mask) ? rem + kDivisor - power : rem + power;
      if (rem >= kDivisor) rem -= kDivisor;
      target ^= mask;
      // Limb 1 + 1 without carry: +1, or -(2^32 - 1) when it wraps.
      rem += ++limbs[0] == 0 ? kDivisor - kWrapRemainder : 1;
      if (rem >= kDivisor) rem -= kDivisor;
    }
    field[i] = w;
  }
  field[l - 1] |= 0x80000000u;
}

void ZelRandom(uint32_t* field) {
  ZelRandomSeed seed;
  seed.firstCounter = ReadCycleCounter();
  const LocalTime date = GetLocalTime();
  seed.day = date.day;
  seed.month = date.month;
  seed.year = date.year;
  for (uint32_t& later : seed.laterCounters) later = static_cast<uint32_t>(ReadCycleCounter());
  ZelRandomSeeded(field, seed);
}
