// The fixed-size element kernels against GMP at every element size the inner level gives them, with
// every kind of value and both flags; and the schoolbook squares at every count they serve, all-ones
// operands included. Each on every processor path (portable C++, adc and sbb, adcx and adox).
#include "ssa/fixed_element.h"

#include <gtest/gtest.h>

#include <utility>

#include "element_oracle.h"
#include "support/cpu_paths.h"

namespace {

using namespace ssatest;

// The shifts worth trying for n = 64 W: word and bit boundaries, both ends, random ones.
std::vector<uint32_t> Shifts(uint32_t n, std::mt19937_64& rng) {
  std::vector<uint32_t> s = {0, 1, 31, 63, 64, 65, n / 2, n - 65, n - 64, n - 63, n - 1, n};
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<uint32_t>(rng() % (n + 1)));
  return s;
}

struct Oracle {
  Mpz mod, v, w, expect, got;
  explicit Oracle(uint32_t modDW) { Modulus(mod.v, modDW); }
  // expect <- (x * 2^c) mod 2^n + 1
  void Shifted(const mpz_t x, uint32_t c) {
    mpz_mul_2exp(expect.v, x, c);
    mpz_mod(expect.v, expect.v, mod.v);
  }
  void Check(Element& e, const std::string& where) {
    Get(got.v, e, where);
    EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << where;
  }
};

template <uint32_t W, CpuPath kPath>
void CheckKernels(std::mt19937_64& rng) {
  using K = ssafixed::FixedElement<W, kPath>;
  constexpr uint32_t m = 2 * W, n = 64 * W;
  const std::string size = "W=" + std::to_string(W);
  Oracle o(m);
  Element e(m), a(m), b(m), scratch(m);
  ssafixed::ShiftBuffer<W> buffer;
  for (Kind ka : kAllKinds) {
    for (uint32_t c : Shifts(n, rng)) {
      Make(o.v.v, ka, m, rng);
      const std::string where = size + " c=" + std::to_string(c) + " v=" + Hex(o.v.v);
      Set(e, o.v.v);
      K::MulPow2(e.p(), c, buffer, scratch.p());
      o.Shifted(o.v.v, c);
      o.Check(e, "MulPow2 " + where);
      Set(e, o.v.v);
      K::MulPow2Wide(e.p(), n + c, buffer, scratch.p());
      o.Shifted(o.v.v, n + c);
      o.Check(e, "MulPow2Wide " + where);
    }
    Make(o.v.v, ka, m, rng);
    if (mpz_sgn(o.v.v) != 0 && mpz_cmp(o.v.v, o.mod.v) < 0 && mpz_sizeinbase(o.v.v, 2) <= n) {
      Set(e, o.v.v);
      scratch.words[0] = 2 * m;
      SchoolbookSquareLimbs(e.p() + 1, scratch.p() + 1, m);
      K::Reduce(e.p(), scratch.p());
      mpz_mul(o.expect.v, o.v.v, o.v.v);
      mpz_mod(o.expect.v, o.expect.v, o.mod.v);
      o.Check(e, size + " Reduce of the square of " + Hex(o.v.v));
    }
    for (Kind kb : kAllKinds) {
      for (int round = 0; round < 4; ++round) {
        Make(o.v.v, ka, m, rng);
        Make(o.w.v, kb, m, rng);
        if (round == 3) mpz_set(o.w.v, o.v.v);  // a = b: the difference is 0
        const uint32_t c = round == 0 ? 0 : static_cast<uint32_t>(rng() % n);
        const std::string where = size + " c=" + std::to_string(c) + " a=" + Hex(o.v.v) + " b=" + Hex(o.w.v);
        Mpz sum, difference;
        mpz_add(sum.v, o.v.v, o.w.v);
        mpz_mod(sum.v, sum.v, o.mod.v);
        mpz_sub(difference.v, o.v.v, o.w.v);
        mpz_mod(difference.v, difference.v, o.mod.v);

        Set(a, o.v.v);
        Set(b, o.w.v);
        K::Butterfly(a.p(), b.p());
        mpz_set(o.expect.v, sum.v);
        o.Check(a, "Butterfly sum " + where);
        mpz_set(o.expect.v, difference.v);
        o.Check(b, "Butterfly difference " + where);

        Set(a, o.v.v);
        Set(b, o.w.v);
        K::ButterflyThenShift(a.p(), b.p(), c, buffer, scratch.p());
        mpz_set(o.expect.v, sum.v);
        o.Check(a, "ButterflyThenShift sum " + where);
        o.Shifted(difference.v, c);
        o.Check(b, "ButterflyThenShift difference " + where);

        Set(a, o.v.v);
        Set(b, o.w.v);
        K::ShiftThenButterfly(a.p(), b.p(), c, buffer, scratch.p());
        Mpz shifted;
        mpz_mul_2exp(shifted.v, o.w.v, c);
        mpz_add(o.expect.v, o.v.v, shifted.v);
        mpz_mod(o.expect.v, o.expect.v, o.mod.v);
        o.Check(a, "ShiftThenButterfly sum " + where);
        mpz_sub(o.expect.v, o.v.v, shifted.v);
        mpz_mod(o.expect.v, o.expect.v, o.mod.v);
        o.Check(b, "ShiftThenButterfly difference " + where);
      }
    }
  }
}

