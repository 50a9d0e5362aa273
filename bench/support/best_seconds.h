// Timing beside GMP on a shared machine.
#pragma once

#include <algorithm>
#include <chrono>

namespace qbench {

// Best seconds per call of two functions, timed in alternating batches of at least 20 ms each, so
// that both see the same load on a shared machine.
template <class Ours, class Theirs>
void BestSeconds(Ours ours, Theirs theirs, int batches, double* oursBest, double* theirsBest) {
  using Clock = std::chrono::steady_clock;
  auto time = [](auto fn, int calls) {
    auto start = Clock::now();
    for (int c = 0; c < calls; ++c) fn();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  int calls = 1;
  while (time(theirs, calls) < 0.02) calls *= 2;
  *oursBest = *theirsBest = 1e30;
  for (int b = 0; b < batches; ++b) {
    *theirsBest = std::min(*theirsBest, time(theirs, calls) / calls);
    *oursBest = std::min(*oursBest, time(ours, calls) / calls);
  }
}

}  // namespace qbench
