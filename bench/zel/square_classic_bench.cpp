// ZelSquareClassic beside GMP's schoolbook square (mpn_sqr_basecase) on the same operand, and
// ZelRandom of 4,096 limbs. The operand is one random value: its 32-bit limbs read as 64-bit GMP limbs.
// Each classic run reports ratio = our time / GMP's time at that size.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "support/best_seconds.h"
#include "zel/zel.h"

extern "C" void __gmpn_sqr_basecase(mp_limb_t*, const mp_limb_t*, mp_size_t);

namespace {

using qbench::BestSeconds;

void BM_SquareClassic(benchmark::State& state) {
  const uint32_t bits = static_cast<uint32_t>(state.range(0));
  const uint32_t s = bits / 32;
  std::vector<uint32_t> operand(1 + s), result(1 + 2 * s);
  operand[0] = s;
  result[0] = 2 * s;
  std::mt19937_64 rng(12345);
  for (uint32_t i = 1; i <= s; ++i) operand[i] = static_cast<uint32_t>(rng());
  operand[s] |= 0x80000000u;
  std::vector<mp_limb_t> a(s / 2), r(s);
  std::memcpy(a.data(), operand.data() + 1, size_t{s} * 4);

  uint32_t status = 0;
  for (auto _ : state) {
    ZelSquareClassic(&status, result.data(), operand.data());
    benchmark::DoNotOptimize(result.data());
  }
  if (status != 0 ||
      std::memcmp(result.data() + 1, (__gmpn_sqr_basecase(r.data(), a.data(), s / 2), r.data()),
                  size_t{s} * 8) != 0)
    state.SkipWithError("square differs from GMP");

  // The GMP peer on the same operand.
  double gmp = 0, ours = 0;
  BestSeconds(
      [&] {
        ZelSquareClassic(&status, result.data(), operand.data());
        benchmark::DoNotOptimize(result.data());
      },
      [&] {
        __gmpn_sqr_basecase(r.data(), a.data(), s / 2);
        benchmark::DoNotOptimize(r.data());
      },
      bits >= 1000000 ? 5 : 15, &ours, &gmp);
  state.counters["gmp_us"] = gmp * 1e6;
  state.counters["ours_us"] = ours * 1e6;
  state.counters["ratio"] = ours / gmp;
}
BENCHMARK(BM_SquareClassic)->Arg(4096)->Arg(65536)->Arg(1048576)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
