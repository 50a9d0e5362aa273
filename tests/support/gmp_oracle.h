// Test support shared by the number-library tests: ZelFields held in std::vector, conversion to and
// from GMP (the oracle for every square, product and remainder), seeded random limbs and canaries.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace supporttest {

// A ZelField in a vector: word 0 is the length word, limbs follow. Canary words may be placed after
// the field (MakeField(len, canaries)) to catch writes beyond it.
constexpr uint32_t kCanary = 0xC0FFEE11u;

inline std::vector<uint32_t> MakeField(uint32_t length, uint32_t canaries = 0) {
  std::vector<uint32_t> f(1 + length + canaries, 0);
  f[0] = length;
  for (uint32_t i = 0; i < canaries; ++i) f[1 + length + i] = kCanary;
  return f;
}

// A field holding exactly these limbs (least significant first); its length is their count.
inline std::vector<uint32_t> FieldOf(std::vector<uint32_t> limbs) {
  std::vector<uint32_t> f(1 + limbs.size());
  f[0] = static_cast<uint32_t>(limbs.size());
  for (size_t i = 0; i < limbs.size(); ++i) f[1 + i] = limbs[i];
  return f;
}

inline bool CanariesIntact(const std::vector<uint32_t>& f) {
  for (size_t i = 1 + f[0]; i < f.size(); ++i)
    if (f[i] != kCanary) return false;
  return true;
}

// Value of a field (its f[0] limbs) as a GMP integer.
inline void ToMpz(mpz_t out, const uint32_t* field) {
  mpz_import(out, field[0], -1, sizeof(uint32_t), 0, 0, field + 1);
}

// Writes v into a field of its own length (cut to it); returns false if v did not fit.
inline bool FromMpz(uint32_t* field, const mpz_t v) {
  for (uint32_t i = 1; i <= field[0]; ++i) field[i] = 0;
  size_t count = 0;
  size_t need = (mpz_sizeinbase(v, 2) + 31) / 32;
  if (mpz_sgn(v) == 0) return true;
  if (need > field[0]) {
    std::vector<uint32_t> tmp(need);
    mpz_export(tmp.data(), &count, -1, sizeof(uint32_t), 0, 0, v);
    for (uint32_t i = 0; i < field[0]; ++i) field[1 + i] = tmp[i];
    return false;
  }
  mpz_export(field + 1, &count, -1, sizeof(uint32_t), 0, 0, v);
  return true;
}

// A GMP integer that frees itself.
struct Mpz {
  mpz_t v;
  Mpz() { mpz_init(v); }
  explicit Mpz(const uint32_t* field) {
    mpz_init(v);
    ToMpz(v, field);
  }
  ~Mpz() { mpz_clear(v); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  std::string Hex() const {
    char* s = mpz_get_str(nullptr, 16, v);
    std::string r(s);
    std::free(s);
    return r;
  }
};

// The seed of a randomised test: QUADREL_SEED from the environment when set, else a fresh one.
// Print it in every failure message (SCOPED_TRACE("seed " + std::to_string(seed))).
inline uint64_t TestSeed() {
  if (const char* s = std::getenv("QUADREL_SEED")) return std::strtoull(s, nullptr, 0);
  return std::random_device{}() ^ (uint64_t{std::random_device{}()} << 32);
}

// Limb patterns for operand tables.
enum class Pattern { Random, AllOnes, SingleBit, Runs, TopBitOnly };

inline void Fill(uint32_t* field, uint32_t limbs, Pattern p, std::mt19937_64& rng) {
  for (uint32_t i = 1; i <= field[0]; ++i) field[i] = 0;
  switch (p) {
    case Pattern::Random:
      for (uint32_t i = 1; i <= limbs; ++i) field[i] = static_cast<uint32_t>(rng());
      if (limbs) field[limbs] |= 1u << (rng() % 32);  // keep the size
      break;
    case Pattern::AllOnes:
      for (uint32_t i = 1; i <= limbs; ++i) field[i] = 0xFFFFFFFFu;
      break;
    case Pattern::SingleBit:
      if (limbs) field[limbs] = 1u << (rng() % 32);
      break;
    case Pattern::Runs: {  // long runs of ones and zeros
      uint32_t i = 1;
      while (i <= limbs) {
        uint32_t run = 1 + static_cast<uint32_t>(rng() % 8);
        uint32_t v = (rng() & 1) ? 0xFFFFFFFFu : 0;
        for (; run && i <= limbs; --run, ++i) field[i] = v;
      }
      if (limbs) field[limbs] |= 0x80000000u;
      break;
    }
    case Pattern::TopBitOnly:
      if (limbs) field[limbs] = 0x80000000u;
      break;
  }
}

inline const char* PatternName(Pattern p) {
  switch (p) {
    case Pattern::Random: return "random";
    case Pattern::AllOnes: return "all-ones";
    case Pattern::SingleBit: return "single-bit";
    case Pattern::Runs: return "runs";
    case Pattern::TopBitOnly: return "top-bit";
  }
  return "?";
}

}  // namespace supporttest
