// The thread table: SsaSquare on 1, 2, 4, 8 threads and on every core of the affinity mask beside
// GMP's single-threaded mpn_sqr of the same operand, at 8,388,608, 33,554,432, 134,217,728 and
// 536,870,912 bits (or the sizes given as arguments). Each thread count takes its blocks as an action
// takes them and runs its rounds on its own: a square, then, once the workers have gone back to
// sleep, GMP alone. The table gives the median and best milliseconds of QUADREL_BENCH_ROUNDS rounds
// (at least 7) and the ratios ours / GMP of the medians and of the bests, GMP's over all its rounds
// at that size.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ssa/ssa.h"
#include "ssa/ssa_operand.h"
#include "ssa/ssa_rounds.h"

namespace {

void Table(uint32_t bits, const std::vector<uint32_t>& counts, int rounds) {
  Operand op(bits);
  std::vector<qbench::Samples> ours(counts.size());
  std::vector<uint32_t> used(counts.size());
  qbench::Samples gmp;
  uint32_t status = 0;
  for (size_t c = 0; c < counts.size(); ++c) {
    SsaSetThreads(counts[c]);
    used[c] = SsaTakeThreadSpace(SsaThreadSpaceLimbs(bits, 0));
    for (int r = -1; r < rounds; ++r) {  // round -1 warms up
      const double t0 = qbench::Now();
      SsaSquare(&status, op.result.data(), op.input.data(), 0);
      const double t = qbench::Now() - t0;
      if (status != 0) std::printf("SsaSquare failed with status %u\n", status);
      qbench::LetWorkersSleep();
      const double g = qbench::TimeGmp(op);
      if (r >= 0) ours[c].Add(t), gmp.Add(g);
    }
    SsaGiveBackThreadSpace();
  }
  SsaSetThreads(1);
  for (size_t c = 0; c < counts.size(); ++c) {
    const uint32_t threads = SsaSharesOut(bits, 0) ? used[c] : 1;
    std::printf("%13s %7u %10.2f %10.2f %10.2f %10.2f %8.3f %8.3f %9.2f\n", qbench::Grouped(bits).c_str(),
                threads, ours[c].Median() * 1e3, ours[c].Best() * 1e3, gmp.Median() * 1e3, gmp.Best() * 1e3,
                ours[c].Median() / gmp.Median(), ours[c].Best() / gmp.Best(),
                ours[0].Median() / ours[c].Median());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t cores = AffinityProcessorCount();
  std::vector<uint32_t> counts;
  for (uint32_t t : {1u, 2u, 4u, 8u})
    if (t < cores) counts.push_back(t);
  counts.push_back(cores);
  const int rounds = qbench::Rounds();
  std::printf(
      "SSA on threads beside GMP's mpn_sqr (one thread, no worker awake), %d rounds, %u cores, load %s\n",
      rounds, cores, qbench::LoadAverages().c_str());
  std::printf("%13s %7s %10s %10s %10s %10s %8s %8s %9s\n", "bits", "threads", "ours med", "ours best",
              "GMP med", "GMP best", "ratio md", "ratio bs", "speed-up");
  for (uint32_t bits : qbench::Sizes(argc, argv, {8'388'608, 33'554'432, 134'217'728, 536'870'912}))
    Table(bits, counts, rounds);
  std::printf("load at the end %s\n", qbench::LoadAverages().c_str());
  return 0;
}
