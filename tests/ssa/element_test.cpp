// Residue arithmetic modulo 2^n + 1 against GMP: every flag case of the shifts, the butterfly, the
// product reduction and the square, at n = 96 and at larger and odd limb counts, on every processor
// path.
#include <gtest/gtest.h>

#include <cstdio>

#include "element_oracle.h"
#include "log/log.h"
#include "support/cpu_paths.h"

namespace {

using namespace ssatest;

constexpr uint32_t kSizes[] = {3, 4, 5, 12, 22, 51, 64};

// On every processor path: the butterfly's two chains on adcx/adox or in C++.
struct Fixture : supporttest::OnEveryCpuPath {
  uint64_t seed = supporttest::TestSeed();
  std::mt19937_64 rng{seed};
  Mpz v, w, expect, got, mod;
};
QUADREL_ON_EVERY_CPU_PATH(Fixture);

// The shifts worth trying for n = 32 modDW: word and bit boundaries, both ends, random ones.
std::vector<uint32_t> Shifts(uint32_t modDW, std::mt19937_64& rng) {
  const uint32_t n = 32 * modDW;
  std::vector<uint32_t> s = {0, 1, 5, 31, 32, 33, 64, n / 2, n - 33, n - 32, n - 31, n - 1, n};
  for (int i = 0; i < 6; ++i) s.push_back(static_cast<uint32_t>(rng() % (n + 1)));
  return s;
}

TEST_P(Fixture, MulPow2MatchesGmpForEveryKindAndShift) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (uint32_t m : kSizes) {
    Modulus(mod.v, m);
    Element e(m), scratch(m);
    for (Kind kind : kAllKinds) {
      for (uint32_t c : Shifts(m, rng)) {
        Make(v.v, kind, m, rng);
        Set(e, v.v);
        scratch.words[0] = 2 * m;
        MulPow2(e.p(), c, scratch.p(), m);
        mpz_mul_2exp(expect.v, v.v, c);
        mpz_mod(expect.v, expect.v, mod.v);
        const std::string where =
            "MulPow2 m=" + std::to_string(m) + " c=" + std::to_string(c) + " v=" + Hex(v.v);
        Get(got.v, e, where);
        EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << where;
        EXPECT_TRUE(scratch.CanariesIntact()) << where;
      }
    }
  }
}

TEST_P(Fixture, MulPow2WideMatchesGmpForEveryKindAndShift) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (uint32_t m : kSizes) {
    Modulus(mod.v, m);
    const uint32_t n = 32 * m;
    Element e(m), scratch(m);
    for (Kind kind : kAllKinds) {
      for (uint32_t c : Shifts(m, rng)) {
        Make(v.v, kind, m, rng);
        Set(e, v.v);
        MulPow2Wide(e.p(), n + c, scratch.p(), m);
        mpz_mul_2exp(expect.v, v.v, n + c);
        mpz_mod(expect.v, expect.v, mod.v);
        const std::string where =
            "MulPow2Wide m=" + std::to_string(m) + " c=n+" + std::to_string(c) + " v=" + Hex(v.v);
        Get(got.v, e, where);
        EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << where;
      }
    }
  }
}

TEST_P(Fixture, ButterflyMatchesGmpForEveryPairOfKinds) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (uint32_t m : kSizes) {
    Modulus(mod.v, m);
    Element a(m), b(m);
    for (Kind ka : kAllKinds) {
      for (Kind kb : kAllKinds) {
        for (int round = 0; round < 3; ++round) {
          Make(v.v, ka, m, rng);
          Make(w.v, kb, m, rng);
          if (round == 2) mpz_set(w.v, v.v);  // a = b: the difference is 0
          Set(a, v.v);
          Set(b, w.v);
          // A freshly loaded zero element carries MinFlag alone, with length 0.
          if (mpz_sgn(v.v) == 0) a.words[0] = SsaMinFlag;
          if (mpz_sgn(w.v) == 0) b.words[0] = SsaMinFlag;
          Butterfly(a.p(), b.p(), m);
          const std::string where = "Butterfly m=" + std::to_string(m) + " a=" + Hex(v.v) + " b=" + Hex(w.v);
          mpz_add(expect.v, v.v, w.v);
          mpz_mod(expect.v, expect.v, mod.v);
          Get(got.v, a, where + " (sum)");
          EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << where << " (sum)";
          mpz_sub(expect.v, v.v, w.v);
          mpz_mod(expect.v, expect.v, mod.v);
          Get(got.v, b, where + " (difference)");
          EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << where << " (difference)";
        }
      }
    }
  }
}

