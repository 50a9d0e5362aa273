// The decimal field dump beside GMP's decimal conversion of the same value. The dump goes into the
// memory ring (no disk log, no repaint), so the figure is the conversion plus the line layout.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "log/log.h"

namespace {

std::vector<uint32_t> RandomField(uint32_t limbs) {
  std::mt19937_64 rng(limbs);
  std::vector<uint32_t> field(1 + limbs);
  field[0] = limbs;
  for (uint32_t i = 1; i <= limbs; ++i) field[i] = static_cast<uint32_t>(rng());
  field[limbs] |= 0x80000000u;
  return field;
}

double GmpSeconds(const std::vector<uint32_t>& field, int repeats) {
  mpz_t v;
  mpz_init(v);
  mpz_import(v, field[0], -1, 4, 0, 0, field.data() + 1);
  double best = 1e30;
  for (int r = 0; r < repeats; ++r) {
    auto start = std::chrono::steady_clock::now();
    char* s = mpz_get_str(nullptr, 10, v);
    auto end = std::chrono::steady_clock::now();
    std::free(s);
    best = std::min(best, std::chrono::duration<double>(end - start).count());
  }
  mpz_clear(v);
  return best;
}

void BM_DumpField(benchmark::State& state) {
  static bool started = false;
  if (!started) {
    RequestMemoryLogging();
    StartLogging();
    started = true;
  }
  std::vector<uint32_t> field = RandomField(static_cast<uint32_t>(state.range(0)));
  double best = 1e30;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    DumpField("SquareSSA = %", field.data());
    auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(end - start).count());
  }
  state.counters["ratio"] = best / GmpSeconds(field, 5);
  state.counters["digits"] = static_cast<double>(state.range(0)) * 9.633;
}

// 1,000, 10,000, 100,000 and 1,000,000 decimal digits.
BENCHMARK(BM_DumpField)->Arg(104)->Arg(1039)->Arg(10381)->Arg(103811)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
