// The inner level alone on one thread: microseconds of one NegacyclicSquare of a random outer element
// at the outer element size of each run size, median and best of rounds of 64 elements (the same 64
// each round, each squared from a fresh copy), with the inner sizes it runs on. Sizes in bits as
// arguments (default 8,388,608, 33,554,432 and 134,217,728); QUADREL_BENCH_ROUNDS rounds (at least 7).
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "ssa/ssa.h"
#include "ssa/ssa_internal.h"
#include "ssa/ssa_rounds.h"

namespace {

constexpr uint32_t kElements = 64;

void Inner(uint32_t bits, int rounds) {
  const SsaParameters outer = ChooseSsaParameters(bits, 0);
  const uint32_t M = outer.ModDW;
  if (!UsesInnerLevel(M)) {
    std::printf("\n%s bits: outer ModDW %u does not use the inner level\n", qbench::Grouped(bits).c_str(), M);
    return;
  }
  const InnerParameters inner = ChooseInnerParameters(M, 0);
  std::vector<uint32_t> source(size_t{kElements} * (M + 1)), work(source.size()), scratch(2 * size_t{M} + 2);
  std::vector<uint32_t> area(InnerWorkWords(inner));
  std::mt19937_64 rng(bits);
  for (uint32_t e = 0; e < kElements; ++e) {
    uint32_t* x = source.data() + size_t{e} * (M + 1);
    x[0] = M;
    for (uint32_t i = 1; i < M; ++i) x[i] = static_cast<uint32_t>(rng());
    x[M] = 0;  // below 2^N
  }
  scratch[0] = 2 * M;
  qbench::Samples each;
  for (int r = -1; r < rounds; ++r) {  // round -1 warms up
    work = source;
    const double t0 = qbench::Now();
    for (uint32_t e = 0; e < kElements; ++e)
      NegacyclicSquare(work.data() + size_t{e} * (M + 1), scratch.data(), M, inner, area.data());
    if (r >= 0) each.Add((qbench::Now() - t0) / kElements);
  }
  std::printf(
      "\nSSA inner level at %s bits (outer ModDW %u; inner D %u, ModDW %u, pieces of %u limbs; load %s)\n",
      qbench::Grouped(bits).c_str(), M, inner.D, inner.ModDW, inner.PieceDwords,
      qbench::LoadAverages().c_str());
  std::printf("one inner square, us: median %.3f / best %.3f of %d rounds of %u\n", each.Median() * 1e6,
              each.Best() * 1e6, rounds, kElements);
}

}  // namespace

int main(int argc, char** argv) {
  for (uint32_t bits : qbench::Sizes(argc, argv, {8'388'608, 33'554'432, 134'217'728}))
    Inner(bits, qbench::Rounds() * 3);
  return 0;
}
