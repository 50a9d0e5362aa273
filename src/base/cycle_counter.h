// The processor's 64-bit cycle counter: RDTSC on x86-64 (one instruction, not serialised), a
// monotonic-clock count in nanoseconds elsewhere.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
inline uint64_t ReadCycleCounter() { return __rdtsc(); }
#else
#include <ctime>
inline uint64_t ReadCycleCounter() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}
#endif
