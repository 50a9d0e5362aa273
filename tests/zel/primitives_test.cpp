// The field primitives: fixed edge cases of the format, then random operands of mixed lengths
// against GMP (values reduced mod 2^(32 Ld) where the destination is shorter).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/gmp_oracle.h"
#include "zel/zel.h"

using supporttest::MakeField;
using supporttest::Mpz;
using Field = std::vector<uint32_t>;

namespace {

// A field whose length is the number of limbs given, least significant first.
Field F(std::vector<uint32_t> limbs) {
  return supporttest::FieldOf(std::move(limbs));
}

// v mod 2^(32 L) for a field of length L, as a GMP value.
void Reduce(mpz_t v, uint32_t length) {
  // The floor remainder is never negative, so a difference below zero wraps as the field does: -1
  // with length 1 becomes 2^32 - 1. The 64-bit factor keeps the bit count from overflowing.
  mpz_fdiv_r_2exp(v, v, 32ull * length);
}

TEST(ZelCopy, KeepsTheDestinationLength) {
  Field shortSrc = F({1, 2, 3}), longDst = F({9, 9, 9, 9, 9});
  // The 9s above the source's three limbs must turn into zeros: a copy sets the whole destination,
  // whichever field is longer.
  ZelCopy(longDst.data(), shortSrc.data());
  EXPECT_EQ(longDst, F({1, 2, 3, 0, 0}));
  Field longSrc = F({1, 2, 3, 4, 5}), shortDst = F({9, 9, 9});
  ZelCopy(shortDst.data(), longSrc.data());
  EXPECT_EQ(shortDst, F({1, 2, 3}));
}

TEST(ZelAddSub, WrapAndCut) {
  Field ones = F({~0u, ~0u, ~0u});
  ZelIncrement(ones.data());
  EXPECT_EQ(ones, F({0, 0, 0}));
  ZelDecrement(ones.data());
  EXPECT_EQ(ones, F({~0u, ~0u, ~0u}));

  // A 5-limb source on a 3-limb destination: only its lower three limbs count.
  Field d = F({~0u, 0, 0}), s = F({1, 0, 0, 7, 7});
  // 0xFFFFFFFF + 1 leaves 0 and carries into the second limb. The source's two 7s lie above the
  // destination and must have no effect, and the subtraction below undoes the step exactly.
  ZelAdd(d.data(), s.data());
  EXPECT_EQ(d, F({0, 1, 0}));
  ZelSub(d.data(), s.data());
  EXPECT_EQ(d, F({~0u, 0, 0}));

  // A short source whose carry runs through the destination's upper limbs and out of the top.
  Field top = F({~0u, ~0u, ~0u, ~0u}), one = F({1});
  ZelAdd(top.data(), one.data());
  EXPECT_EQ(top, F({0, 0, 0, 0}));
  ZelSub(top.data(), one.data());
  EXPECT_EQ(top, F({~0u, ~0u, ~0u, ~0u}));

  // The carry stops at the first limb that produces none: limbs above are not touched.
  Field partial = F({~0u, 5, ~0u}), small = F({1});
  ZelAdd(partial.data(), small.data());
  EXPECT_EQ(partial, F({0, 6, ~0u}));

  // A field added to itself doubles.
  Field self = F({0x80000000u, 0x80000001u, 0x7FFFFFFFu});
  // Source and destination are the same limbs, so each one has to be read before it is
  // overwritten. 2 * 0x80000000 gives 0 carry 1, 2 * 0x80000001 + 1 gives 3 carry 1, and 2 *
  // 0x7FFFFFFF + 1 gives 0xFFFFFFFF without a carry.
  ZelAdd(self.data(), self.data());
  EXPECT_EQ(self, F({0, 3, 0xFFFFFFFFu}));
}

TEST(ZelSetSmallAndSetBit, TouchOnlyTheirLimbs) {
  Field f = F({4, 5, 6});
  ZelSetSmall(f.data(), 77);
  EXPECT_EQ(f, F({77, 0, 0}));
  ZelSetBit(f.data(), 96);  // beyond the field: nothing
  EXPECT_EQ(f, F({77, 0, 0}));
  // Bit 95 is bit 31 of limb 2, the last one a 3-limb field has; bit 33 below is bit 1 of limb 1
  // and turns its 0 into 2.
  ZelSetBit(f.data(), 95);
  EXPECT_EQ(f, F({77, 0, 0x80000000u}));
  ZelSetBit(f.data(), 33);
  EXPECT_EQ(f, F({77, 2, 0x80000000u}));
}

TEST(ZelShift, CountsAtAndBeyondTheFieldLeaveItUnchanged) {
  struct Case {
    bool left;
    uint32_t count;
    Field expected;
  };
  const Field start = F({0x89ABCDEFu, 0x01234567u, 0xF0000001u});
  // A count of 96 or more changes nothing, where a plain shift would give zero. Left by 4, the 8
  // pushed out of 0x89ABCDEF becomes the low digit of 0x12345678. Right by 36 drops one limb and
  // then shifts by 4, so the 1 at the bottom of 0xF0000001 becomes the top digit of 0x10123456.
  const Case cases[] = {
      {true, 96, start},
      {true, 100, start},
      {true, 95, F({0, 0, 0x80000000u})},
      {true, 64, F({0, 0, 0x89ABCDEFu})},
      {true, 4, F({0x9ABCDEF0u, 0x12345678u, 0x00000010u})},
      {false, 96, start},
      {false, 1000, start},
      {false, 95, F({1, 0, 0})},
      {false, 94, F({3, 0, 0})},
      {false, 32, F({0x01234567u, 0xF0000001u, 0})},
      {false, 36, F({0x10123456u, 0x0F000000u, 0})},
  };
  for (const Case& c : cases) {
    Field f = start;
    if (c.left)
      ZelShiftLeft(f.data(), c.count);
    else
      ZelShiftRight(f.data(), c.count);
    EXPECT_EQ(f, c.expected) << (c.left ? "left " : "right ") << c.count;
  }
  Field one = F({0x80000001u});  // a one-limb field shifts on its own
  ZelShiftLeft(one.data(), 1);
  EXPECT_EQ(one, F({2}));
  ZelShiftRight(one.data(), 1);
  EXPECT_EQ(one, F({1}));
}

TEST(ZelTests, BitLengthZeroEqualLess) {
  struct Case {
    Field f;
    uint32_t bits;
  };
  // Leading zero limbs do not count: in (0, 3, 0, 0) the highest set bit is bit 1 of limb 1, so
  // the length is 32 + 2 = 34.
  const Case bitCases[] = {{F({1, 0}), 1}, {F({0, 0x80000000u}), 64}, {F({0, 0}), 0}, {F({0, 3, 0, 0}), 34}};
  for (const Case& c : bitCases) {
    Field f = c.f;
    EXPECT_EQ(ZelBitLength(f.data()), c.bits);
    EXPECT_EQ(ZelIsZero(f.data()), c.bits == 0 ? 1u : 0u);
  }

  // Equality goes by value, not by length, and the length words must read 3 and 2 again after the
  // call.
  Field a = F({1, 2, 0}), b = F({1, 2});
  EXPECT_EQ(ZelEqual(a.data(), b.data()), 1u);
  EXPECT_EQ(a[0], 3u);
  EXPECT_EQ(b[0], 2u);
  Field z2 = F({0, 0}), z1 = F({0});
  EXPECT_EQ(ZelEqual(z2.data(), z1.data()), 1u);
  EXPECT_EQ(z2[0], 2u);
  Field c = F({1, 3, 0});
  EXPECT_EQ(ZelEqual(a.data(), c.data()), 0u);
  // This differs from a in the top limb alone, so a comparison that stopped after two limbs would
  // call them equal.
  Field d = F({1, 2, 1});
  EXPECT_EQ(ZelEqual(a.data(), d.data()), 0u);
  EXPECT_EQ(ZelEqual(d.data(), d.data()), 1u);

  Field five = F({5}), big = F({5, 1});
  EXPECT_EQ(ZelLess(five.data(), big.data()), 1u);
  EXPECT_EQ(ZelLess(big.data(), five.data()), 0u);
  // a and b hold the same value in different lengths, so neither is less than the other.
  EXPECT_EQ(ZelLess(a.data(), b.data()), 0u);
  EXPECT_EQ(ZelLess(b.data(), a.data()), 0u);
  EXPECT_EQ(ZelLess(z1.data(), five.data()), 1u);
  EXPECT_EQ(ZelLess(five.data(), z2.data()), 0u);
  EXPECT_EQ(ZelLess(c.data(), d.data()), 1u);  // (1,3,0) < (1,2,1): the top limb decides
  EXPECT_EQ(ZelLess(d.data(), c.data()), 0u);
  EXPECT_EQ(ZelLess(a.data(), c.data()), 1u);
}

// Random operands of mixed lengths: every result equals GMP's, cut to the destination's length.
TEST(ZelPrimitivesRandom, AgreeWithGmp) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  const supporttest::Pattern patterns[] = {supporttest::Pattern::Random, supporttest::Pattern::AllOnes,
                                           supporttest::Pattern::Runs, supporttest::Pattern::SingleBit};
  for (int round = 0; round < 600; ++round) {
    const uint32_t ld = 1 + rng() % 40, ls = 1 + rng() % 40;
    Field d = MakeField(ld, 2), s = MakeField(ls, 2);
    // The number of filled limbs runs from 0 to the full length, so zero fields and fields with
    // leading zero limbs both turn up.
    supporttest::Fill(d.data(), static_cast<uint32_t>(rng() % (ld + 1)), patterns[rng() % 4], rng);
    supporttest::Fill(s.data(), static_cast<uint32_t>(rng() % (ls + 1)), patterns[rng() % 4], rng);
    SCOPED_TRACE("round " + std::to_string(round) + " ld " + std::to_string(ld) + " ls " +
                 std::to_string(ls));
    Mpz vd(d.data()), vs(s.data()), want, got;

    // Each operation works on its own copy, so d keeps the value that vd was read from.
    Field sum = d;
    ZelAdd(sum.data(), s.data());
    mpz_add(want.v, vd.v, vs.v);
    // Only the source's lower Ld limbs take part.
    Mpz cutS;
    // With ld = 3 and ls = 5 this drops the source's upper two limbs. The sum, difference and copy
    // are checked against this cut value, the comparisons further down against the whole source.
    mpz_fdiv_r_2exp(cutS.v, vs.v, 32ull * ld);
    mpz_add(want.v, vd.v, cutS.v);
    Reduce(want.v, ld);
    supporttest::ToMpz(got.v, sum.data());
    EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << "add";

    Field diff = d;
    ZelSub(diff.data(), s.data());
    mpz_sub(want.v, vd.v, cutS.v);
    Reduce(want.v, ld);
    supporttest::ToMpz(got.v, diff.data());
    EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << "sub";

    Field copy = d;
    ZelCopy(copy.data(), s.data());
    supporttest::ToMpz(got.v, copy.data());
    EXPECT_EQ(mpz_cmp(got.v, cutS.v), 0) << "copy";

    // The range reaches 39 past the field's bit length, so counts that must leave the field
    // unchanged occur too.
    const uint32_t count = static_cast<uint32_t>(rng() % (32 * ld + 40));
    Field left = d, right = d;
    ZelShiftLeft(left.data(), count);
    ZelShiftRight(right.data(), count);
    if (count >= 32 * ld) {
      mpz_set(want.v, vd.v);
    } else {
      mpz_mul_2exp(want.v, vd.v, count);
      Reduce(want.v, ld);
    }
    supporttest::ToMpz(got.v, left.data());
    EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << "shift left " << count;
    // For a count at or past the field's length, want still holds vd from the branch above, which
    // is right for this direction as well. A right shift only shrinks the value, so it needs no
    // reduction.
    if (count < 32 * ld) mpz_fdiv_q_2exp(want.v, vd.v, count);
    supporttest::ToMpz(got.v, right.data());
    EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << "shift right " << count;

    Field inc = d, dec = d;
    ZelIncrement(inc.data());
    ZelDecrement(dec.data());
    mpz_add_ui(want.v, vd.v, 1);
    Reduce(want.v, ld);
    supporttest::ToMpz(got.v, inc.data());
    EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << "increment";
    // For a zero field this is -1, which the reduction turns into all ones, the wrap expected of
    // the decrement.
    mpz_sub_ui(want.v, vd.v, 1);
    Reduce(want.v, ld);
    supporttest::ToMpz(got.v, dec.data());
    EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << "decrement";

    // mpz_sizeinbase returns 1 for zero, while the bit length of a zero field is 0, hence the
    // separate case.
    EXPECT_EQ(ZelBitLength(d.data()), mpz_sgn(vd.v) ? mpz_sizeinbase(vd.v, 2) : 0);
    EXPECT_EQ(ZelEqual(d.data(), s.data()), mpz_cmp(vd.v, vs.v) == 0 ? 1u : 0u);
    EXPECT_EQ(ZelLess(d.data(), s.data()), mpz_cmp(vd.v, vs.v) < 0 ? 1u : 0u);
    EXPECT_EQ(d[0], ld);
    EXPECT_EQ(s[0], ls);

    // The canaries were copied along with d, so each result has its own set and an overrun is
    // pinned to these operations.
    for (const Field* f : {&sum, &diff, &copy, &left, &right, &inc, &dec}) {
      EXPECT_EQ((*f)[0], ld);
      EXPECT_TRUE(supporttest::CanariesIntact(*f));
    }
  }
}

}  // namespace
