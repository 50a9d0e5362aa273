#include "base/cpu_features.h"

#include "base/cpuid.h"

namespace {

constexpr uint32_t kLeafExtendedFeatures = 7;
constexpr uint32_t kBmi2Bit = 1u << 8;  // leaf 7, EBX
constexpr uint32_t kAdxBit = 1u << 19;  // leaf 7, EBX

}  // namespace

bool CpuidReportsAdxAndBmi2() {
  if (!CpuidSupported()) return false;
  if (Cpuid(0).eax < kLeafExtendedFeatures) return false;
  const uint32_t ebx = Cpuid(kLeafExtendedFeatures).ebx;
  return (ebx & kBmi2Bit) && (ebx & kAdxBit);
}

bool HostHasAdxAndBmi2() {
  static const bool has = kBuildHasAdxAndBmi2 || CpuidReportsAdxAndBmi2();
  return has;
}
