// ZelMul and ZelMod against GMP: swept sizes, carry-heavy patterns, leading zero limbs, canaries after
// the destination, length words restored; the fixed cases of the format's corners.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/page_block.h"
#include "support/gmp_oracle.h"
#include "zel/zel.h"

using supporttest::MakeField;
using supporttest::Mpz;
using supporttest::Pattern;
using Field = std::vector<uint32_t>;

namespace {

// Word 0 of a field is its limb count and the limbs follow, least significant first, so F({1, 0,
// 1}) has length 3 and the value 2^64 + 1.
Field F(std::vector<uint32_t> limbs) {
  return supporttest::FieldOf(std::move(limbs));
}

TEST(ZelMul, FixedCases) {
  Field one = F({1}), d1 = F({77}), d2 = F({77, 77});
  // The operands' significant limbs are what must fit, not the product: 1 x 1 = 1 would go into
  // one limb, yet the result is 0. The 77 shows that the destination is cleared rather than left
  // alone.
  ZelMul(d1.data(), one.data(), one.data());  // 1 + 1 significant limbs do not fit one limb
  EXPECT_EQ(d1, F({0}));
  ZelMul(d2.data(), one.data(), one.data());
  EXPECT_EQ(d2, F({1, 0}));

  // Leading zero limbs: a of length 4 holding 2 limbs, b of length 3 holding 1, into 3 limbs.
  Field a = F({0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0}), b = F({0xFFFFFFFFu, 0, 0}), d3 = F({5, 5, 5});
  // The length words add up to 7, but only 2 + 1 limbs are significant, so 3 suffice. (2^64 -
  // 1)(2^32 - 1) = 2^96 - 2^64 - 2^32 + 1, which is the limbs 1, 0xFFFFFFFF, 0xFFFFFFFE.
  ZelMul(d3.data(), a.data(), b.data());
  EXPECT_EQ(d3, F({1, 0xFFFFFFFFu, 0xFFFFFFFEu}));
  EXPECT_EQ(a[0], 4u);
  EXPECT_EQ(b[0], 3u);

  Field zero = F({0, 0}), d4 = F({3, 3, 3, 3});
  ZelMul(d4.data(), zero.data(), a.data());
  EXPECT_EQ(d4, F({0, 0, 0, 0}));
}

struct Shape {
  uint32_t sa, sb;
};

// Runs one product and checks it against GMP; extra gives leading zero limbs and a wider destination.
void CheckMul(uint32_t sa, uint32_t sb, Pattern pa, Pattern pb, std::mt19937_64& rng, uint32_t extra) {
  // With extra = 2, a gets two leading zero limbs, b gets one and the destination has two to
  // spare; with 0 the destination is exactly sa + sb limbs.
  Field a = MakeField(sa + extra), b = MakeField(sb + extra / 2);
  supporttest::Fill(a.data(), sa, pa, rng);
  supporttest::Fill(b.data(), sb, pb, rng);
  const uint32_t ld = sa + sb + extra;
  Field d = MakeField(ld, 3);
  for (uint32_t i = 1; i <= ld; ++i) d[i] = 0xDEADBEEFu;  // cleared first
  ZelMul(d.data(), a.data(), b.data());
  Mpz va(a.data()), vb(b.data()), want, got(d.data());
  mpz_mul(want.v, va.v, vb.v);
  // ASSERT returns from this helper only, so the caller's sweep goes on with its next shape after
  // a mismatch.
  ASSERT_EQ(mpz_cmp(got.v, want.v), 0)
      << sa << " x " << sb << " " << supporttest::PatternName(pa) << "/" << supporttest::PatternName(pb);
  ASSERT_TRUE(supporttest::CanariesIntact(d));
  ASSERT_EQ(a[0], sa + extra);
  ASSERT_EQ(b[0], sb + extra / 2);
}

TEST(ZelMul, AgreesWithGmpAcrossSizes) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  const Pattern patterns[] = {Pattern::Random, Pattern::AllOnes, Pattern::SingleBit, Pattern::Runs};
  // For a fixed sa the first pattern cycles through all four as sb grows while the second stays
  // put, so the sweep meets all 16 pairs.
  for (uint32_t sa = 1; sa <= 24; ++sa)
    for (uint32_t sb = 1; sb <= 24; ++sb)
      CheckMul(sa, sb, patterns[(sa + sb) % 4], patterns[sa % 4], rng, static_cast<uint32_t>(rng() % 3));
  // The step widens with the size: 17 up to 314, then 201 up to 1520, then 997, which makes 3514
  // the last size.
  for (uint32_t s = 25; s <= 4200; s += s < 300 ? 17 : (s < 1500 ? 201 : 997)) {
    CheckMul(s, s, Pattern::Random, Pattern::Random, rng, 0);
    CheckMul(s, s + 1, Pattern::AllOnes, Pattern::AllOnes, rng, 1);
    CheckMul(s + 3, 7, Pattern::Runs, Pattern::Random, rng, 2);
  }
  // The same field as both operands gives the square.
  Field a = MakeField(301);
  supporttest::Fill(a.data(), 301, Pattern::Random, rng);
  Field d = MakeField(602);
  ZelMul(d.data(), a.data(), a.data());
  Mpz va(a.data()), want, got(d.data());
  mpz_mul(want.v, va.v, va.v);
  EXPECT_EQ(mpz_cmp(got.v, want.v), 0);
  EXPECT_EQ(a[0], 301u);
}

