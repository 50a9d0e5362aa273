// ZelSquareKaratsuba beside GMP's Karatsuba square (mpn_toom2_sqr) and ZelSquareToom3 beside GMP's
// Toom-3 square (mpn_toom3_sqr), on the same operand: one random value of the given bit length, its
// 32-bit limbs read as 64-bit GMP limbs. The entries are timed whole (work block included), as the
// timed runs call them; GMP gets its scratch once. ratio = our time / GMP's time. At 1,048,576 bits
// the operand is a power of two of limbs, which the Karatsuba padding doubles.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "support/best_seconds.h"
#include "zel/zel.h"

extern "C" void __gmpn_toom2_sqr(mp_ptr, mp_srcptr, mp_size_t, mp_ptr scratch);
extern "C" void __gmpn_toom3_sqr(mp_ptr, mp_srcptr, mp_size_t, mp_ptr scratch);

namespace {

using qbench::BestSeconds;

using Entry = void (*)(uint32_t*, uint32_t*, uint32_t*);
using Peer = void (*)(mp_ptr, mp_srcptr, mp_size_t, mp_ptr);

void Compare(benchmark::State& state, Entry entry, Peer peer) {
  const uint32_t bits = static_cast<uint32_t>(state.range(0));
  const uint32_t s = (bits + 63) / 64 * 2;  // whole 64-bit limbs for GMP
  std::vector<uint32_t> operand(1 + s, 0), result(1 + 2 * s);
  operand[0] = s;
  result[0] = 2 * s;
  std::mt19937_64 rng(12345);
  for (uint32_t i = 0; i < bits / 32; ++i) operand[1 + i] = static_cast<uint32_t>(rng());
  operand[1 + (bits - 1) / 32] |= 1u << ((bits - 1) % 32);
  const mp_size_t n = s / 2;
  std::vector<mp_limb_t> a(n), r(2 * n), scratch(3 * n + 2000);
  std::memcpy(a.data(), operand.data() + 1, size_t{s} * 4);

  uint32_t status = 0;
  for (auto _ : state) {
    entry(&status, result.data(), operand.data());
    benchmark::DoNotOptimize(result.data());
  }
  peer(r.data(), a.data(), n, scratch.data());
  if (status != 0 || std::memcmp(result.data() + 1, r.data(), size_t{s} * 8) != 0)
    state.SkipWithError("square differs from GMP");

  double gmp = 0, ours = 0;
  BestSeconds(
      [&] {
        entry(&status, result.data(), operand.data());
        benchmark::DoNotOptimize(result.data());
      },
      [&] {
        peer(r.data(), a.data(), n, scratch.data());
        benchmark::DoNotOptimize(r.data());
      },
      bits >= 8000000 ? 5 : (bits >= 1000000 ? 9 : 15), &ours, &gmp);
  state.counters["gmp_us"] = gmp * 1e6;
  state.counters["ours_us"] = ours * 1e6;
  state.counters["ratio"] = ours / gmp;
}

void BM_SquareKaratsuba(benchmark::State& state) {
  Compare(state, ZelSquareKaratsuba, __gmpn_toom2_sqr);
}
void BM_SquareToom3(benchmark::State& state) {
  Compare(state, ZelSquareToom3, __gmpn_toom3_sqr);
}

// 1,040,000 and 8,380,000 bits sit just below a power-of-two padding, the sizes where Karatsuba's
// structure allows GMP's speed.
BENCHMARK(BM_SquareKaratsuba)
    ->Arg(65536)
    ->Arg(1000000)
    ->Arg(1040000)
    ->Arg(1048576)
    ->Arg(8000000)
    ->Arg(8380000)
    ->Unit(benchmark::kMillisecond);
// 746,496 and 6,718,464 bits need no padding at all.
BENCHMARK(BM_SquareToom3)
    ->Arg(65536)
    ->Arg(746496)
    ->Arg(1000000)
    ->Arg(1048576)
    ->Arg(6718464)
    ->Arg(8000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
