// SsaSquare against GMP: an input of L bits in a given pattern (optionally with leading zero limbs
// or runs of zero elements), squared into a result of twice the input's limbs with canaries behind it.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/page_block.h"
#include "ssa/ssa.h"
#include "support/gmp_oracle.h"

namespace ssatest {

enum class Input { Random, AllOnes, ZeroElements };

inline const char* InputName(Input i) {
  return i == Input::Random ? "random" : i == Input::AllOnes ? "2^L-1" : "zero elements in places";
}

// Squares an L-bit input and compares with GMP; returns false on a mismatch (the failure is reported).
inline bool SquareMatchesGmp(uint32_t L, Input kind, uint32_t kSel, std::mt19937_64& rng,
                             uint32_t leadingZeroLimbs = 0) {
  const uint32_t limbs = (L + 31) / 32;
  auto input = qtest::MakeField(limbs + leadingZeroLimbs, 2);
  auto result = qtest::MakeField(2 * limbs, 3);
  for (uint32_t i = 1; i <= limbs; ++i)
    input[i] = kind == Input::AllOnes ? 0xFFFF'FFFFu : static_cast<uint32_t>(rng());
  if (kind == Input::ZeroElements) {
    // Clear whole elements here and there: runs of zero limbs as long as one element's content.
    const SsaParameters p = ChooseSsaParameters(L, kSel);
    for (uint32_t e = 1; e + 1 < p.D / 2; e += 3)
      for (uint32_t i = 0; i < 2 * p.ContentDwords && e * p.ContentDwords + i < limbs - 1; ++i)
        input[1 + e * p.ContentDwords + i] = 0;
  }
  // exactly L bits
  const uint32_t topBits = L - 32 * (limbs - 1);
  input[limbs] &= topBits == 32 ? 0xFFFF'FFFFu : (1u << topBits) - 1;
  input[limbs] |= 1u << (topBits - 1);
  for (uint32_t i = 1; i <= 2 * limbs; ++i) result[i] = 0xDEAD'BEEFu;  // the routine clears it

  const size_t blocksBefore = PageBlocksOutstanding();
  uint32_t status = 99;
  SsaSquare(&status, result.data(), input.data(), kSel);
  qtest::Mpz a(input.data()), expect, got(result.data());
  mpz_mul(expect.v, a.v, a.v);
  const std::string where = "L = " + std::to_string(L) + ", " + InputName(kind) + ", kSel " +
                            std::to_string(kSel) + ", leading zero limbs " + std::to_string(leadingZeroLimbs);
  EXPECT_EQ(status, SquareDone) << where;
  EXPECT_EQ(PageBlocksOutstanding(), blocksBefore) << where << ": work area not released";
  EXPECT_TRUE(qtest::CanariesIntact(result)) << where;
  EXPECT_TRUE(qtest::CanariesIntact(input)) << where;
  const bool same = mpz_cmp(expect.v, got.v) == 0;
  EXPECT_TRUE(same) << where;
  return same && status == 0;
}

}  // namespace ssatest