// The transforms' two positions, (a + b, (a - b) 2^c) and (a + b 2^c, a - b 2^c), for every pair of
// kinds and a spread of shifts (c < n), a = b among them; the out-of-place path at the even sizes.
TEST_P(Fixture, PositionsMatchGmpForEveryPairOfKinds) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (uint32_t m : kSizes) {
    Modulus(mod.v, m);
    Element a(m), b(m), scratch(m);
    std::vector<uint32_t> shifts;
    for (uint32_t c : Shifts(m, rng))
      if (c < 32 * m) shifts.push_back(c);  // c = n is no twiddle
    for (Kind ka : kAllKinds) {
      for (Kind kb : kAllKinds) {
        for (size_t round = 0; round < 4; ++round) {
          Make(v.v, ka, m, rng);
          Make(w.v, kb, m, rng);
          if (round == 3) mpz_set(w.v, v.v);  // a = b
          uint32_t c = shifts[rng() % shifts.size()];
          if (round == 0 && ka == Kind::One && kb == Kind::One) {
            // the shift gives 2^n (the 2^n + 1 after its borrow carries out of every word): a - b and
            // b are 2^(n - c), so c > 0 keeps a = 2^(n - c + 1) an element (a random shift can be 0)
            do c = shifts[rng() % shifts.size()];
            while (c == 0);
            mpz_ui_pow_ui(w.v, 2, 32 * m - c);
            mpz_mul_2exp(v.v, w.v, 1);
          }
          const std::string where =
              " m=" + std::to_string(m) + " c=" + std::to_string(c) + " a=" + Hex(v.v) + " b=" + Hex(w.v);
          Mpz shifted;
          for (bool forward : {true, false}) {
            Set(a, v.v);
            Set(b, w.v);
            scratch.words[0] = 2 * m;
            if (forward) {
              ForwardPosition(a.p(), b.p(), c, scratch.p(), m);
              mpz_add(expect.v, v.v, w.v);
            } else {
              InversePosition(a.p(), b.p(), c, scratch.p(), m);
              mpz_mul_2exp(shifted.v, w.v, c);
              mpz_add(expect.v, v.v, shifted.v);
            }
            const std::string what = (forward ? "ForwardPosition" : "InversePosition") + where;
            mpz_mod(expect.v, expect.v, mod.v);
            Get(got.v, a, what + " (sum)");
            EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << what << " (sum)";
            if (forward) {
              mpz_sub(expect.v, v.v, w.v);
              mpz_mul_2exp(expect.v, expect.v, c);
            } else {
              mpz_sub(expect.v, v.v, shifted.v);
            }
            mpz_mod(expect.v, expect.v, mod.v);
            Get(got.v, b, what + " (difference)");
            EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << what << " (difference)";
          }
        }
      }
    }
  }
}

