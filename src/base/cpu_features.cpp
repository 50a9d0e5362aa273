#include "base/cpu_features.h"

#include "base/cpuid.h"

namespace {

constexpr uint32_t kLeafExtendedFeatures = 7;
constexpr uint32_t kBmi2Bit = 1u << 8;  // leaf 7, EBX
constexpr uint32_t kAdxBit = 1u << 19;  // leaf 7, EBX

KernelPathListener g_listener = nullptr;

void SetPath(CpuPath path) {
  g_kernelPath = path;
  if (g_listener) g_listener(path);
}

}  // namespace

// Portable until the choice below is made: before it every kernel gives the same results, slower.
CpuPath g_kernelPath = CpuPath::Portable;

namespace {

// The choice, once, at start (this library's static initialization). Whichever of this and the
// kernel table's registration comes first, the table ends up filled for the chosen path.
const bool g_chosen = (SetPath(kCpuPathFixed ? CpuPath::Adx : HostCpuPath()), true);

}  // namespace

bool CpuidReportsAdxAndBmi2() {
  if (!CpuidSupported()) return false;
  if (Cpuid(0).eax < kLeafExtendedFeatures) return false;
  const uint32_t ebx = Cpuid(kLeafExtendedFeatures).ebx;
  return (ebx & kBmi2Bit) && (ebx & kAdxBit);
}

CpuPath HostCpuPath() {
#if defined(__x86_64__)
  static const bool adx = kBuildHasAdxAndBmi2 || CpuidReportsAdxAndBmi2();
  return adx ? CpuPath::Adx : CpuPath::Baseline;
#else
  return CpuPath::Portable;
#endif
}

bool CpuPathRunnable(CpuPath path) {
  if (kCpuPathFixed) return path == CpuPath::Adx;
  return static_cast<uint8_t>(path) <= static_cast<uint8_t>(HostCpuPath());
}

bool ForceKernelPath(CpuPath path) {
  if (!CpuPathRunnable(path)) return false;
  SetPath(path);
  return true;
}

void SetKernelPathListener(KernelPathListener listener) {
  g_listener = listener;
  if (listener) listener(g_kernelPath);
}

const char* CpuPathName(CpuPath path) {
  switch (path) {
    case CpuPath::Portable:
      return "portable";
    case CpuPath::Baseline:
      return "baseline";
    case CpuPath::Adx:
      return "adx";
  }
  return "?";
}
