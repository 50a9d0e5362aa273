// The instruction set extensions that the number kernels choose between at run time: ADX (adcx and
// adox, two independent carry chains) and BMI2 (mulx, a multiplication that leaves the flags alone).
// A build for the machine at hand (-march=native) may decide at compile time instead; a portable
// build (the Windows one) asks the processor through CPUID.
#pragma once

#include <cstdint>

// True when CPUID leaf 7 reports both ADX and BMI2; false without CPUID or without leaf 7.
bool CpuidReportsAdxAndBmi2();

// The answer for this process, asked once (through the CPUID seam, so a test's processor counts
// only for calls of CpuidReportsAdxAndBmi2 itself).
bool HostHasAdxAndBmi2();

// True when the compiler may use adcx, adox and mulx everywhere (the build targets such a processor).
constexpr bool kBuildHasAdxAndBmi2 =
#if defined(__x86_64__) && defined(__ADX__) && defined(__BMI2__)
    true;
#else
    false;
#endif
