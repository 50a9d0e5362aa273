// Shared harness of the Karatsuba and Toom-3 tests: bare limb blocks in page blocks (test builds put a
// guard page right after each block, so a core that writes or reads one limb past its work area or
// product faults), GMP as the oracle, and the sanitizer build's smaller size range.
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/page_block.h"
#include "support/gmp_oracle.h"

namespace kttest {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A block of exactly `limbs` limbs whose end touches a guard page; nullptr for 0 limbs.
struct GuardedLimbs {
  uint32_t* p = nullptr;
  explicit GuardedLimbs(size_t limbs) {
    if (limbs == 0) return;
    p = static_cast<uint32_t*>(PageBlockAlloc(limbs * sizeof(uint32_t)));
    EXPECT_NE(p, nullptr);
  }
  ~GuardedLimbs() { PageBlockFree(p); }
  GuardedLimbs(const GuardedLimbs&) = delete;
  GuardedLimbs& operator=(const GuardedLimbs&) = delete;
};

inline void BlockToMpz(mpz_t out, const uint32_t* p, size_t n) {
  mpz_import(out, n, -1, 4, 0, 0, p);
}

// Fills n limbs with a pattern; `Random` keeps no particular top limb.
inline void FillBlock(uint32_t* p, size_t n, qtest::Pattern pattern, std::mt19937_64& rng) {
  std::vector<uint32_t> f(n + 1);
  f[0] = static_cast<uint32_t>(n);
  qtest::Fill(f.data(), static_cast<uint32_t>(n), pattern, rng);
  for (size_t i = 0; i < n; ++i) p[i] = f[i + 1];
}

// Empty string when the n limbs at p equal v; else where they first differ.
inline std::string BlockMismatch(const uint32_t* p, size_t n, const mpz_t v) {
  std::vector<uint32_t> want(n + (mpz_sizeinbase(v, 2) + 31) / 32, 0);
  size_t count = 0;
  if (mpz_sgn(v) != 0) mpz_export(want.data(), &count, -1, 4, 0, 0, v);
  if (count > n) return "value needs " + std::to_string(count) + " limbs, block has " + std::to_string(n);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != want[i])
      return "limb " + std::to_string(i) + " of " + std::to_string(n) + ": got " + std::to_string(p[i]) +
             ", want " + std::to_string(want[i]);
  return "";
}

// A field of `length` limbs holding the given limbs, with canaries after it.
inline std::vector<uint32_t> FieldOf(const std::vector<uint32_t>& limbs, uint32_t length) {
  std::vector<uint32_t> f = qtest::MakeField(length, 4);
  for (size_t i = 0; i < limbs.size() && i < length; ++i) f[1 + i] = limbs[i];
  return f;
}

}  // namespace kttest
