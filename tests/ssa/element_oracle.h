// Residues modulo 2^n + 1 for the SSA tests: SsaElements in vectors, their values as GMP integers,
// and the checks that every result is fully reduced with the right flag.
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ssa/ssa_internal.h"
#include "support/gmp_oracle.h"

namespace ssatest {

using supporttest::Mpz;

// One element with room for 2 modDW limbs (so it can serve as a scratch) and canaries behind it.
struct Element {
  uint32_t modDW;
  std::vector<uint32_t> words;
  explicit Element(uint32_t m) : modDW(m), words(1 + 2 * m + 4, 0) {
    words[0] = m | SsaMinFlag;
    for (uint32_t i = 1 + 2 * m; i < words.size(); ++i) words[i] = supporttest::kCanary;
  }
  uint32_t* p() { return words.data(); }
  bool CanariesIntact() const {
    for (size_t i = 1 + 2 * modDW; i < words.size(); ++i)
      if (words[i] != supporttest::kCanary) return false;
    return true;
  }
};

inline void Modulus(mpz_t out, uint32_t modDW) {
  mpz_set_ui(out, 1);
  mpz_mul_2exp(out, out, 32 * modDW);
  mpz_add_ui(out, out, 1);
}

// Stores v (0 <= v <= 2^n) with the flags the invariants ask for.
inline void Set(Element& e, const mpz_t v) {
  const uint32_t m = e.modDW;
  for (uint32_t i = 1; i <= m; ++i) e.words[i] = 0;
  if (mpz_sgn(v) == 0) {
    e.words[0] = m | SsaMinFlag;
    return;
  }
  if (mpz_sizeinbase(v, 2) > 32 * m) {  // 2^n
    e.words[0] = m | SsaMaxFlag;
    return;
  }
  size_t count = 0;
  mpz_export(e.words.data() + 1, &count, -1, 4, 0, 0, v);
  e.words[0] = m;
}

// The element's value; fails the test when the header and limbs break an invariant.
inline void Get(mpz_t out, Element& e, const std::string& where) {
  const uint32_t m = e.modDW, h = e.words[0];
  mpz_import(out, m, -1, 4, 0, 0, e.words.data() + 1);
  const bool minFlag = h & SsaMinFlag, maxFlag = h & SsaMaxFlag;
  EXPECT_FALSE(minFlag && maxFlag) << where;
  if (minFlag || maxFlag) {
    EXPECT_EQ(mpz_sgn(out), 0) << where << ": flagged element with limbs";
  }
  if (!minFlag) {
    EXPECT_EQ(h & SsaLengthMask, m) << where << ": header length";
  }
  if (!minFlag && !maxFlag) {
    EXPECT_NE(mpz_sgn(out), 0) << where << ": 0 without MinFlag";
  }
  if (maxFlag) {
    mpz_set_ui(out, 1);
    mpz_mul_2exp(out, out, 32 * m);
  }
  EXPECT_TRUE(e.CanariesIntact()) << where;
}

inline std::string Hex(const mpz_t v) {
  char* s = mpz_get_str(nullptr, 16, v);
  std::string r(s);
  free(s);
  return r;
}

// A value of the residue ring for tests: a table of kinds plus random ones.
enum class Kind { Zero, Max, One, Two, MaxMinusOne, HalfPower, TopBit, Random, AllOnesLow };

inline void Make(mpz_t v, Kind kind, uint32_t modDW, std::mt19937_64& rng) {
  const uint32_t n = 32 * modDW;
  switch (kind) {
    case Kind::Zero:
      mpz_set_ui(v, 0);
      break;
    case Kind::Max:
      mpz_ui_pow_ui(v, 2, n);
      break;
    case Kind::One:
      mpz_set_ui(v, 1);
      break;
    case Kind::Two:
      mpz_set_ui(v, 2);
      break;
    case Kind::MaxMinusOne:
      mpz_ui_pow_ui(v, 2, n);
      mpz_sub_ui(v, v, 1);
      break;
    case Kind::HalfPower:
      mpz_ui_pow_ui(v, 2, n / 2);
      break;
    case Kind::TopBit:
      mpz_ui_pow_ui(v, 2, n - 1);
      break;
    case Kind::AllOnesLow:
      mpz_ui_pow_ui(v, 2, n / 2 + 7);
      mpz_sub_ui(v, v, 1);
      break;
    case Kind::Random: {
      std::vector<uint32_t> limbs(modDW);
      for (auto& l : limbs) l = static_cast<uint32_t>(rng());
      if (rng() % 4 == 0) limbs[rng() % modDW] = 0;
      mpz_import(v, modDW, -1, 4, 0, 0, limbs.data());
      if (mpz_sgn(v) == 0) mpz_set_ui(v, 5);
      break;
    }
  }
}

constexpr Kind kAllKinds[] = {Kind::Zero,      Kind::Max,    Kind::One,    Kind::Two,       Kind::MaxMinusOne,
                              Kind::HalfPower, Kind::TopBit, Kind::Random, Kind::AllOnesLow};

}  // namespace ssatest