TEST(ZelMod, FixedCases) {
  // 6-limb field modulo 2^64 + 1.
  Field a = F({0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u, 0x55555555u, 0x66666666u});
  Field m = F({1, 0, 1});
  Mpz va(a.data()), vm(m.data()), want;
  mpz_mod(want.v, va.v, vm.v);
  // Since 2^64 is -1 for this modulus, the remainder is the lowest limb pair minus the middle pair
  // plus the top pair: 0x4444444433333333, with the upper four limbs zero.
  ZelMod(a.data(), m.data());
  Mpz got(a.data());
  EXPECT_EQ(mpz_cmp(got.v, want.v), 0);
  EXPECT_EQ(a[0], 6u);
  EXPECT_EQ(m, F({1, 0, 1}));

  const Field start = F({5, 6, 7});
  Field f = start, zero = F({0, 0});
  // A zero modulus leaves the field as it was, and so does a modulus above the value, here 2^96.
  ZelMod(f.data(), zero.data());
  EXPECT_EQ(f, start);
  Field larger = F({0, 0, 0, 1});
  ZelMod(f.data(), larger.data());
  EXPECT_EQ(f, start);
  Field same = F({5, 6, 7, 0});
  ZelMod(f.data(), same.data());
  EXPECT_EQ(f, F({0, 0, 0}));
  // Same bit length but a larger value: one subtraction is tried and refused.
  Field f2 = F({5, 6, 7}), bigger = F({6, 6, 7});
  // Only the lowest limbs differ: 5 - 6 borrows, and that borrow has to pass two equal limbs
  // before it shows that the modulus does not fit.
  ZelMod(f2.data(), bigger.data());
  EXPECT_EQ(f2, F({5, 6, 7}));
  Field z = F({0, 0});
  ZelMod(z.data(), bigger.data());
  EXPECT_EQ(z, F({0, 0}));
  EXPECT_EQ(PageBlocksOutstanding(), 0u);
}

TEST(ZelMod, AgreesWithGmpAcrossSizes) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  const Pattern patterns[] = {Pattern::Random, Pattern::AllOnes, Pattern::SingleBit, Pattern::Runs,
                              Pattern::TopBitOnly};
  struct Shape {
    uint32_t sa, sm;
  };
  std::vector<Shape> shapes;
  for (uint32_t sa = 1; sa <= 12; ++sa)
    for (uint32_t sm = 1; sm <= sa; ++sm) shapes.push_back({sa, sm});
  for (uint32_t s = 16; s <= 4100; s = s * 3 / 2 + 7) {
    shapes.push_back({s, s});
    shapes.push_back({s + 2, s});
    // The s - 40 branch is taken from s = 80 on, so the unsigned difference cannot wrap: 86 gives
    // a modulus of 46 limbs, 53 gives one of 1 limb.
    shapes.push_back({s, 1 + s / 2 > 40 ? s - 40 : 1});
  }
  shapes.push_back({4100, 4090});
  shapes.push_back({4101, 4101});
  int round = 0;
  for (const Shape& sh : shapes) {
    for (int rep = 0; rep < 3; ++rep, ++round) {
      const uint32_t la = sh.sa + static_cast<uint32_t>(rng() % 3);
      Field a = MakeField(la, 2), m = MakeField(sh.sm + static_cast<uint32_t>(rng() % 2));
      supporttest::Fill(a.data(), sh.sa, patterns[(round + rep) % 5], rng);
      supporttest::Fill(m.data(), sh.sm, patterns[(round / 5 + rep) % 5], rng);
      Mpz va(a.data()), vm(m.data()), want;
      if (mpz_sizeinbase(va.v, 2) < mpz_sizeinbase(vm.v, 2))
        mpz_set(want.v, va.v);
      else
        mpz_mod(want.v, va.v, vm.v);
      ZelMod(a.data(), m.data());
      Mpz got(a.data());
      ASSERT_EQ(mpz_cmp(got.v, want.v), 0) << sh.sa << " mod " << sh.sm << " round " << round;
      ASSERT_EQ(a[0], la);
      ASSERT_TRUE(supporttest::CanariesIntact(a));
    }
  }
  EXPECT_EQ(PageBlocksOutstanding(), 0u);
}

// No work block: the field is left as it was.
TEST(ZelMod, RefusedBlockLeavesTheField) {
  SetPageBlockRefusalHook([](size_t) { return true; });
  // 2^32 is 1 mod 3, so the true remainder is (5 + 6 + 7) mod 3 = 0; a reduction that ran after
  // all would show as a cleared field.
  Field a = F({5, 6, 7}), m = F({3});
  ZelMod(a.data(), m.data());
  SetPageBlockRefusalHook(nullptr);
  EXPECT_EQ(a, F({5, 6, 7}));
}

}  // namespace
