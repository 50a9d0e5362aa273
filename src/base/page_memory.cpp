// Page memory on Linux: anonymous private mappings (zero-filled by the kernel); the machine's
// available memory is MemAvailable (the control groups' room is weighed by page_block.cpp).
//
// Mappings made on touch lie on 2 MiB boundaries and ask for transparent huge pages (madvise) when
// the kernel offers them: a huge page is made and zeroed in one fault, and given back in one step.
// Measured on an 84 MB block (an SSA work area at 134,217,728 bits), mapping, writing once and
// unmapping: 22.5 ms populated at once, 27.3 ms on 4 KiB pages on touch, 6.0 ms on huge pages on
// touch (one thread); so without huge pages a block on touch is populated at once after all.
#include "base/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

size_t MemAvailableBytes() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return SIZE_MAX;
  char line[256];
  size_t result = SIZE_MAX;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long kib = 0;
    if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
      result = static_cast<size_t>(kib) * 1024;
      break;
    }
  }
  std::fclose(f);
  return result;
}

constexpr size_t kHugePage = size_t{2} << 20;

// True unless the kernel's transparent huge pages are switched off ("[never]") or absent.
bool KernelOffersHugePages() {
  static const bool offers = [] {
    FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!f) return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read && std::strstr(line, "[never]") == nullptr;
  }();
  return offers;
}

}  // namespace

void* PageMemoryMapOnTouch(size_t length) {
  if (length < kHugePage || !KernelOffersHugePages()) return PageMemoryMap(length);
  // Map a huge page more, keep the part that starts on a huge-page boundary.
  if (length > SIZE_MAX - kHugePage) return nullptr;
  void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + length + kHugePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  void* base = reinterpret_cast<void*>(aligned);
  madvise(base, length, MADV_HUGEPAGE);  // a refusal leaves 4 KiB pages, still zero-filled
  return base;
}

void* PageMemoryMap(size_t length) {
  // The pages are committed at once (MAP_POPULATE), as a committed block is: the caller's first
  // touch of each page then costs no page fault, which would otherwise land inside the cycles of
  // whichever timed squaring first writes the block (the actions' product fields).
  void* base =
      mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return base == MAP_FAILED ? nullptr : base;
}

void PageMemoryUnmap(void* base, size_t length) {
  munmap(base, length);
}

bool PageMemoryProtectNone(void* base, size_t length) {
  return mprotect(base, length, PROT_NONE) == 0;
}

bool PageMemoryCanReserve(size_t length) {
  void* base = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return false;
  munmap(base, length);
  return true;
}

size_t PageMemoryPageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

size_t PageMemorySystemAvailable() {
  return MemAvailableBytes();
}

int64_t PageMemorySeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return now.tv_sec;
}
