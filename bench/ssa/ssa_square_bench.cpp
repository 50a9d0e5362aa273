// SsaSquare beside GMP's mpn_sqr on the same operand; the counter "ratio" is our time over GMP's.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ssa/ssa.h"
#include "ssa/ssa_operand.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Best of a few timed runs of each, so that a loaded machine distorts the ratio less.
void BM_SsaSquare(benchmark::State& state) {
  Operand op(static_cast<uint32_t>(state.range(0)));
  double bestOurs = 1e30, bestGmp = 1e30;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    uint32_t status = 0;
    SsaSquare(&status, op.result.data(), op.input.data(), 0);
    auto t1 = std::chrono::steady_clock::now();
    mpn_sqr(op.square.data(), op.limbs.data(), static_cast<mp_size_t>(op.limbs.size()));
    auto t2 = std::chrono::steady_clock::now();
    if (status != 0) state.SkipWithError("SsaSquare failed");
    bestOurs = std::min(bestOurs, Seconds(t1 - t0));
    bestGmp = std::min(bestGmp, Seconds(t2 - t1));
    state.SetIterationTime(Seconds(t1 - t0));
  }
  state.counters["ours_ms"] = bestOurs * 1e3;
  state.counters["gmp_ms"] = bestGmp * 1e3;
  state.counters["ratio"] = bestOurs / bestGmp;
}

// The largest size takes about a minute and 2 GB, so it runs only with QUADREL_BENCH_HUGE=1.
void RegisterSizes() {
  auto* b = benchmark::RegisterBenchmark("BM_SsaSquare", BM_SsaSquare);
  for (int64_t bits : {1'048'576, 8'388'608, 33'554'432, 134'217'728, 536'870'912}) b->Arg(bits);
  const char* huge = std::getenv("QUADREL_BENCH_HUGE");
  if (huge && std::string(huge) == "1") b->Arg(2'145'386'496);
  b->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterSizes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