TEST_P(Fixture, ReduceProductAndSquareElementMatchGmp) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  struct Case {
    uint32_t modDW;
    SquareMethod method;
  };
  const Case cases[] = {{3, SquareMethod::Fixed},       {4, SquareMethod::Fixed},
                        {3, SquareMethod::Schoolbook},  {5, SquareMethod::Schoolbook},
                        {51, SquareMethod::Schoolbook}, {64, SquareMethod::Schoolbook},
                        {8, SquareMethod::Karatsuba},   {128, SquareMethod::Karatsuba}};
  for (const Case& c : cases) {
    const uint32_t m = c.modDW;
    Modulus(mod.v, m);
    Element e(m), t(m);
    std::vector<uint32_t> work(4 * m);
    for (Kind kind : kAllKinds) {
      for (int round = 0; round < 3; ++round) {
        Make(v.v, kind, m, rng);
        Set(e, v.v);
        t.words[0] = 2 * m;
        SquareElement(e.p(), t.p(), c.method, m, work.data());
        mpz_mul(expect.v, v.v, v.v);
        mpz_mod(expect.v, expect.v, mod.v);
        const std::string where = "SquareElement m=" + std::to_string(m) +
                                  " method=" + std::to_string(static_cast<int>(c.method)) + " v=" + Hex(v.v);
        Get(got.v, e, where);
        EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << where;
        EXPECT_TRUE(t.CanariesIntact()) << where;
      }
    }
  }
}

// Products near the folding point: t = 2^n (0 - 1 = 2^n, MaxFlag), 2^n + 1 (0, MinFlag), and random
// exact products.
TEST_P(Fixture, ReduceProductFoldsAtTheFlags) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (uint32_t m : {3u, 12u}) {
    Modulus(mod.v, m);
    Element e(m), t(m);
    for (int round = 0; round < 12; ++round) {
      if (round == 0) mpz_ui_pow_ui(v.v, 2, 32 * m);
      if (round == 1) mpz_set(v.v, mod.v);
      if (round >= 2) {
        Make(w.v, Kind::Random, m, rng);
        mpz_mul(v.v, w.v, w.v);
      }
      for (uint32_t i = 1; i <= 2 * m; ++i) t.words[i] = 0;
      size_t count = 0;
      mpz_export(t.words.data() + 1, &count, -1, 4, 0, 0, v.v);
      ReduceProduct(e.p(), t.p(), m);
      mpz_mod(expect.v, v.v, mod.v);
      const std::string where = "ReduceProduct m=" + std::to_string(m) + " t=" + Hex(v.v);
      Get(got.v, e, where);
      EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << where;
    }
    // the flags themselves
    mpz_ui_pow_ui(v.v, 2, 32 * m);
    for (uint32_t i = 1; i <= 2 * m; ++i) t.words[i] = 0;
    t.words[1 + m] = 1;
    ReduceProduct(e.p(), t.p(), m);
    EXPECT_EQ(e.words[0], m | SsaMaxFlag);
    t.words[1] = 1;
    ReduceProduct(e.p(), t.p(), m);
    EXPECT_EQ(e.words[0], m | SsaMinFlag);
  }
}

