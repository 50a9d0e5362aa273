#include "zel/kernels/kernel_table.h"

#include "zel/kernels/butterfly_words.h"
#include "zel/kernels/carry_chain.h"
#include "zel/kernels/doubled_row.h"
#include "zel/kernels/dual_pass.h"

namespace kernels {

namespace {

// The portable twins, and until the fill the table itself: a kernel called before it gives the same
// results, slower.
constexpr KernelTable kPortable{AddWordsPortable,
                                SubWordsPortable,
                                AddAddWordsTwoPasses<false>,
                                SubSubWordsTwoPasses<false>,
                                AddSubWordsTwoPasses<false>,
                                AddMulDoubledWordsPortable,
                                SquareRow64WholePortable,
                                ButterflyWordsPortable,
                                ButterflyWordsToPortable};

}  // namespace

KernelTable KernelTableFor(CpuPath path) {
  KernelTable table = kPortable;
#if defined(QUADREL_KERNEL_ASM)
  if (path == CpuPath::Portable) return table;
  // x86-64 without ADX: the adc/sbb chains, the rest portable
  table.addWords = AddWordsAdc;
  table.subWords = SubWordsSbb;
  table.addAddWords = AddAddWordsTwoPasses<true>;
  table.subSubWords = SubSubWordsTwoPasses<true>;
  table.addSubWords = AddSubWordsTwoPasses<true>;
  if (path == CpuPath::Baseline) return table;
  table.addAddWords = AddAddWordsAdx;
  table.subSubWords = SubSubWordsAdx;
  table.addSubWords = AddSubWordsAdx;
  table.addMulDoubledWords = AddMulDoubledWordsAdx;
  table.squareRow64Whole = SquareRow64WholeAdx;
  table.butterflyWords = ButterflyWordsAdx;
  table.butterflyWordsTo = ButterflyWordsToAdx;
#else
  (void)path;
#endif
  return table;
}

KernelTable g_kernelTable = kPortable;

namespace {

void Fill(CpuPath path) {
  g_kernelTable = KernelTableFor(path);
}

// At start: filled now for the path chosen so far, and again by base/cpu_features whenever the
// choice is made or changed.
const bool g_registered = (SetKernelPathListener(Fill), true);

}  // namespace

}  // namespace kernels
