// The kernels' processor paths: the kernel table follows the one choice (after every forced path it
// holds that path's entry points, and the processor's own path gives its own back), and on the
// portable step's emulated processor the ADX path really is out of reach.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/cpu_paths.h"
#include "zel/kernels/dual_pass.h"
#include "zel/kernels/kernel_table.h"

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

void ExpectTableFor(CpuPath path) {
  const kernels::KernelTable& now = kernels::g_kernelTable;
  const kernels::KernelTable want = kernels::KernelTableFor(path);
  EXPECT_EQ(now.addWords, want.addWords) << CpuPathName(path);
  EXPECT_EQ(now.subWords, want.subWords) << CpuPathName(path);
  EXPECT_EQ(now.addAddWords, want.addAddWords) << CpuPathName(path);
  EXPECT_EQ(now.subSubWords, want.subSubWords) << CpuPathName(path);
  EXPECT_EQ(now.addSubWords, want.addSubWords) << CpuPathName(path);
  EXPECT_EQ(now.addMulDoubledWords, want.addMulDoubledWords) << CpuPathName(path);
  EXPECT_EQ(now.squareRow64Whole, want.squareRow64Whole) << CpuPathName(path);
  EXPECT_EQ(now.butterflyWords, want.butterflyWords) << CpuPathName(path);
  EXPECT_EQ(now.butterflyWordsTo, want.butterflyWordsTo) << CpuPathName(path);
}

TEST(KernelTable, FollowsTheForcedPath) {
  ExpectTableFor(HostCpuPath());
  for (CpuPath path : supporttest::RunnableCpuPaths()) {
    supporttest::ScopedCpuPath forced(path);
    ExpectTableFor(path);
  }
  ExpectTableFor(HostCpuPath());
}

#if defined(QUADREL_KERNEL_ASM) && !defined(_WIN32)
// One ADX kernel, in a child that leaves no core file when it traps.
void RunAnAdxKernel() {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  uint32_t d[2] = {1, 2}, x[2] = {3, 4};
  kernels::AddAddWordsAdx(d, x, x, 1);
  std::exit(0);
}

// The emulated processor of the portable step (QUADREL_EMULATED_CPU set) has no ADX and BMI2: CPUID
// says so, the path is refused, and an ADX kernel traps there, so what runs there is the code of a
// processor without them.
TEST(KernelPathDeathTest, TheEmulatedProcessorRefusesAdx) {
  if (!std::getenv("QUADREL_EMULATED_CPU")) GTEST_SKIP() << "for the emulated processor only";
  EXPECT_EQ(HostCpuPath(), CpuPath::Baseline);
  EXPECT_FALSE(ForceKernelPath(CpuPath::Adx));
  EXPECT_EXIT(RunAnAdxKernel(), ::testing::KilledBySignal(SIGILL), "");
}
#endif

}  // namespace
