#include "zel/kernels/kernel_table.h"

#include "zel/kernels/butterfly_words.h"
#include "zel/kernels/doubled_row.h"

namespace kernels {

KernelTable KernelTableFor(CpuPath path) {
  KernelTable table{AddMulDoubledWordsPortable, SquareRow64WholePortable, ButterflyWordsPortable};
#if defined(QUADREL_KERNEL_ASM)
  if (path == CpuPath::Adx) table = {AddMulDoubledWordsAdx, SquareRow64WholeAdx, ButterflyWordsAdx};
#else
  (void)path;
#endif
  return table;
}

// Constant until the fill below: the portable twins.
KernelTable g_kernelTable{AddMulDoubledWordsPortable, SquareRow64WholePortable, ButterflyWordsPortable};

namespace {

void Fill(CpuPath path) {
  g_kernelTable = KernelTableFor(path);
}

// At start: filled now for the path chosen so far, and again by base/cpu_features whenever the
// choice is made or changed.
const bool g_registered = (SetKernelPathListener(Fill), true);

}  // namespace

}  // namespace kernels
