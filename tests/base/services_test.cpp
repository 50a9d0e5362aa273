// The small kernel-side services: the cancellation-poll hook, the clock seam, the cycle counter and
// the fatal stop, and the CPU features the number kernels choose by.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "base/cpu_features.h"
#include "base/cpuid.h"
#include "base/cycle_counter.h"
#include "base/fatal.h"
#include "base/local_time.h"
#include "base/process_state.h"
#include "base/threads.h"

namespace {

void CancelPoll(uint32_t* commandCode, uint32_t* runStatus) {
  *commandCode = 0;
  *runStatus = 10;
}

TEST(CancellationPoll, DoesNothingUntilInstalled) {
  SetCancellationPoll(nullptr);
  CommandCode = 113;
  RunStatus = 0;
  CancellationPoll();
  EXPECT_EQ(CommandCode, 113u);
  EXPECT_EQ(RunStatus, 0u);
  SetCancellationPoll(CancelPoll);
  CancellationPoll();
  EXPECT_EQ(CommandCode, 0u);
  EXPECT_EQ(RunStatus, 10u);
  SetCancellationPoll(nullptr);
  RunStatus = 0;
  CancellationPoll();
  EXPECT_EQ(RunStatus, 0u);
}

LocalTime Fixed() {
  return LocalTime{2014, 6, 30, 23, 59, 58};
}

TEST(LocalTimeSource, SeamAndSystemClock) {
  SetLocalTimeSource(Fixed);
  LocalTime t = GetLocalTime();
  EXPECT_EQ(t.year, 2014);
  EXPECT_EQ(t.month, 6);
  EXPECT_EQ(t.day, 30);
  EXPECT_EQ(t.second, 58);
  SetLocalTimeSource(nullptr);
  t = GetLocalTime();
  EXPECT_GE(t.year, 2000);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_GE(t.day, 1);
  EXPECT_LE(t.day, 31);
  EXPECT_LE(t.hour, 23);
}

TEST(CycleCounter, MovesForward) {
  const uint64_t first = ReadCycleCounter();
  volatile uint64_t sink = 0;
  for (int i = 0; i < 100000; ++i) sink = sink + i;
  EXPECT_GT(ReadCycleCounter(), first);
}

void FirstCleanup() {
  std::fputs("first cleanup\n", stderr);
}
void SecondCleanup() {
  std::fputs("second cleanup\n", stderr);
}

TEST(FatalStopDeathTest, RunsCleanupsNewestFirstAndExitsWithThree) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        AddFatalCleanup(FirstCleanup);
        AddFatalCleanup(SecondCleanup);
        AddFatalCleanup(FirstCleanup);  // a repeat is ignored
        FatalStop("ring index out of range");
      },
      ::testing::ExitedWithCode(3),
      "second cleanup\nfirst cleanup\nquadrel: internal error: ring index out of range; the program stops.");
}

// Memory that the program itself cannot get ends it as a fatal stop does: the cleanups (the log's
// last line, the terminal) run, one line on standard error, status 3; no abort.
TEST(FatalStopDeathTest, MemoryThatCannotBeHadStopsWithOneLineAndStatus3) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reports a failed allocation itself";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        AddFatalCleanup([] { std::fputs("cleanup ran\n", stderr); });
        StopWhenMemoryRunsOut();
        [[maybe_unused]] void* volatile p = ::operator new (size_t{1} << 62);
      },
      ::testing::ExitedWithCode(3),
      "^cleanup ran\nquadrel: not enough memory for the program itself; it stops.\n$");
#endif
}

}  // namespace

// The kernels' choice of adcx/adox/mulx: both extension bits of leaf 7 are needed, and a processor
// without leaf 7 or without CPUID has neither.
namespace cpu {

bool g_hasCpuid = true;
uint32_t g_highestLeaf = 7, g_leaf7Ebx = 0;
bool Supported() {
  return g_hasCpuid;
}
CpuidRegisters Leaf(uint32_t leaf) {
  if (leaf == 0) return {g_highestLeaf, 0, 0, 0};
  if (leaf == 7) return {0, g_leaf7Ebx, 0, 0};
  return {};
}
const CpuidSource kFake = {Supported, Leaf};

}  // namespace cpu

