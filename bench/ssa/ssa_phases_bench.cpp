// The phases of one SsaSquare on 1 thread and on every core of the affinity mask: for each size the
// median and best milliseconds of each phase over interleaved rounds, the whole square, and GMP's
// mpn_sqr of the same operand timed alone. Sizes in bits as arguments (default 8,388,608,
// 33,554,432 and 134,217,728); QUADREL_BENCH_ROUNDS rounds (at least 7).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ssa/ssa.h"
#include "ssa/ssa_operand.h"
#include "ssa/ssa_rounds.h"

namespace {

// Entry i labels the stretch that ends at clock.end[i], so the order here must follow the order in
// which SsaSquare stamps its phases; a swapped pair would still compile and put the figures under
// the wrong names.
constexpr const char* kPhaseNames[SsaPhaseCount] = {
    "clear", "allocation", "load", "forward", "pointwise", "inverse", "divide", "recomposition", "free"};

void Phases(uint32_t bits, const std::vector<uint32_t>& counts, int rounds) {
  Operand op(bits);
  // main puts the largest count last, so the thread space is taken once for the most threads and
  // kept through every round, with smaller counts running inside it.
  SsaSetThreads(counts.back());
  const uint32_t granted = SsaTakeThreadSpace(SsaThreadSpaceLimbs(bits, 0));
  std::vector<std::vector<qbench::Samples>> phase(counts.size(), std::vector<qbench::Samples>(SsaPhaseCount));
  std::vector<qbench::Samples> total(counts.size());
  qbench::Samples gmp;
  SsaPhaseClock clock{};
  SetSsaPhaseClock(&clock);
  uint32_t status = 0;
  // Each round runs every thread count and then GMP once, so a slow spell on the machine touches
  // all columns instead of spoiling one.
  for (int r = -1; r < rounds; ++r) {  // round -1 warms up
    for (size_t c = 0; c < counts.size(); ++c) {
      SsaSetThreads(counts[c]);
      SsaSquare(&status, op.result.data(), op.input.data(), 0);
      if (status != 0) std::printf("SsaSquare failed with status %u\n", status);
      if (r < 0) continue;
      // The clock holds one start and only the end of each phase, in nanoseconds, so a phase lasts
      // from the previous end to its own. With start 100 and ends 150 and 400, the first two
      // phases take 50 and 250 ns.
      uint64_t from = clock.start;
      for (uint32_t i = 0; i < SsaPhaseCount; ++i) {
        phase[c][i].Add((clock.end[i] - from) * 1e-9);
        from = clock.end[i];
      }
      total[c].Add((clock.end[SsaPhaseCount - 1] - clock.start) * 1e-9);
    }
    qbench::LetWorkersSleep();
    const double g = qbench::TimeGmp(op);
    if (r >= 0) gmp.Add(g);
  }
  // The registered clock is a local variable, so it must be unregistered before this function
  // returns.
  SetSsaPhaseClock(nullptr);
  SsaGiveBackThreadSpace();
  SsaSetThreads(1);

  std::printf("\nSSA phases at %s bits, ms: median / best of %d rounds (%u threads granted; load %s)\n",
              qbench::Grouped(bits).c_str(), rounds, granted, qbench::LoadAverages().c_str());
  std::printf("%-16s", "phase");
  for (uint32_t t : counts)
    std::printf("  %20s", (std::to_string(t) + (t == 1 ? " thread" : " threads")).c_str());
  std::printf("\n");
  auto row = [&](const char* name, auto get) {
    std::printf("%-16s", name);
    for (size_t c = 0; c < counts.size(); ++c) {
      const qbench::Samples& s = get(c);
      std::printf("  %9.2f / %8.2f", s.Median() * 1e3, s.Best() * 1e3);
    }
    std::printf("\n");
  };
  for (uint32_t i = 0; i < SsaPhaseCount; ++i)
    row(kPhaseNames[i], [&](size_t c) -> const qbench::Samples& { return phase[c][i]; });
  // This row has its own samples: the phase medians may come from different rounds and need not
  // add up to it.
  row("whole square", [&](size_t c) -> const qbench::Samples& { return total[c]; });
  std::printf("%-16s  %9.2f / %8.2f  (one thread, no worker awake)\n", "GMP mpn_sqr", gmp.Median() * 1e3,
              gmp.Best() * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t cores = AffinityProcessorCount();
  std::vector<uint32_t> counts{1};
  if (cores > 1) counts.push_back(cores);
  for (uint32_t bits : qbench::Sizes(argc, argv, {8'388'608, 33'554'432, 134'217'728}))
    Phases(bits, counts, qbench::Rounds());
  return 0;
}
