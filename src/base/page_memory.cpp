// Page memory on Linux: anonymous private mappings (zero-filled by the kernel), weighed against
// MemAvailable and the memory cgroup's limit.
#include "base/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Reads one unsigned number from a small file; false when the file is absent or says "max".
bool ReadNumberFile(const char* path, unsigned long long* out) {
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char text[64] = {0};
  bool ok = std::fgets(text, sizeof text, f) != nullptr;
  std::fclose(f);
  if (!ok || std::strncmp(text, "max", 3) == 0) return false;
  char* end = nullptr;
  *out = std::strtoull(text, &end, 10);
  return end != text;
}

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

size_t PageMemoryPageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

size_t PageMemorySystemAvailable() {
  size_t available = MemAvailableBytes();
  unsigned long long limit = 0, current = 0;
  if (ReadNumberFile("/sys/fs/cgroup/memory.max", &limit) &&
      ReadNumberFile("/sys/fs/cgroup/memory.current", &current)) {
    size_t room = limit > current ? static_cast<size_t>(limit - current) : 0;
    if (room < available) available = room;
  }
  return available;
}

int64_t PageMemorySeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return now.tv_sec;
}