TEST(CpuFeatures, AdxAndBmi2NeedBothBitsOfLeaf7) {
  struct Case {
    bool hasCpuid;
    uint32_t highestLeaf, ebx;
    bool expect;
  };
  constexpr uint32_t kBmi2 = 1u << 8, kAdx = 1u << 19;
  const Case cases[] = {{true, 7, kBmi2 | kAdx, true},
                        {true, 7, kAdx, false},
                        {true, 7, kBmi2, false},
                        {true, 6, kBmi2 | kAdx, false},
                        {false, 7, kBmi2 | kAdx, false}};
  SetCpuidSource(&cpu::kFake);
  for (const Case& c : cases) {
    cpu::g_hasCpuid = c.hasCpuid;
    cpu::g_highestLeaf = c.highestLeaf;
    cpu::g_leaf7Ebx = c.ebx;
    EXPECT_EQ(CpuidReportsAdxAndBmi2(), c.expect) << c.hasCpuid << " " << c.highestLeaf << " " << c.ebx;
  }
  SetCpuidSource(nullptr);
  // A build for an ADX processor runs only where it has ADX.
  if (kBuildHasAdxAndBmi2) {
    EXPECT_TRUE(CpuidReportsAdxAndBmi2());
  }
}

// The one choice of processor path: at start the fastest one that this processor runs (ADX where
// CPUID reports ADX and BMI2); a forced path is followed, and one that the processor cannot run (ADX
// where CPUID denies it, assembly off x86-64) is refused and changes nothing.
TEST(CpuFeatures, KernelsFollowTheProcessorsPathOrAForcedOneItCanRun) {
  const bool x86 =
#if defined(__x86_64__)
      true;
#else
      false;
#endif
  const bool adx = CpuidReportsAdxAndBmi2();
  const CpuPath best = adx && x86 ? CpuPath::Adx : x86 ? CpuPath::Baseline : CpuPath::Portable;
  EXPECT_EQ(KernelPath(), kCpuPathFixed ? CpuPath::Adx : best);
  const struct {
    CpuPath path;
    bool runs;
  } cases[] = {{CpuPath::Adx, adx && x86}, {CpuPath::Baseline, x86}, {CpuPath::Portable, true}};
  for (const auto& c : cases) {
    const CpuPath before = KernelPath();
    const bool accepted = ForceKernelPath(c.path);
    EXPECT_EQ(accepted, kCpuPathFixed ? c.path == CpuPath::Adx : c.runs) << CpuPathName(c.path);
    EXPECT_EQ(KernelPath(), accepted ? c.path : before) << CpuPathName(c.path);
  }
  EXPECT_TRUE(ForceKernelPath(HostCpuPath()));
  EXPECT_EQ(KernelPath(), kCpuPathFixed ? CpuPath::Adx : best);
}

// The processors of a mask, in increasing order.
std::vector<uint32_t> ProcessorsOf(const ThreadProcessors& p) {
  std::vector<uint32_t> list;
  for (uint32_t i = 0; i < 64 * 16; ++i)
    if (p.mask[i / 64] >> (i % 64) & 1) list.push_back(i);
  return list;
}

// A binding takes the index-th processor of the mask (wrapping past the last one), and the saved
// mask given back is the thread's again. Windows reads no thread's own mask: there the binding only
// has to be granted.
TEST(ThreadProcessors, BindingTakesTheIndexthProcessorAndIsGivenBack) {
  const ThreadProcessors own = ThisThreadsProcessors();
  ASSERT_TRUE(own.valid);
  const std::vector<uint32_t> all = ProcessorsOf(own);
  ASSERT_FALSE(all.empty());
  const auto count = static_cast<uint32_t>(all.size());
  for (uint32_t index : {0u, count - 1, count, 2 * count + 1}) {
    EXPECT_TRUE(BindThisThread(own, index)) << "index " << index;
#ifndef _WIN32
    EXPECT_EQ(ProcessorsOf(ThisThreadsProcessors()), std::vector<uint32_t>{all[index % count]})
        << "index " << index;
#endif
  }
  SetThisThreadsProcessors(own);
#ifndef _WIN32
  EXPECT_EQ(ProcessorsOf(ThisThreadsProcessors()), all);
#endif
  EXPECT_FALSE(BindThisThread(ThreadProcessors{}, 0));
}
