// The processor's identification instruction CPUID, behind a seam so that tests can feed it.
#pragma once

#include <cstdint>

struct CpuidRegisters {
  uint32_t eax, ebx, ecx, edx;
};

// True when the processor has CPUID: bit 21 (the ID bit) of the flags register can be cleared and
// set. Always false on processors other than x86.
bool CpuidSupported();

// The four registers that CPUID returns for a leaf (sub-leaf 0). Only called when supported.
CpuidRegisters Cpuid(uint32_t leaf);

// Test seam: a processor of the test's choosing. nullptr restores the real one.
struct CpuidSource {
  bool (*supported)();
  CpuidRegisters (*leaf)(uint32_t leaf);
};
void SetCpuidSource(const CpuidSource* source);
