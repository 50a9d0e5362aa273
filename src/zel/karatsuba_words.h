// What the Karatsuba square and multiply cores share, internal to the two: their level sizes, the
// cancellation check of a large level, and the levels of 8, 16 and 32 limbs held in registers
// (operands and products as 64-bit words, values, never limb pointers) with their recomposition step.
#pragma once

#include <cstdint>

#include "base/process_state.h"
#include "zel/carry_steps64.h"

namespace kw {

// Levels up to this size run in registers (no work area).
constexpr uint32_t kRegisterLevels = 32;

// The half size at which a level polls for cancellation; larger levels read RunStatus.
constexpr uint32_t kPollHalfSize = 4096;

// Stops a large level when the shell asks for it: a poll at half size kPollHalfSize, a read above.
inline bool Cancelled(uint32_t h) {
  if (h < kPollHalfSize) return false;
  if (h == kPollHalfSize) CancellationPoll();
  return RunStatus != RunGoOn;
}

struct Words2 {
  uint64_t w0, w1;
};
struct Words4 {
  uint64_t w0, w1, w2, w3;
};

// K 64-bit words held as values.
template <int K>
struct Words {
  uint64_t w[K];
};

// The end of a level of K words (halves of H = K/2): mid + e·B^(2h) holds the product of the half
// sums with its carry terms folded in; r = low + (mid + e·B^(2h) − low − high)·B^h + high·B^(2h).
template <int K>
[[gnu::always_inline]] inline Words<2 * K> Recompose(const Words<K>& low, const Words<K>& high, Words<K> mid,
                                                     uint64_t e) {
  constexpr int H = K / 2;
  // mid + e·B^(2h) − low − high = the cross term (2·a0·a1, or a0·b1 + a1·b0)
  uint8_t k = 0;
#pragma GCC unroll 16
  for (int i = 0; i < K; ++i) k = SubBorrow64(k, mid.w[i], low.w[i], &mid.w[i]);
  e -= k;
  k = 0;
#pragma GCC unroll 16
  for (int i = 0; i < K; ++i) k = SubBorrow64(k, mid.w[i], high.w[i], &mid.w[i]);
  e -= k;
  Words<2 * K> r;
#pragma GCC unroll 16
  for (int i = 0; i < K; ++i) r.w[i] = low.w[i], r.w[K + i] = high.w[i];
  k = 0;
#pragma GCC unroll 16
  for (int i = 0; i < K; ++i) k = AddCarry64(k, r.w[H + i], mid.w[i], &r.w[H + i]);
  k = AddCarry64(k, r.w[H + K], e, &r.w[H + K]);
#pragma GCC unroll 16
  for (int i = H + K + 1; i < 2 * K; ++i) k = AddCarry64(k, r.w[i], 0, &r.w[i]);
  return r;
}

}  // namespace kw
