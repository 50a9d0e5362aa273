// SsaSquare exact against GMP at both ends of every band of the k table up to 30,000,000 bits (2^L - 1
// at every other edge, random inputs at the rest), and at the sizes whose element size takes the
// Karatsuba core (ModDW 128, 256) or the inner level (320, 384, 512, 768, 800) with k from the table.
#include <gtest/gtest.h>

#include "square_harness.h"

namespace {

using namespace ssatest;

TEST(SsaSquareSizes, BothEndsOfEveryBand) {
  const uint64_t seed = qtest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  const uint32_t edges[] = {
      1,          128,        129,        512,       513,       2'560,     2'561,      4'096,      4'097,
      7'168,      7'169,      8'192,      8'193,     11'264,    11'265,    28'672,     28'673,     53'248,
      53'249,     57'344,     57'345,     61'440,    61'441,    188'416,   188'417,    245'760,    245'761,
      253'952,    253'953,    376'832,    376'833,   491'520,   491'521,   770'048,    770'049,    1'015'808,
      1'015'809,  1'032'192,  1'032'193,  1'540'096, 1'540'097, 2'031'616, 2'031'617,  2'064'384,  2'064'385,
      4'128'768,  4'128'769,  4'161'536,  4'161'537, 8'257'536, 8'257'537, 12'517'376, 12'517'377, 14'614'528,
      14'614'529, 25'034'752, 25'034'753,
  };
  for (size_t i = 0; i < sizeof edges / sizeof edges[0]; ++i)
    SquareMatchesGmp(edges[i], i % 2 ? Input::Random : Input::AllOnes, 0, rng);
}

TEST(SsaSquareSizes, PointwisePathsWithKFromTheTable) {
  const uint64_t seed = qtest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  struct Case {
    uint32_t L, modDW;
    Input kind;
  };
  const Case cases[] = {
      {1'000'000, 64, Input::ZeroElements},   {3'000'000, 128, Input::Random},
      {8'270'526, 256, Input::Random},        {8'353'232, 320, Input::AllOnes},
      {12'517'376, 384, Input::ZeroElements}, {12'800'000, 800, Input::Random},
      {13'600'000, 864, Input::Random},       {25'034'752, 768, Input::Random},
      {30'000'000, 512, Input::Random},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ChooseSsaParameters(c.L, 0).ModDW, c.modDW) << "L " << c.L;
    SquareMatchesGmp(c.L, c.kind, 0, rng, c.L % 3);
  }
}

}  // namespace
