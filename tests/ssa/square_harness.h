// SsaSquare against GMP: an input of L bits in a given pattern (optionally with leading zero limbs
// or runs of zero elements), squared into a result of twice the input's limbs with canaries behind it.
#pragma once

#include <gtest/gtest.h>

#include <iterator>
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
  auto input = supporttest::MakeField(limbs + leadingZeroLimbs, 2);
  auto result = supporttest::MakeField(2 * limbs, 3);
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
  supporttest::Mpz a(input.data()), expect, got(result.data());
  mpz_mul(expect.v, a.v, a.v);
  const std::string where = "L = " + std::to_string(L) + ", " + InputName(kind) + ", kSel " +
                            std::to_string(kSel) + ", leading zero limbs " + std::to_string(leadingZeroLimbs);
  EXPECT_EQ(status, SquareDone) << where;
  EXPECT_EQ(PageBlocksOutstanding(), blocksBefore) << where << ": work area not released";
  EXPECT_TRUE(supporttest::CanariesIntact(result)) << where;
  EXPECT_TRUE(supporttest::CanariesIntact(input)) << where;
  const bool same = mpz_cmp(expect.v, got.v) == 0;
  EXPECT_TRUE(same) << where;
  return same && status == 0;
}

// Both ends of every band of the k table up to 30,000,000 bits.
inline constexpr uint32_t kBandEdges[] = {
    1,          128,        129,        512,       513,       2'560,     2'561,      4'096,      4'097,
    7'168,      7'169,      8'192,      8'193,     11'264,    11'265,    28'672,     28'673,     53'248,
    53'249,     57'344,     57'345,     61'440,    61'441,    188'416,   188'417,    245'760,    245'761,
    253'952,    253'953,    376'832,    376'833,   491'520,   491'521,   770'048,    770'049,    1'015'808,
    1'015'809,  1'032'192,  1'032'193,  1'540'096, 1'540'097, 2'031'616, 2'031'617,  2'064'384,  2'064'385,
    4'128'768,  4'128'769,  4'161'536,  4'161'537, 8'257'536, 8'257'537, 12'517'376, 12'517'377, 14'614'528,
    14'614'529, 25'034'752, 25'034'753,
};

// Sizes whose element size takes the Karatsuba core (ModDW 128, 256) or the inner level (320 and up)
// with k from the table.
struct PointwiseCase {
  uint32_t L, modDW;
  Input kind;
};
inline constexpr PointwiseCase kPointwiseCases[] = {
    {1'000'000, 64, Input::ZeroElements},   {3'000'000, 128, Input::Random},
    {8'270'526, 256, Input::Random},        {8'353'232, 320, Input::AllOnes},
    {12'517'376, 384, Input::ZeroElements}, {12'800'000, 800, Input::Random},
    {13'600'000, 864, Input::Random},       {25'034'752, 768, Input::Random},
    {30'000'000, 512, Input::Random},
};

}  // namespace ssatest
