// Rounds of SSA squares beside GMP on a shared machine: best and median of interleaved rounds, GMP
// timed alone after the SSA workers have gone back to sleep, the cores of the affinity mask.
#pragma once

#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/threads.h"
#include "ssa/ssa_operand.h"

namespace qbench {

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Rounds to take: QUADREL_BENCH_ROUNDS, at least 7.
inline int Rounds() {
  const char* v = std::getenv("QUADREL_BENCH_ROUNDS");
  const int n = v ? std::atoi(v) : 0;
  return n > 7 ? n : 7;
}

// A worker spins for some microseconds after a stage before it sleeps; this is well past that, so
// that GMP runs with no worker of ours awake.
inline void LetWorkersSleep() {
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

struct Samples {
  std::vector<double> v;
  void Add(double x) { v.push_back(x); }
  double Best() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
  double Median() const {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
  }
};

// Seconds of one mpn_sqr of the operand.
inline double TimeGmp(Operand& op) {
  const double t0 = Now();
  mpn_sqr(op.square.data(), op.limbs.data(), static_cast<mp_size_t>(op.limbs.size()));
  return Now() - t0;
}

// The machine's load averages over 1, 5 and 15 minutes ("" where the system does not say), printed
// beside the figures: other work on the machine moves them.
inline std::string LoadAverages() {
  std::string text;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, f)) {
      text = line;
      int fields = 0;
      for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ' && ++fields == 3) text.resize(i);
    }
    std::fclose(f);
  }
  return text;
}

// "134,217,728"
inline std::string Grouped(uint64_t v) {
  std::string digits = std::to_string(v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The sizes given on the command line, else the defaults.
inline std::vector<uint32_t> Sizes(int argc, char** argv, std::vector<uint32_t> defaults) {
  std::vector<uint32_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  return sizes.empty() ? defaults : sizes;
}

}  // namespace qbench
