// ZelRandom of 4,096 limbs (the block the comparison actions generate and replicate); it should stay
// well under 2 ms. GMP has no counterpart to this generator, so no ratio is printed here.
#include <benchmark/benchmark.h>

#include <vector>

#include "zel/zel.h"

namespace {

void BM_Random(benchmark::State& state) {
  const uint32_t limbs = static_cast<uint32_t>(state.range(0));
  std::vector<uint32_t> field(1 + limbs, 0);
  field[0] = limbs;
  for (auto _ : state) {
    ZelRandom(field.data());
    benchmark::DoNotOptimize(field.data());
  }
  state.counters["limbs_per_s"] =
      benchmark::Counter(static_cast<double>(limbs) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Random)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
