// ZelRandom: the generated bits pinned against a slow, literal model of the generator (a full
// division of the state by 1062 for every bit), the limbs it must and must not touch, and fresh
// seeding on every call.
#include <gtest/gtest.h>

#include <vector>

#include "base/local_time.h"
#include "support/gmp_oracle.h"
#include "zel/zel.h"

using supporttest::MakeField;
using Field = std::vector<uint32_t>;

namespace {

// The generator exactly as defined, step by step, with no shortcuts.
struct SlowGenerator {
  uint32_t limb[37] = {};  // limb[1] .. limb[36]

  static uint32_t Reverse(uint32_t x) {
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i)
      if (x & (1u << i)) r |= 1u << (31 - i);
    return r;
  }
  static uint32_t Ror(uint32_t x) { return (x >> 1) | (x << 31); }
  static uint32_t Rol(uint32_t x) { return (x << 1) | (x >> 31); }

  explicit SlowGenerator(const ZelRandomSeed& seed) {
    const uint32_t lo = static_cast<uint32_t>(seed.firstCounter),
                   hi = static_cast<uint32_t>(seed.firstCounter >> 32);
    uint32_t A = lo;
    uint32_t B = static_cast<uint32_t>((0x100000000ull - hi) % 0x100000000ull) ^
                 (seed.day * 0x1000000u + seed.month * 0x10000u) ^ Reverse(lo);
    uint32_t C = seed.year;
    uint32_t D = Reverse(lo);
    limb[36] = 0;
    int next = 35, reading = 0;
    while (true) {
      const uint32_t group[4] = {A, B, C, D};
      for (uint32_t w : group) {
        limb[next] = w;
        if (next-- == 1) return;
      }
      uint32_t newA = Ror(D) ^ seed.laterCounters[reading++];
      uint32_t newB = Rol(A), newC = Ror(B), newD = Rol(C);
      A = newA, B = newB, C = newC, D = newD;
    }
  }

  uint32_t Remainder() const {
    uint64_t r = 0;
    for (int i = 36; i >= 1; --i) r = (r * 0x100000000ull + limb[i]) % 1062;
    return static_cast<uint32_t>(r);
  }

  void Fill(uint32_t* field) {
    const uint32_t L = field[0];
    for (uint32_t i = 1; i <= L - 1; ++i) field[i] = 0;
    for (uint32_t i = 1; i <= L - 1; ++i) {
      uint32_t w = 0;
      for (int step = 0; step < 32; ++step) {
        w <<= 1;
        const uint32_t r = Remainder();
        if (r & 0x402) w |= 1;
        const uint32_t bit = r + 31;
        limb[1 + bit / 32] ^= 1u << (bit % 32);
        limb[1] += 1;
      }
      field[i] = w;
    }
    field[L - 1] |= 0x80000000u;
  }
};

ZelRandomSeed MakeSeed(uint64_t first, uint32_t laterBase, uint32_t day, uint32_t month, uint32_t year) {
  ZelRandomSeed seed{};
  seed.firstCounter = first;
  for (uint32_t i = 0; i < 8; ++i) seed.laterCounters[i] = laterBase + 977 * i * i + 13 * i;
  seed.day = day;
  seed.month = month;
  seed.year = year;
  return seed;
}

TEST(ZelRandom, MatchesTheSlowModelBitForBit) {
  const uint64_t rseed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(rseed));
  std::mt19937_64 rng(rseed);
  std::vector<ZelRandomSeed> seeds = {
      MakeSeed(0x0000123456789ABCull, 0x9ABC0000u, 18, 12, 2026),
      MakeSeed(0xFFFFFFFFFFFFFFFFull, 0xFFFFFFF0u, 31, 1, 2014),
      MakeSeed(0, 0, 1, 1, 1999),
      MakeSeed(rng(), static_cast<uint32_t>(rng()), 1 + rng() % 31, 1 + rng() % 12, 1990 + rng() % 50),
      MakeSeed(0x0000123456789ABCull, 0x9ABC0000u, 18, 12, 2026),
  };
  // The sixth later reading makes state limb 1 start at 0xFFFFFFF0, so its increment wraps to 0
  // within the first limb generated.
  seeds.back().laterCounters[5] = 0x6543FBC4u;
  ASSERT_EQ(SlowGenerator(seeds.back()).limb[1], 0xFFFFFFF0u);
  for (size_t k = 0; k < seeds.size(); ++k) {
    for (uint32_t length : {2u, 3u, 37u, 700u}) {
      Field got = MakeField(length, 2), want = MakeField(length, 2);
      got[length] = want[length] = 0x0BADF00Du;
      ZelRandomSeeded(got.data(), seeds[k]);
      SlowGenerator(seeds[k]).Fill(want.data());
      ASSERT_EQ(got, want) << "seed row " << k << " length " << length;
    }
  }
  // The first seed's opening words, written out, so that the model and the generator cannot drift
  // together.
  Field pinned = MakeField(5);
  ZelRandomSeeded(pinned.data(), seeds[0]);
  EXPECT_EQ(pinned, (Field{5, 0x70004D14u, 0x47862FEBu, 0x8374149Au, 0xC66E9299u, 0}));
}

TEST(ZelRandom, TouchesOnlyLimbsBelowTheTop) {
  const ZelRandomSeed seed = MakeSeed(0x5555AAAA0F0F0F0Full, 12345, 7, 7, 2007);
  // L = 2: one generated word with bit 31 set; limb 2 keeps whatever it held.
  Field two = MakeField(2, 1);
  two[2] = 0x00C0FFEEu;
  ZelRandomSeeded(two.data(), seed);
  EXPECT_NE(two[1] & 0x80000000u, 0u);
  EXPECT_EQ(two[2], 0x00C0FFEEu);
  EXPECT_EQ(two[0], 2u);
  EXPECT_TRUE(supporttest::CanariesIntact(two));

  // A top limb of zero: the value has exactly 32 (L-1) bits.
  Field f = MakeField(64);
  ZelRandomSeeded(f.data(), seed);
  EXPECT_EQ(ZelBitLength(f.data()), 32u * 63);
  // Bit 31 is forced only in limb L-1; over 62 limbs some lower limb has it clear.
  bool someClear = false;
  for (uint32_t i = 1; i < 63; ++i) someClear |= (f[i] & 0x80000000u) == 0;
  EXPECT_TRUE(someClear);

  // A one-limb field has nothing to generate and is left alone.
  Field one = MakeField(1, 1);
  one[1] = 42;
  ZelRandomSeeded(one.data(), seed);
  EXPECT_EQ(one[1], 42u);
  EXPECT_TRUE(supporttest::CanariesIntact(one));
}

LocalTime FixedDate() {
  return LocalTime{2014, 3, 9, 12, 0, 0};
}

TEST(ZelRandom, EveryCallSeedsAfresh) {
  SetLocalTimeSource(FixedDate);
  Field first = MakeField(32), second = MakeField(32);
  ZelRandom(first.data());
  ZelRandom(second.data());
  SetLocalTimeSource(nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(first[31] & 0x80000000u, 0u);
  EXPECT_EQ(first[32], 0u);
}

}  // namespace
