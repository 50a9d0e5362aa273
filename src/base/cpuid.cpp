/*
 * Answers whether CPUID exists and what a leaf returns, from the installed source while there is
 * one, else from the processor itself.
 */
#include "base/cpuid.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace {

// The pointer is kept, not a copy, so a source must outlive its installation.
const CpuidSource* g_source = nullptr;

#if defined(__x86_64__) || defined(__i386__)
#if defined(__x86_64__)
using FlagsWord = unsigned long long;
inline FlagsWord ReadFlags() {
  return __readeflags();
}
inline void WriteFlags(FlagsWord f) {
  __writeeflags(f);
}
#else
using FlagsWord = unsigned int;
inline FlagsWord ReadFlags() {
  return __readeflags();
}
inline void WriteFlags(FlagsWord f) {
  __writeeflags(f);
}
#endif

bool ProcessorHasCpuid() {
  constexpr FlagsWord IdBit = FlagsWord{1} << 21;
  const FlagsWord original = ReadFlags();
  WriteFlags(original & ~IdBit);
  const bool clears = (ReadFlags() & IdBit) == 0;
  WriteFlags(original | IdBit);
  const bool sets = (ReadFlags() & IdBit) != 0;
  // The probe has changed the flags, so the caller's own value goes back whatever the result.
  WriteFlags(original);
  return clears && sets;
}

CpuidRegisters ProcessorCpuid(uint32_t leaf) {
  CpuidRegisters r{};
  // ECX selects the sub-leaf of leaf 7, so 0 is passed explicitly; a leftover ECX could select
  // another one.
  __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}
#else
bool ProcessorHasCpuid() {
  return false;
}
CpuidRegisters ProcessorCpuid(uint32_t) {
  return CpuidRegisters{};
}
#endif

}  // namespace

void SetCpuidSource(const CpuidSource* source) {
  g_source = source;
}

bool CpuidSupported() {
  return g_source ? g_source->supported() : ProcessorHasCpuid();
}

CpuidRegisters Cpuid(uint32_t leaf) {
  return g_source ? g_source->leaf(leaf) : ProcessorCpuid(leaf);
}
