// The cost of each kernel (src/zel/kernels/) on each path this build has, per 64-bit word, at the
// sizes the algorithms call it with; and what a call through the kernel table costs beside an inlined
// flag test (a call through a function pointer, as the table makes it). Time-stamp cycles are the
// counter's own (not the core clock). Each figure is the best of interleaved batches; a build without
// -march=native (QUADREL_NATIVE=OFF) gives the portable twins as a portable program runs them.
#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "base/cycle_counter.h"
#include "support/best_seconds.h"
#include "zel/kernels/butterfly_words.h"
#include "zel/kernels/carry_chain.h"
#include "zel/kernels/doubled_row.h"
#include "zel/kernels/dual_pass.h"
#include "zel/kernels/karatsuba_levels.h"
#include "zel/kernels/schoolbook_square.h"
#include "zel/kernels/ssa_element_chains.h"

namespace {

// The length counts 32-bit limbs, so callers pass twice their number of 64-bit words. Eight
// further limbs are filled as well: Random(64, 1) holds 72. A fixed seed gives the same operands
// in every run.
std::vector<uint32_t> Random(size_t limbs, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<uint32_t> v(limbs + 8);
  for (auto& x : v) x = static_cast<uint32_t>(rng());
  return v;
}

// Zero until MeasureTsc has run; Line multiplies by it, so measuring any kernel earlier would
// print 0 tsc/word.
double g_tscPerSecond = 0;

void MeasureTsc() {
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t c0 = ReadCycleCounter();
  while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(200)) {
  }
  const uint64_t c1 = ReadCycleCounter();
  // The rate is divided by the time that really passed, not by the nominal 200 ms, because the
  // loop may overshoot. A difference of 600,000,000 over 0.2 s gives 3e9 per second.
  g_tscPerSecond = (c1 - c0) / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best seconds of one call, in batches of at least 20 ms.
template <class F>
double Best(F f) {
  double ours, same;
  // The same function fills both places, so it gets 14 batches instead of 7, and the smaller of
  // the two bests counts. The number of calls per batch doubles from 1 until a batch lasts 20 ms:
  // a call of 1 µs ends at 32,768 calls.
  qbench::BestSeconds(f, f, 7, &ours, &same);
  return std::min(ours, same);
}

void Line(const char* kernel, const char* path, double words, double seconds) {
  // Words are 64-bit and seconds are for one call. At 3 GHz, 100 ns for 64 words prints as 1.56
  // ns/word and 4.69 tsc/word.
  std::printf("%-34s %-22s %6.0f words %10.1f ns %7.2f ns/word %7.2f tsc/word\n", kernel, path, words,
              seconds * 1e9, seconds * 1e9 / words, seconds * g_tscPerSecond / words);
}

template <class T>
T* Opaque(T* p) {
  // The empty asm claims to read and change p, so the compiler must treat the result as an unknown
  // pointer on each call and cannot specialise a kernel for a known array. It emits no instruction
  // of its own and, having no memory clobber, does not force stores.
  asm volatile("" : "+r"(p));
  return p;
}

void CarryChain() {
  for (size_t words : {16, 64, 512}) {
    auto x = Random(2 * words, 1), y = Random(2 * words, 2), d = Random(2 * words, 3);
    Line("carry chain (add)", "adc", words,
         Best([&] { kernels::AddWordsAdc(d.data(), x.data(), y.data(), words); }));
    Line("carry chain (add)", "portable", words,
         Best([&] { kernels::AddWordsPortable(d.data(), x.data(), y.data(), words); }));
    // through a pointer, as the table would call it
    auto* volatile table = &kernels::AddWordsAdc;
    // The pointer itself is volatile, so every call loads it again and the compiler cannot turn
    // the call back into a direct or inlined one. The gap to the plain adc row is the price of the
    // indirection.
    Line("carry chain (add)", "adc, through a pointer", words,
         Best([&] { (*table)(d.data(), x.data(), y.data(), words); }));
  }
}

void DualPass() {
  for (size_t words : {16, 64, 512}) {
    auto x = Random(2 * words, 1), y = Random(2 * words, 2), d = Random(2 * words, 3);
    Line("dual pass (d + x + y)", "adx", words,
         Best([&] { kernels::AddAddWordsAdx(d.data(), x.data(), y.data(), words); }));
    // The two-chain rows walk the array twice, loading and storing d each time, for the sum the
    // adx row is timed on. d keeps accumulating from call to call and the carries out are ignored,
    // which is harmless here because only time is measured.
    Line("dual pass (d + x + y)", "two adc chains", words, Best([&] {
           kernels::AddWordsAdc(d.data(), d.data(), x.data(), words);
           kernels::AddWordsAdc(d.data(), d.data(), y.data(), words);
         }));
    Line("dual pass (d + x + y)", "two portable chains", words, Best([&] {
           kernels::AddWordsPortable(d.data(), d.data(), x.data(), words);
           kernels::AddWordsPortable(d.data(), d.data(), y.data(), words);
         }));
    auto* volatile table = &kernels::AddAddWordsAdx;
    Line("dual pass (d + x + y)", "adx, through a pointer", words,
         Best([&] { (*table)(d.data(), x.data(), y.data(), words); }));
  }
}

void Butterfly() {
  for (uint64_t words : {6, 160, 1536}) {
    auto x = Random(2 * words, 1), y = Random(2 * words, 2);
    uint8_t c, b;
    Line("outer butterfly words", "adx", words,
         Best([&] { kernels::ButterflyWordsAdx(Opaque(x.data()), y.data(), words, &c, &b); }));
    Line("outer butterfly words", "portable", words,
         Best([&] { kernels::ButterflyWordsPortable(Opaque(x.data()), y.data(), words, &c, &b); }));
    auto* volatile table = &kernels::ButterflyWordsAdx;
    Line("outer butterfly words", "adx, through a pointer", words,
         Best([&] { (*table)(Opaque(x.data()), y.data(), words, &c, &b); }));
  }
}

void DoubledRow() {
  for (size_t count : {15, 63, 1023}) {
    auto a = Random(2 * count + 4, 1), r = Random(2 * count + 8, 2);
    // Handed over by address and not reset between calls, so each call starts from whatever the
    // last one left there.
    uint64_t previous = 0;
    Line("doubled row (AddMulDoubledWords)", "adx", count, Best([&] {
           kernels::AddMulDoubledWordsAdx(Opaque(r.data()), a.data(), count, 12345, 0, &previous);
         }));
    Line("doubled row (AddMulDoubledWords)", "portable", count, Best([&] {
           kernels::AddMulDoubledWordsPortable(Opaque(r.data()), a.data(), count, 12345, 0, &previous);
         }));
    // The whole row is charged for count + 1 words, the rows above for count: with count 15 that
    // is 16 words against 15. Compare the two kernels by ns/word, not by time per call.
    Line("whole row (SquareRow64Whole)", "adx", count + 1,
         Best([&] { kernels::SquareRow64WholeAdx(Opaque(r.data()), a.data(), count); }));
    Line("whole row (SquareRow64Whole)", "portable", count + 1,
         Best([&] { kernels::SquareRow64WholePortable(Opaque(r.data()), a.data(), count); }));
    // This goes through the ordinary entry rather than a named twin, so its time includes whatever
    // that entry does to choose a path.
    Line("whole row (SquareRow64Whole)", "table (the entry)", count + 1,
         Best([&] { kernels::SquareRow64Whole(Opaque(r.data()), a.data(), count); }));
  }
}

void KaratsubaLevels() {
  auto a = Random(64, 1), b = Random(64, 2), r = Random(128, 3);
  using namespace kernels::karatsuba_levels;
  // The 32 limbs are 16 words of 64 bits, which is the divisor for all four rows, products
  // included.
  Line("karatsuba square level, 32 limbs", "adx", 16,
       Best([&] { SquareLevelAdx<16>(Opaque(a.data()), r.data()); }));
  Line("karatsuba square level, 32 limbs", "portable", 16,
       Best([&] { SquareLevelInRegisters<16>(Opaque(a.data()), r.data(), 0, 0xFFFFFFFFu); }));
  Line("karatsuba product level, 32 limbs", "adx", 16,
       Best([&] { MulLevelAdx<16>(Opaque(a.data()), b.data(), r.data()); }));
  Line("karatsuba product level, 32 limbs", "portable", 16, Best([&] {
         MulLevelInRegisters<16>(Opaque(a.data()), b.data(), r.data(), 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
       }));
}

// W is a template argument, so each width measured is a separate instantiation with its length
// known at compile time, and a new width needs its own call in main.
template <uint32_t W>
void ElementChains() {
  using namespace kernels::element;
  auto a = Random(2 * W + 2, 1), b = Random(2 * W + 2, 2), d = Random(2 * W + 2, 3);
  uint8_t c, br;
  char what[64];
  std::snprintf(what, sizeof what, "inner butterfly chains, W = %u", W);
  Line(what, "adx", W, Best([&] { ButterflyChains<W, CpuPath::Adx>(Opaque(a.data()), b.data(), &c, &br); }));
  Line(what, "baseline (adc, sbb)", W,
       Best([&] { ButterflyChains<W, CpuPath::Baseline>(Opaque(a.data()), b.data(), &c, &br); }));
  Line(what, "portable", W,
       Best([&] { ButterflyChains<W, CpuPath::Portable>(Opaque(a.data()), b.data(), &c, &br); }));
  std::snprintf(what, sizeof what, "inner chain (sub), W = %u", W);
  // Only the last template argument differs between these two rows: false gives the sbb chain,
  // true the portable one.
  Line(what, "sbb", W, Best([&] { Chain<W, false, false>(Opaque(d.data()), a.data(), b.data()); }));
  Line(what, "portable", W, Best([&] { Chain<W, false, true>(Opaque(d.data()), a.data(), b.data()); }));
  ShiftBuffer<W> buffer;
  std::snprintf(what, sizeof what, "inner shift in, W = %u", W);
  Line(what, "C++ (every path)", W, Best([&] {
         ShiftIn<W>(buffer, Opaque(a.data()), 17);
         // Nothing reads the local buffer afterwards, so the shift could be optimised away.
         // Passing its address to an asm that clobbers memory makes the stores count as used.
         asm volatile("" : : "r"(&buffer) : "memory");
       }));
}

template <uint32_t kCount>
void SchoolbookSquare() {
  auto a = Random(kCount, 1), t = Random(2 * kCount, 2);
  char what[64];
  std::snprintf(what, sizeof what, "element square, %u limbs", kCount);
  // The adx kernel takes its size in 64-bit words, the portable one in 32-bit limbs: 42 limbs are
  // SquareFixedAdx<21> and SquareFixedCount<42>. kCount must therefore be even, or the integer
  // division would drop a limb and the two rows would square different operands.
  Line(what, "adx", kCount / 2.0,
       Best([&] { kernels::schoolbook::SquareFixedAdx<kCount / 2>(Opaque(a.data()), t.data()); }));
  Line(what, "portable", kCount / 2.0,
       Best([&] { kernels::schoolbook::SquareFixedCount<kCount>(Opaque(a.data()), t.data()); }));
}

}  // namespace

int main() {
  // Must come first, since every later line converts its seconds with the rate found here.
  MeasureTsc();
  std::printf(
      "time-stamp counter: %.3f GHz; the path %s\n", g_tscPerSecond / 1e9,
      kCpuPathFixed ? "fixed at compile time (-march=native on an ADX processor)" : "chosen at run time");
  CarryChain();
  DualPass();
  Butterfly();
  DoubledRow();
  KaratsubaLevels();
  ElementChains<6>();
  ElementChains<21>();
  ElementChains<42>();
  SchoolbookSquare<12>();
  SchoolbookSquare<42>();
  SchoolbookSquare<96>();
  return 0;
}
