// SsaSquare on 2, 3, 7 and 16 threads against GMP at the sizes of the one-thread sweep: both ends of
// every band, and the sizes that take the Karatsuba core and the inner level with k from the table.
// The cache blocks are as built, so the larger sizes share out their transforms' groups.
#include <gtest/gtest.h>

#include "square_harness.h"

namespace {

using namespace ssatest;

struct SsaThreadsSizes : ::testing::TestWithParam<uint32_t> {
  void TearDown() override { SsaSetThreads(1); }
};

TEST_P(SsaThreadsSizes, BothEndsOfEveryBandAndEveryPointwisePath) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + ", threads " + std::to_string(GetParam()));
  std::mt19937_64 rng(seed);
  SsaSetThreads(GetParam());
  for (size_t i = 0; i < std::size(kBandEdges); ++i)
    SquareMatchesGmp(kBandEdges[i], i % 2 ? Input::AllOnes : Input::Random, 0, rng);
  for (const PointwiseCase& c : kPointwiseCases) SquareMatchesGmp(c.L, c.kind, 0, rng, c.L % 2);
}

INSTANTIATE_TEST_SUITE_P(Threads, SsaThreadsSizes, ::testing::Values(2u, 3u, 7u, 16u));

}  // namespace
