// SsaSquare on 1, 2, 4, 8 and 16 threads (no more than the cores the process may use) beside GMP's
// single-threaded mpn_sqr on the same operand: "ours_ms" and "gmp_ms" are the best times of
// alternating batches, "ratio" ours over GMP's. The extra threads' blocks are taken once, as an
// action takes them.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <sched.h>

#include <cstdint>
#include <vector>

#include "ssa/ssa.h"
#include "ssa/ssa_operand.h"
#include "support/best_seconds.h"

namespace {

void BM_SsaSquareThreads(benchmark::State& state) {
  const auto bits = static_cast<uint32_t>(state.range(0));
  const auto threads = static_cast<uint32_t>(state.range(1));
  Operand op(bits);
  SsaSetThreads(threads);
  const uint32_t used = SsaTakeThreadSpace(SsaThreadSpaceLimbs(bits, 0));
  double ours = 0, gmp = 0;
  uint32_t status = 0;
  for (auto _ : state) {
    qbench::BestSeconds(
        [&] { SsaSquare(&status, op.result.data(), op.input.data(), 0); },
        [&] { mpn_sqr(op.square.data(), op.limbs.data(), static_cast<mp_size_t>(op.limbs.size())); },
        bits > 50'000'000 ? 3 : 10, &ours, &gmp);
    if (status != 0) state.SkipWithError("SsaSquare failed");
    state.SetIterationTime(ours);
  }
  SsaGiveBackThreadSpace();
  SsaSetThreads(1);
  state.counters["threads"] = used;
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["gmp_ms"] = gmp * 1e3;
  state.counters["ratio"] = ours / gmp;
}

void Sizes(benchmark::internal::Benchmark* b) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  for (int64_t bits : {8'388'608, 33'554'432, 134'217'728})
    for (int64_t threads : {1, 2, 4, 8, 16})
      if (threads == 1 || threads <= cores) b->Args({bits, threads});
}

}  // namespace

BENCHMARK(BM_SsaSquareThreads)
    ->Apply(Sizes)
    ->ArgNames({"bits", "threads"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
