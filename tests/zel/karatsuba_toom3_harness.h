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
#include "zel/zel.h"

namespace zeltest {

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
inline void FillBlock(uint32_t* p, size_t n, supporttest::Pattern pattern, std::mt19937_64& rng) {
  std::vector<uint32_t> f(n + 1);
  f[0] = static_cast<uint32_t>(n);
  supporttest::Fill(f.data(), static_cast<uint32_t>(n), pattern, rng);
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
  std::vector<uint32_t> f = supporttest::MakeField(length, 4);
  for (size_t i = 0; i < limbs.size() && i < length; ++i) f[1 + i] = limbs[i];
  return f;
}

// Squaring entries ---------------------------------------------------------------------------------

using SquareEntry = void (*)(uint32_t* status, uint32_t* result, uint32_t* operand);
constexpr uint32_t kGarbage = 0xDEADBEEFu;

struct EntryRun {
  uint32_t status = 0xFFFFFFFFu;
  std::vector<uint32_t> result;  // a field with canaries after it
};

// Runs the entry into a fresh result field of the given length, its limbs filled with `fill`.
inline EntryRun RunEntry(SquareEntry entry, std::vector<uint32_t>& operand, uint32_t resultLength,
                         uint32_t fill = kGarbage) {
  EntryRun run;
  run.result = supporttest::MakeField(resultLength, 4);
  for (uint32_t i = 1; i <= resultLength; ++i) run.result[i] = fill;
  entry(&run.status, run.result.data(), operand.data());
  return run;
}

// Status 0, the square in the result's own length, operand and canaries intact, no block kept.
inline void ExpectSquare(SquareEntry entry, std::vector<uint32_t> operand, uint32_t resultLength) {
  const std::vector<uint32_t> before = operand;
  const size_t blocks = PageBlocksOutstanding();
  EntryRun run = RunEntry(entry, operand, resultLength);
  ASSERT_EQ(run.status, SquareDone);
  EXPECT_EQ(operand, before);
  EXPECT_TRUE(supporttest::CanariesIntact(run.result));
  EXPECT_EQ(PageBlocksOutstanding(), blocks);
  supporttest::Mpz v(operand.data());
  mpz_mul(v.v, v.v, v.v);
  EXPECT_EQ(BlockMismatch(run.result.data() + 1, resultLength, v.v), "");
}

// The shortest result field the entries accept for this operand: (2b + 31) div 32 limbs.
inline uint32_t ShortestResult(std::vector<uint32_t> operand) {
  const uint64_t b = ZelBitLength(operand.data());
  return static_cast<uint32_t>((2 * b + 31) / 32);
}

// A field of `length` limbs holding s random limbs (the top one non-zero).
inline std::vector<uint32_t> RandomOperand(uint32_t s, uint32_t length, std::mt19937_64& rng) {
  std::vector<uint32_t> f = supporttest::MakeField(length);
  supporttest::Fill(f.data(), s, supporttest::Pattern::Random, rng);
  return f;
}

// The status table shared by both entries: what each invalid call reports and leaves in the result.
inline void ExpectStatusTable(SquareEntry entry) {
  struct Case {
    const char* name;
    std::vector<uint32_t> operand;  // a field: length word, limbs
    uint32_t resultLength;
    uint32_t status;
  };
  const Case cases[] = {
      {"result of length 0", {1, 5}, 0, 4},
      {"operand of length 0", {0}, 4, 5},
      {"operand zero", {3, 0, 0, 0}, 4, 6},
      {"result far too short", {2, 0, 0x10000}, 1, 7},
      {"result one limb short", {2, 5, 0x10000}, 3, 7},  // 49 bits: the square needs 98 bits, 4 limbs
      {"shortest result", {2, 5, 0x10000}, 4, 0},
      {"1-limb operand into 1-limb result", {1, 0xFFFF}, 1, 0},
      {"1-limb value in a long field into 1 limb", {6, 3, 0, 0, 0, 0, 0}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> operand = c.operand;
    EntryRun run = RunEntry(entry, operand, c.resultLength);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(supporttest::CanariesIntact(run.result));
    EXPECT_EQ(operand, c.operand);
    if (c.status == 4) continue;  // the result has no limbs to touch
    if (c.status == 0) {
      supporttest::Mpz v(operand.data());
      mpz_mul(v.v, v.v, v.v);
      EXPECT_EQ(BlockMismatch(run.result.data() + 1, c.resultLength, v.v), "");
    } else {
      for (uint32_t i = 1; i <= c.resultLength; ++i) EXPECT_EQ(run.result[i], 0u) << "limb " << i;
    }
  }
}

inline bool RefuseAll(size_t) {
  return true;
}

// A refused work block: status 11, the result cleared, nothing kept.
inline void ExpectRefusal(SquareEntry entry) {
  std::vector<uint32_t> operand = {3, 1, 2, 3};
  const size_t blocks = PageBlocksOutstanding();
  SetPageBlockRefusalHook(RefuseAll);
  EntryRun run = RunEntry(entry, operand, 6);
  SetPageBlockRefusalHook(nullptr);
  EXPECT_EQ(run.status, SquareNoStorage);
  EXPECT_EQ(PageBlocksOutstanding(), blocks);
  for (uint32_t i = 1; i <= 6; ++i) EXPECT_EQ(run.result[i], 0u);
}

}  // namespace zeltest
