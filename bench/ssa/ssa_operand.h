// The operand of the SSA benchmarks: a random field of `bits` bits with its top bit set, its result
// field, and the same number as GMP limbs with room for GMP's square.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <random>
#include <vector>

struct Operand {
  std::vector<uint32_t> input, result;
  std::vector<mp_limb_t> limbs, square;
  explicit Operand(uint32_t bits) {
    const uint32_t n = bits / 32;
    input.assign(1 + n, 0);
    input[0] = n;
    std::mt19937_64 rng(bits);
    for (uint32_t i = 1; i <= n; ++i) input[i] = static_cast<uint32_t>(rng());
    input[n] |= 0x8000'0000u;
    result.assign(1 + 2 * n, 0);
    result[0] = 2 * n;
    limbs.assign((n + 1) / 2, 0);
    for (uint32_t i = 0; i < n; ++i) limbs[i / 2] |= static_cast<mp_limb_t>(input[1 + i]) << (32 * (i % 2));
    square.assign(2 * limbs.size(), 0);
  }
};