// The fixed cases at n = 96, as the element size of the smallest runs sees them.
TEST(ElementFlags, FixedCasesAtN96) {
  Element e(3), s(3), b(3);
  auto load = [](Element& x, uint32_t header, uint32_t l0, uint32_t l1, uint32_t l2) {
    x.words[0] = header, x.words[1] = l0, x.words[2] = l1, x.words[3] = l2;
  };
  auto limbs = [](Element& x) {
    return std::vector<uint32_t>{x.words[0], x.words[1], x.words[2], x.words[3]};
  };
  using V = std::vector<uint32_t>;
  const uint32_t kMax = 3 | SsaMaxFlag, kMin = 3 | SsaMinFlag;

  load(e, 3, 1, 0, 0);
  MulPow2(e.p(), 96, s.p(), 3);  // 2^96 = -1
  EXPECT_EQ(limbs(e), (V{kMax, 0, 0, 0}));
  MulPow2(e.p(), 96, s.p(), 3);  // (-1)(-1) = 1
  EXPECT_EQ(limbs(e), (V{3, 1, 0, 0}));
  load(e, kMax, 0, 0, 0);
  MulPow2(e.p(), 5, s.p(), 3);  // 2^96 + 1 - 32
  EXPECT_EQ(limbs(e), (V{3, 0xFFFFFFFFu - 30, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  load(e, 3, 0, 0, 0x80000000u);
  MulPow2(e.p(), 1, s.p(), 3);  // 2^96
  EXPECT_EQ(limbs(e), (V{kMax, 0, 0, 0}));
  load(e, 3, 1, 0, 0x80000000u);
  MulPow2(e.p(), 1, s.p(), 3);  // 2^96 + 2 = 1
  EXPECT_EQ(limbs(e), (V{3, 1, 0, 0}));
  load(e, kMax, 0, 0, 0);
  MulPow2Wide(e.p(), 99, s.p(), 3);  // (-1)(-2^3)
  EXPECT_EQ(limbs(e), (V{3, 8, 0, 0}));
  load(e, SsaMinFlag, 0, 0, 0);  // a zero with length 0 stays as it is
  MulPow2(e.p(), 7, s.p(), 3);
  EXPECT_EQ(limbs(e), (V{SsaMinFlag, 0, 0, 0}));

  load(e, 3, 0, 0, 0x80000000u);
  load(b, 3, 0, 0, 0x80000000u);
  Butterfly(e.p(), b.p(), 3);  // 2^95 + 2^95 = 2^96, 2^95 - 2^95 = 0
  EXPECT_EQ(limbs(e), (V{kMax, 0, 0, 0}));
  EXPECT_EQ(limbs(b), (V{kMin, 0, 0, 0}));
  load(e, kMax, 0, 0, 0);
  load(b, kMax, 0, 0, 0);
  Butterfly(e.p(), b.p(), 3);  // -2 = 2^96 - 1, 0
  EXPECT_EQ(limbs(e), (V{3, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  EXPECT_EQ(limbs(b), (V{kMin, 0, 0, 0}));

  load(e, 3, 0, 1u << 16, 0);  // 2^48
  SquareElement(e.p(), s.p(), SquareMethod::Fixed, 3);
  EXPECT_EQ(limbs(e), (V{kMax, 0, 0, 0}));
  SquareElement(e.p(), s.p(), SquareMethod::Fixed, 3);
  EXPECT_EQ(limbs(e), (V{3, 1, 0, 0}));
}

// A shift beyond the ranges is a broken invariant: MulPow2 logs message 53 twice, first with the shift
// and then with n, then the program stops; MulPow2Wide stops without a message.
void EchoNewestLine() {
  const uint8_t* area = MemoryLogArea();
  const uint32_t count = MemoryLogLineCount();
  if (area && count)
    // One line of standard error for all of them: the death-test pattern's ".*" then spans them
    // under both GoogleTest's POSIX and its own simple regular expressions (Windows).
    std::fprintf(stderr, "log: %.80s | ", reinterpret_cast<const char*>(area) + 82 * (count - 1));
}

TEST(ElementFlagsDeathTest, ShiftOutOfRangeStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Element e(3), s(3);
  e.words[0] = 3;
  e.words[1] = 7;
  EXPECT_EXIT(
      {
        RequestMemoryLogging();
        StartLogging();
        SetLogRepaintHook(EchoNewestLine);
        // A value field in this child's copy of the message shows which value each line carries.
        CatalogueRecord(LanguageEnglish, 53)[0] |= 0x08;
        MulPow2(e.p(), 97, s.p(), 3);
      },
      ::testing::ExitedWithCode(3),
      "log: .*Action 6:.* 97 .*log: .*Action 6:.* 96 .*quadrel: internal error: MulPow2");
  EXPECT_EXIT(MulPow2Wide(e.p(), 95, s.p(), 3), ::testing::ExitedWithCode(3), "^quadrel: internal error");
  EXPECT_EXIT(MulPow2Wide(e.p(), 193, s.p(), 3), ::testing::ExitedWithCode(3), "^quadrel: internal error");
}

}  // namespace
