// Page memory on Linux: anonymous private mappings (zero-filled by the kernel); the machine's
// available memory is MemAvailable (the control groups' room is weighed by page_block.cpp).
#include "base/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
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

}  // namespace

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
