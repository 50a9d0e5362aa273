// The paired limb passes (d ± x ± y in one walk) against GMP, on the adcx/adox walk where the
// processor has it and on the plain walk that a processor without ADX runs, with all-ones operands
// (every carry runs the whole length) and random ones.
#include "zel/limb_passes.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/gmp_oracle.h"

namespace {

using supporttest::Mpz;

using Pass = int64_t (*)(uint32_t*, const uint32_t*, const uint32_t*, size_t);
struct Case {
  const char* name;
  Pass pass;
  int xSign, ySign;
};
const Case kCases[] = {
    {"AddAddWords",
     [](uint32_t* d, const uint32_t* x, const uint32_t* y, size_t w) -> int64_t {
       return limbs::AddAddWords(d, x, y, w);
     },
     1, 1},
    {"AddAddWordsPlain",
     [](uint32_t* d, const uint32_t* x, const uint32_t* y, size_t w) -> int64_t {
       return limbs::AddAddWordsPlain(d, x, y, w);
     },
     1, 1},
    {"SubSubWords",
     [](uint32_t* d, const uint32_t* x, const uint32_t* y, size_t w) -> int64_t {
       return -int64_t{limbs::SubSubWords(d, x, y, w)};
     },
     -1, -1},
    {"SubSubWordsPlain",
     [](uint32_t* d, const uint32_t* x, const uint32_t* y, size_t w) -> int64_t {
       return -int64_t{limbs::SubSubWordsPlain(d, x, y, w)};
     },
     -1, -1},
    {"AddSubWords",
     [](uint32_t* d, const uint32_t* x, const uint32_t* y, size_t w) -> int64_t {
       return limbs::AddSubWords(d, x, y, w);
     },
     1, -1},
    {"AddSubWordsPlain",
     [](uint32_t* d, const uint32_t* x, const uint32_t* y, size_t w) -> int64_t {
       return limbs::AddSubWordsPlain(d, x, y, w);
     },
     1, -1},
};

TEST(PairedLimbPasses, MatchGmpOnBothWalks) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (const Case& c : kCases) {
    for (size_t words : {1, 2, 3, 4, 5, 7, 8, 13, 32}) {
      for (int round = 0; round < 4; ++round) {
        const size_t n = 2 * words;
        std::vector<uint32_t> d(n), x(n), y(n);
        for (size_t i = 0; i < n; ++i) {
          const bool ones = round == 0 || (round == 1 && c.xSign < 0);
          d[i] = round == 1 && c.xSign < 0 ? 0 : (ones ? 0xFFFF'FFFFu : static_cast<uint32_t>(rng()));
          x[i] = ones || round == 1 ? 0xFFFF'FFFFu : static_cast<uint32_t>(rng());
          y[i] = ones || round == 1 ? 0xFFFF'FFFFu : static_cast<uint32_t>(rng());
        }
        Mpz vd, vx, vy, expect, got;
        mpz_import(vd.v, n, -1, 4, 0, 0, d.data());
        mpz_import(vx.v, n, -1, 4, 0, 0, x.data());
        mpz_import(vy.v, n, -1, 4, 0, 0, y.data());
        c.xSign > 0 ? mpz_add(expect.v, vd.v, vx.v) : mpz_sub(expect.v, vd.v, vx.v);
        c.ySign > 0 ? mpz_add(expect.v, expect.v, vy.v) : mpz_sub(expect.v, expect.v, vy.v);
        const int64_t out = c.pass(d.data(), x.data(), y.data(), words);
        mpz_import(got.v, n, -1, 4, 0, 0, d.data());
        // got + out * 2^(32 n) is the exact result
        Mpz top;
        mpz_set_si(top.v, static_cast<long>(out));
        mpz_mul_2exp(top.v, top.v, 32 * n);
        mpz_add(got.v, got.v, top.v);
        EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << c.name << " words " << words << " round " << round;
      }
    }
  }
}

}  // namespace
