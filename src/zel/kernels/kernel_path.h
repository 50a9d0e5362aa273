// What every kernel header of this folder shares: whether its assembly is compiled (x86-64 with the
// GNU assembler syntax: QUADREL_KERNEL_ASM) and the path it follows now.
//
// Each kernel header holds one kernel: its assembly, its portable C++ twin beside it (the same
// results, on any processor), and the entry that the algorithms call, which follows the one choice
// of base/cpu_features in one of two ways, stated and measured in the header's head comment:
//   - the table (kernels/kernel_table.h): one entry point per kernel, filled at start for the chosen
//     path, where the kernel is a function that runs long enough for a call through a pointer not to
//     count (the limb passes' chains, the classic rows, the outer butterfly);
//   - a flag: the entry reads KernelPath() and runs the assembly inline or the twin, where the kernel
//     is inlined whole into its caller's loop and a call would cost more than its work allows (the
//     Karatsuba register levels, the SSA inner elements' chains, the element squares).
// A build that fixes the path at compile time (kCpuPathFixed) calls the assembly directly either way.
// Every head comment gives the kernel's carry and flag chains and its measured cost per 64-bit word.
#pragma once

#include "base/cpu_features.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define QUADREL_KERNEL_ASM 1
#endif

namespace kernels {

// The path a kernel runs now: KernelPath(), or Portable where no assembly is compiled.
inline CpuPath Path() {
#if defined(QUADREL_KERNEL_ASM)
  return KernelPath();
#else
  return CpuPath::Portable;
#endif
}

}  // namespace kernels
