// Whole actions as the user runs them, logging to the memory ring only: action 4 (schedule B,
// four methods a size) and action 5 up to 8,257,536 bits (SSA alone). Beside each, GMP squares a
// random number of every size of the same schedule as often as the action squares it; the counter
// "ratio" is the action's time over GMP's. The action's time includes what the user waits for:
// building the inputs, the work blocks, the comparisons and the log lines.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "actions/actions.h"
#include "actions/schedules.h"
#include "log/log.h"

namespace {

void StartMemoryRing() {
  if (MemoryLogArea() == nullptr) {
    RequestMemoryLogging();
    StartLogging();
  }
}

// Seconds GMP takes to square one random number of each size, `times` times each.
double GmpSeconds(const std::vector<uint32_t>& sizes, int times) {
  gmp_randstate_t state;
  gmp_randinit_default(state);
  gmp_randseed_ui(state, 20141504);
  mpz_t x, square;
  mpz_init(x);
  mpz_init(square);
  double seconds = 0;
  for (uint32_t bits : sizes) {
    mpz_urandomb(x, state, bits);
    mpz_setbit(x, bits - 1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) mpz_mul(square, x, x);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  mpz_clear(x);
  mpz_clear(square);
  gmp_randclear(state);
  return seconds;
}

template <size_t N>
std::vector<uint32_t> Sizes(const uint32_t (&schedule)[N], uint32_t last) {
  std::vector<uint32_t> sizes;
  for (size_t i = 0; i < N && schedule[i] != 0; ++i) {
    sizes.push_back(schedule[i]);
    if (schedule[i] == last) break;
  }
  return sizes;
}

void BM_Action4(benchmark::State& state) {
  StartMemoryRing();
  const std::vector<uint32_t> sizes = Sizes(ScheduleB, 0);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Action4();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  const double gmp = GmpSeconds(sizes, 4);
  state.counters["ratio"] = seconds / gmp;
  std::printf("action 4 (140 sizes, 101 .. 14,001 bits): %.1f ms; GMP, four squares a size: %.2f ms\n",
              seconds * 1e3, gmp * 1e3);
}
BENCHMARK(BM_Action4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Action5UpTo8257536(benchmark::State& state) {
  StartMemoryRing();
  std::vector<uint32_t> schedule = Sizes(ScheduleC, 8257536);
  const std::vector<uint32_t> sizes = schedule;
  schedule.push_back(0);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    OptimalKAction(schedule.data());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  const double gmp = GmpSeconds(sizes, 1);
  state.counters["ratio"] = seconds / gmp;
  std::printf("action 5 up to 8,257,536 bits (%zu sizes): %.1f ms; GMP, one square a size: %.2f ms\n",
              sizes.size(), seconds * 1e3, gmp * 1e3);
}
BENCHMARK(BM_Action5UpTo8257536)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
