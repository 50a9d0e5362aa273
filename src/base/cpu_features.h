// The processor paths of the number kernels (src/zel/kernels/) and the one choice between them.
//
// Three paths: C++ alone, which runs everywhere; x86-64 assembly on the instructions every x86-64
// processor has (adc, sbb, mul); and mulx (BMI2) with adcx and adox (ADX), two independent carry
// chains. The choice is made once, at start: the fastest path this processor runs. A Release build
// for a processor with ADX and BMI2 (-march=native on one) makes it at compile time instead, so that
// its kernels inline without a test. Test builds (QUADREL_EVERY_CPU_PATH) never do: every path is
// compiled there, and a test can run each path the processor can.
#pragma once

#include <cstdint>

enum class CpuPath : uint8_t {
  Portable,  // C++ only
  Baseline,  // x86-64 assembly without ADX and BMI2 (adc, sbb, mul)
  Adx,       // x86-64 assembly on mulx, adcx and adox
};

// True when CPUID leaf 7 reports both ADX and BMI2; false without CPUID or without leaf 7.
bool CpuidReportsAdxAndBmi2();

// True when the compiler may use adcx, adox and mulx everywhere (the build targets such a processor).
constexpr bool kBuildHasAdxAndBmi2 =
#if defined(__x86_64__) && defined(__ADX__) && defined(__BMI2__)
    true;
#else
    false;
#endif

// True when this build fixes the path at compile time: Adx, whatever a test asks for.
constexpr bool kCpuPathFixed =
#if defined(QUADREL_EVERY_CPU_PATH)
    false;
#else
    kBuildHasAdxAndBmi2;
#endif

// The fastest path this processor runs: Adx where it has ADX and BMI2, else Baseline on x86-64, else
// Portable. Asked once, through the CPUID seam, so a test's processor counts only for calls of
// CpuidReportsAdxAndBmi2 itself; a build for a processor with ADX and BMI2 runs only on one.
CpuPath HostCpuPath();

// Whether the kernels can follow `path` in this process: the processor runs it, and the build has
// not fixed another.
bool CpuPathRunnable(CpuPath path);

// The path that every kernel follows now. Portable until the choice is made at start.
extern CpuPath g_kernelPath;
inline CpuPath KernelPath() {
  if constexpr (kCpuPathFixed) {
    return CpuPath::Adx;
  } else {
    return g_kernelPath;
  }
}

// Test seam: every kernel follows `path` from now on; HostCpuPath() gives the processor's choice
// back. A path that CpuPathRunnable refuses is refused here too: false, and nothing changes. Called
// while no kernel runs (no SSA run on other threads).
bool ForceKernelPath(CpuPath path);

// The kernel table's fill: called with the path as soon as it is set, and again after every change,
// so that the table of entry points follows the choice. One listener.
using KernelPathListener = void (*)(CpuPath path);
void SetKernelPathListener(KernelPathListener listener);

// The path's short name: "portable", "baseline" or "adx".
const char* CpuPathName(CpuPath path);
