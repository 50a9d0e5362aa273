// ZelSquareClassic at the benchmark's sizes (up to 1,048,576 bits) and their odd neighbours, against
// GMP, with the result field exactly 2s limbs long and canaries after it.
#include <gtest/gtest.h>

#include <vector>

#include "support/gmp_oracle.h"
#include "zel/zel.h"

namespace {

TEST(SquareClassicLarge, AgreesWithGmp) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  struct Case {
    uint32_t s;
    supporttest::Pattern pattern;
  };
  const Case cases[] = {{2048, supporttest::Pattern::Random},
                        {2049, supporttest::Pattern::AllOnes},
                        {8191, supporttest::Pattern::Runs},
                        {32768, supporttest::Pattern::Random},
                        {32767, supporttest::Pattern::AllOnes}};
  for (const Case& c : cases) {
    std::vector<uint32_t> operand = supporttest::MakeField(c.s), result = supporttest::MakeField(2 * c.s, 4);
    supporttest::Fill(operand.data(), c.s, c.pattern, rng);
    uint32_t status = 99;
    ZelSquareClassic(&status, result.data(), operand.data());
    ASSERT_EQ(status, SquareDone);
    supporttest::Mpz v(operand.data()), want, got(result.data());
    mpz_mul(want.v, v.v, v.v);
    EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << c.s << " " << supporttest::PatternName(c.pattern);
    EXPECT_TRUE(supporttest::CanariesIntact(result));
    EXPECT_EQ(operand[0], c.s);
  }
}

}  // namespace
