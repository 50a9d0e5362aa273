// The inner negacyclic level on single elements against GMP, at every outer element size that the
// runs reach it with (and at forced inner sizes), with the values that drive its sign test and bias
// hardest: all-ones pieces give the largest coefficients of both signs.
#include <gtest/gtest.h>

#include "element_oracle.h"
#include "support/cpu_paths.h"

namespace {

using namespace ssatest;

struct Case {
  uint32_t outerModDW, sel;
};
// Every outer size whose inner elements run on the fixed-size kernels, and a few that do not.
constexpr Case kCases[] = {{320, 0},   {384, 0},   {512, 0},   {576, 0},   {640, 0},   {704, 0},
                           {768, 0},   {832, 0},   {896, 0},   {1'024, 0}, {1'280, 0}, {1'536, 0},
                           {2'048, 0}, {2'560, 0}, {3'072, 0}, {4'096, 0}, {5'120, 0}, {800, 0},
                           {864, 0},   {512, 2},   {512, 5}};

// On every processor path: the fixed-size kernels and the element squares on adcx/adox, adc/sbb or C++.
struct InnerLevel : supporttest::OnEveryCpuPath {};
QUADREL_ON_EVERY_CPU_PATH(InnerLevel);

TEST_P(InnerLevel, MatchesGmpModuloTwoToTheNPlusOne) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (const Case& c : kCases) {
    const uint32_t M = c.outerModDW, N = 32 * M;
    const InnerParameters inner = ChooseInnerParameters(M, c.sel);
    std::vector<uint32_t> innerArea(InnerWorkWords(inner) + 1, supporttest::kCanary);
    Element e(M), scratch(M);
    Mpz v, expect, got, mod;
    Modulus(mod.v, M);
    std::vector<std::pair<std::string, Kind>> values = {{"2^N-1 (all pieces 2^(32p)-1)", Kind::MaxMinusOne},
                                                        {"1", Kind::One},
                                                        {"2", Kind::Two},
                                                        {"2^(N-1)", Kind::TopBit},
                                                        {"2^N", Kind::Max},
                                                        {"0", Kind::Zero},
                                                        {"random", Kind::Random},
                                                        {"random", Kind::Random},
                                                        {"2^(N/2)", Kind::HalfPower}};
    for (int special = 0; special < 2; ++special) values.push_back({"2^N-2", Kind::Random});
    for (size_t i = 0; i < values.size(); ++i) {
      Make(v.v, values[i].second, M, rng);
      if (values[i].first == "2^N-2") {
        mpz_ui_pow_ui(v.v, 2, N);
        mpz_sub_ui(v.v, v.v, 2);
      }
      Set(e, v.v);
      scratch.words[0] = 2 * M;
      NegacyclicSquare(e.p(), scratch.p(), M, inner, innerArea.data());
      mpz_mul(expect.v, v.v, v.v);
      mpz_mod(expect.v, expect.v, mod.v);
      const std::string where =
          "outer ModDW " + std::to_string(M) + " Sel " + std::to_string(c.sel) + ", " + values[i].first;
      Get(got.v, e, where);
      EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << where;
      EXPECT_EQ(innerArea.back(), supporttest::kCanary) << where << ": beyond the inner area";
    }
  }
}

}  // namespace
