// SsaSquare exact against GMP at both ends of every band of the k table up to 30,000,000 bits (2^L - 1
// at every other edge, random inputs at the rest), and at the sizes whose element size takes the
// Karatsuba core (ModDW 128, 256) or the inner level (320, 384, 512, 768, 800) with k from the table.
#include <gtest/gtest.h>

#include "square_harness.h"

namespace {

using namespace ssatest;

TEST(SsaSquareSizes, BothEndsOfEveryBand) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (size_t i = 0; i < std::size(kBandEdges); ++i)
    SquareMatchesGmp(kBandEdges[i], i % 2 ? Input::Random : Input::AllOnes, 0, rng);
}

TEST(SsaSquareSizes, PointwisePathsWithKFromTheTable) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (const PointwiseCase& c : kPointwiseCases) {
    ASSERT_EQ(ChooseSsaParameters(c.L, 0).ModDW, c.modDW) << "L " << c.L;
    SquareMatchesGmp(c.L, c.kind, 0, rng, c.L % 3);
  }
}

}  // namespace
