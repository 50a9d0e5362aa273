// The inputs of the actions: a single one bit, all ones, random bits of the exact size, and above
// 131,072 bits the replicated random block (period 4094 limbs below all-ones top limbs).
#include <gtest/gtest.h>

#include "actions/actions.h"
#include "support/gmp_oracle.h"
#include "zel/zel.h"

namespace {

struct InputCase {
  uint32_t bits;
  bool spareLimb;  // the comparison actions' layout (bits + 63) / 32, else bits / 32 rounded up
};

std::vector<uint32_t> BuildFor(const InputCase& c, InputPattern pattern) {
  const uint32_t n = c.spareLimb ? ComparisonInputLimbs(c.bits) : OptimalKInputLimbs(c.bits);
  std::vector<uint32_t> field = supporttest::MakeField(n, 2);
  InputField = field.data();
  InputBits = c.bits;
  BuildInput(pattern);
  InputField = nullptr;
  return field;
}

TEST(BuildInput, SingleOneAndAllOnes) {
  for (const InputCase c : {InputCase{64, true}, InputCase{64, false}, InputCase{90, true},
                            InputCase{4096, false}, InputCase{185344, true}}) {
    SCOPED_TRACE(c.bits);
    supporttest::Mpz expected;
    auto one = BuildFor(c, InputPattern::SingleOne);
    mpz_setbit(expected.v, c.bits - 1);
    EXPECT_EQ(mpz_cmp(supporttest::Mpz(one.data()).v, expected.v), 0);
    auto ones = BuildFor(c, InputPattern::AllOnes);
    mpz_set_ui(expected.v, 0);
    mpz_setbit(expected.v, c.bits);
    mpz_sub_ui(expected.v, expected.v, 1);
    EXPECT_EQ(mpz_cmp(supporttest::Mpz(ones.data()).v, expected.v), 0);
    EXPECT_TRUE(supporttest::CanariesIntact(one) && supporttest::CanariesIntact(ones));
  }
}

TEST(BuildInput, RandomHasExactlyTheBits) {
  for (const InputCase c :
       {InputCase{64, true}, InputCase{64, false}, InputCase{90, true}, InputCase{101, true},
        InputCase{1536, false}, InputCase{9900, true}, InputCase{131072, true}, InputCase{131072, false}}) {
    SCOPED_TRACE(c.bits);
    auto field = BuildFor(c, InputPattern::Random);
    EXPECT_EQ(ZelBitLength(field.data()), c.bits);
    EXPECT_TRUE(supporttest::CanariesIntact(field));
  }
}

TEST(BuildInput, LargeRandomRepeatsTheBlockBelowAllOnesTopLimbs) {
  // 3,321,929 bits: 103,811 limbs in action 5's layout, a top limb of 9 bits.
  for (const InputCase c : {InputCase{185344, true}, InputCase{131104, true}, InputCase{3321929, false}}) {
    SCOPED_TRACE(c.bits);
    auto field = BuildFor(c, InputPattern::Random);
    const uint32_t* limb = field.data() + 1;  // limb[0] is the lowest
    const uint32_t full = c.bits / 32;
    EXPECT_EQ(ZelBitLength(field.data()), c.bits);
    if (c.bits % 32) {
      EXPECT_EQ(limb[full], (1u << (c.bits % 32)) - 1);
    }
    if (full >= 4098) {
      EXPECT_EQ(limb[full - 1], 0xFFFFFFFFu);
      EXPECT_EQ(limb[full - 2], 0xFFFFFFFFu);
    }
    for (uint32_t j = 4094; j + 3 <= full; ++j) ASSERT_EQ(limb[j], limb[j - 4094]) << "limb " << j;
    uint32_t distinct = 0;
    for (uint32_t j = 1; j < 4094; ++j) distinct += limb[j] != limb[j - 1];
    EXPECT_GT(distinct, 4000u);  // the block itself is random, not a constant
    EXPECT_TRUE(supporttest::CanariesIntact(field));
  }
}

}  // namespace
