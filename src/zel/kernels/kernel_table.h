// The kernel table: one entry point per kernel that follows the processor path through a table
// (the kernel header's head comment says which do), filled at start for the path that
// base/cpu_features chose, and again whenever a test forces another. Until the fill it holds the
// portable twins, so a kernel called earlier still gives the right result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"

namespace kernels {

using ChainPass = uint32_t (*)(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words);
using NetChainPass = int32_t (*)(uint32_t* d, const uint32_t* x, const uint32_t* y, size_t words);

struct KernelTable {
  // kernels/carry_chain.h
  ChainPass addWords, subWords;
  // kernels/dual_pass.h
  ChainPass addAddWords, subSubWords;
  NetChainPass addSubWords;
  // kernels/doubled_row.h
  uint64_t (*addMulDoubledWords)(uint32_t* rp, const uint32_t* ap, size_t count, uint64_t x, uint64_t carry,
                                 uint64_t* previous);
  void (*squareRow64Whole)(uint32_t* rp, const uint32_t* ap, size_t count);
  // kernels/butterfly_words.h
  void (*butterflyWords)(uint32_t* x, uint32_t* y, uint64_t words, uint8_t* carry, uint8_t* borrow);
  void (*butterflyWordsTo)(uint32_t* x, const uint32_t* y, uint32_t* d, uint64_t words, uint8_t* carry,
                           uint8_t* borrow);
};

extern KernelTable g_kernelTable;

// The entries that the table holds for a path (tests compare them with the filled table).
KernelTable KernelTableFor(CpuPath path);

}  // namespace kernels