template <CpuPath kPath, uint32_t... Ws>
void CheckAll(std::mt19937_64& rng, std::integer_sequence<uint32_t, Ws...>) {
  (CheckKernels<Ws, kPath>(rng), ...);
}

// Runs F<path> for the test's processor path.
template <template <CpuPath> class F, class... Args>
void OnThePath(CpuPath path, Args&... args) {
  switch (path) {
    case CpuPath::Portable:
      return F<CpuPath::Portable>::Run(args...);
    case CpuPath::Baseline:
      return F<CpuPath::Baseline>::Run(args...);
    case CpuPath::Adx:
      return F<CpuPath::Adx>::Run(args...);
  }
}

template <CpuPath kPath>
struct EveryInnerSize {
  static void Run(std::mt19937_64& rng) {
    CheckAll<kPath>(
        rng,
        std::integer_sequence<uint32_t, 6, 7, 9, 10, 11, 12, 13, 14, 15, 17, 18, 21, 22, 25, 26, 34, 42>{});
  }
};

struct FixedKernels : supporttest::OnEveryCpuPath {};
QUADREL_ON_EVERY_CPU_PATH(FixedKernels);

TEST_P(FixedKernels, MatchesGmpAtEveryInnerSize) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  OnThePath<EveryInnerSize>(GetParam(), rng);
}

