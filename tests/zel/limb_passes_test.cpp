// The limb passes that run on kernels against GMP, on every processor path: the single carry chains
// (d <- x ± y, any limb count) and the paired passes (d <- d ± x ± y in one walk, even counts), with
// all-ones operands (every carry runs the whole length), a zero destination under an all-ones
// subtrahend (every borrow does) and random ones.
#include "zel/limb_passes.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/cpu_paths.h"
#include "support/gmp_oracle.h"

namespace {

using supporttest::Mpz;

// A pass on n limbs; returns the signed carry out of the top.
using Pass = int64_t (*)(uint32_t*, const uint32_t*, const uint32_t*, size_t);
struct Case {
  const char* name;
  Pass pass;
  int dSign, xSign, ySign;  // the result is dSign d + xSign x + ySign y
  bool evenCounts;
};
const Case kCases[] = {
    {"Add",
     [](uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) -> int64_t {
       return limbs::Add(d, x, y, n);
     },
     0, 1, 1, false},
    {"Sub",
     [](uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) -> int64_t {
       return -int64_t{limbs::Sub(d, x, y, n)};
     },
     0, 1, -1, false},
    {"AddAdd",
     [](uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) -> int64_t {
       return limbs::AddAdd(d, x, y, n);
     },
     1, 1, 1, true},
    {"SubSub",
     [](uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) -> int64_t {
       return -int64_t{limbs::SubSub(d, x, y, n)};
     },
     1, -1, -1, true},
    {"AddSub",
     [](uint32_t* d, const uint32_t* x, const uint32_t* y, size_t n) -> int64_t {
       return limbs::AddSub(d, x, y, n);
     },
     1, 1, -1, true},
};

struct LimbPasses : supporttest::OnEveryCpuPath {};
QUADREL_ON_EVERY_CPU_PATH(LimbPasses);

TEST_P(LimbPasses, MatchGmp) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (const Case& c : kCases) {
    // 1 to 9 words reach every entry into the four-word turns; 32 words run several turns
    for (size_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18, 26, 27, 64}) {
      if (c.evenCounts && n % 2) continue;
      for (int round = 0; round < 4; ++round) {
        // round 0 all ones; round 1 a zero destination (and x, unless subtracted) under all-ones y
        std::vector<uint32_t> d(n), x(n), y(n);
        for (size_t i = 0; i < n; ++i) {
          const auto random = [&] { return static_cast<uint32_t>(rng()); };
          d[i] = round == 0 ? 0xFFFF'FFFFu : round == 1 ? 0 : random();
          x[i] = round == 0 ? 0xFFFF'FFFFu : round == 1 ? (c.xSign < 0 ? 0xFFFF'FFFFu : 0) : random();
          y[i] = round <= 1 ? 0xFFFF'FFFFu : random();
        }
        Mpz vd, vx, vy, expect, got;
        mpz_import(vd.v, n, -1, 4, 0, 0, d.data());
        mpz_import(vx.v, n, -1, 4, 0, 0, x.data());
        mpz_import(vy.v, n, -1, 4, 0, 0, y.data());
        mpz_set_ui(expect.v, 0);
        if (c.dSign) mpz_set(expect.v, vd.v);
        c.xSign > 0 ? mpz_add(expect.v, expect.v, vx.v) : mpz_sub(expect.v, expect.v, vx.v);
        c.ySign > 0 ? mpz_add(expect.v, expect.v, vy.v) : mpz_sub(expect.v, expect.v, vy.v);
        const int64_t out = c.pass(d.data(), x.data(), y.data(), n);
        mpz_import(got.v, n, -1, 4, 0, 0, d.data());
        // got + out * 2^(32 n) is the exact result
        Mpz top;
        mpz_set_si(top.v, static_cast<long>(out));
        mpz_mul_2exp(top.v, top.v, 32 * n);
        mpz_add(got.v, got.v, top.v);
        EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << c.name << " limbs " << n << " round " << round;
      }
    }
  }
}

}  // namespace