// Corrections that run past word 0: a sum of 2^n + 1 (0) and 2^n + 2 (1), a difference of -1 (2^n),
// and shifts whose final +1 carries beyond word 0, alone and in both positions; at a size that runs the
// positions in place (6 words) and at one that runs them out of place (21).
template <uint32_t W, CpuPath kPath>
void CheckCorrections() {
  constexpr uint32_t m = 2 * W, n = 64 * W;
  using K = ssafixed::FixedElement<W, kPath>;
  Oracle o(m);
  Element a(m), b(m), scratch(m);
  ssafixed::ShiftBuffer<W> buffer;
  auto pair = [&](const char* what, uint64_t low, uint32_t c) {
    // a = 2^(n-1) + low, b = 2^(n-1) + 1: a + b = 2^n + low + 1, a - b = low - 1
    mpz_ui_pow_ui(o.v.v, 2, n - 1);
    mpz_set(o.w.v, o.v.v);
    mpz_add_ui(o.w.v, o.w.v, 1);
    Mpz l;
    mpz_set_ui(l.v, low >> 32);
    mpz_mul_2exp(l.v, l.v, 32);
    mpz_add_ui(l.v, l.v, low & 0xFFFF'FFFFu);
    mpz_add(o.v.v, o.v.v, l.v);
    Set(a, o.v.v);
    Set(b, o.w.v);
    K::ButterflyThenShift(a.p(), b.p(), c, buffer, scratch.p());
    mpz_add(o.expect.v, o.v.v, o.w.v);
    mpz_mod(o.expect.v, o.expect.v, o.mod.v);
    o.Check(a, std::string(what) + " (sum)");
    mpz_sub(o.expect.v, o.v.v, o.w.v);
    mpz_mul_2exp(o.expect.v, o.expect.v, c);
    mpz_mod(o.expect.v, o.expect.v, o.mod.v);
    o.Check(b, std::string(what) + " (difference)");
  };
  pair("sum 2^n + 1", 0, 5);
  pair("sum 2^n + 2", 1, 64);
  pair("difference 0 - 1", 0, 0);
  pair("difference 0 - 1, shifted", 0, 7);
  // x = 2^(n-c) gives 2^n (the +1 after the borrow carries out of every word); x = 2^(n-c) (1 + 2^64)
  // gives -1 - 2^64, where the +1 carries out of word 0 only.
  for (uint32_t c : {65u, 100u, n - 1}) {
    for (int extra = 0; extra < 2; ++extra) {
      Element e(m);
      mpz_ui_pow_ui(o.v.v, 2, n - c);
      if (extra) mpz_mul_2exp(o.w.v, o.v.v, 64), mpz_add(o.v.v, o.v.v, o.w.v);
      Set(e, o.v.v);
      K::MulPow2(e.p(), c, buffer, scratch.p());
      o.Shifted(o.v.v, c);
      const std::string what = Hex(o.v.v) + " by " + std::to_string(c);
      o.Check(e, "MulPow2 of " + what);
      // the same shifts inside the positions: b = x in the inverse one, a - b = x in the forward one
      Mpz x, three;
      mpz_set(x.v, o.v.v);
      mpz_set_ui(three.v, 3);
      Set(a, three.v);
      Set(b, x.v);
      K::ShiftThenButterfly(a.p(), b.p(), c, buffer, scratch.p());
      mpz_add(o.expect.v, three.v, o.expect.v);
      mpz_mod(o.expect.v, o.expect.v, o.mod.v);
      o.Check(a, "ShiftThenButterfly sum, b = " + what);
      o.Shifted(x.v, c);
      mpz_sub(o.expect.v, three.v, o.expect.v);
      mpz_mod(o.expect.v, o.expect.v, o.mod.v);
      o.Check(b, "ShiftThenButterfly difference, b = " + what);
      mpz_add_ui(o.w.v, x.v, 3);
      Set(a, o.w.v);
      Set(b, three.v);
      K::ButterflyThenShift(a.p(), b.p(), c, buffer, scratch.p());
      o.Shifted(x.v, c);
      o.Check(b, "ButterflyThenShift difference, a - b = " + what);
    }
  }
}

template <CpuPath kPath>
struct Corrections {
  static void Run() {
    CheckCorrections<6, kPath>();
    CheckCorrections<21, kPath>();
  }
};

TEST_P(FixedKernels, CorrectionsBeyondWordZero) {
  OnThePath<Corrections>(GetParam());
}

// The squares follow the kernels' path (SchoolbookSquareLimbs reads it).
TEST_P(FixedKernels, SchoolbookSquareMatchesGmpAtEveryServedCount) {
  const uint64_t seed = supporttest::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  for (uint32_t count = 1; count <= 100; ++count) {
    std::vector<uint32_t> a(count), t(2 * count + 2, supporttest::kCanary);
    for (int round = 0; round < 3; ++round) {
      for (auto& limb : a) limb = round == 0 ? 0xFFFF'FFFFu : static_cast<uint32_t>(rng());
      if (round == 2) a[count - 1] = 0;
      Mpz v, expect, got;
      mpz_import(v.v, count, -1, 4, 0, 0, a.data());
      mpz_mul(expect.v, v.v, v.v);
      SchoolbookSquareLimbs(a.data(), t.data(), count);
      mpz_import(got.v, 2 * count, -1, 4, 0, 0, t.data());
      EXPECT_EQ(mpz_cmp(got.v, expect.v), 0) << "count " << count << " round " << round;
      EXPECT_EQ(t[2 * count], supporttest::kCanary) << "count " << count;
    }
  }
}

}  // namespace
