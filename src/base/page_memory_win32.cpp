// Page memory on Windows: VirtualAlloc commits zero-filled pages, VirtualProtect makes the guard
// page, and the available figure is the physical memory GlobalMemoryStatusEx reports as free (what
// a request can take without the machine paging it out again at once).
#include <windows.h>

#include "base/page_memory.h"

void* PageMemoryMap(size_t length) {
  return VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// Committed pages are made when first touched already, by the thread that touches them. (Large pages
// need the lock-pages privilege, which a desktop user does not hold.)
void* PageMemoryMapOnTouch(size_t length) {
  return PageMemoryMap(length);
}

void PageMemoryUnmap(void* base, size_t) {
  VirtualFree(base, 0, MEM_RELEASE);
}

bool PageMemoryProtectNone(void* base, size_t length) {
  DWORD previous = 0;
  return VirtualProtect(base, length, PAGE_NOACCESS, &previous) != 0;
}

bool PageMemoryCanReserve(size_t length) {
  void* base = VirtualAlloc(nullptr, length, MEM_RESERVE, PAGE_NOACCESS);
  if (!base) return false;
  VirtualFree(base, 0, MEM_RELEASE);
  return true;
}

size_t PageMemoryPageSize() {
  static const size_t size = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<size_t>(info.dwPageSize);
  }();
  return size;
}

size_t PageMemorySystemAvailable() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return SIZE_MAX;
  uint64_t available = status.ullAvailPhys;
  // A 64-bit process's address space is never the limit, but the commit charge may be.
  if (status.ullAvailPageFile < available) available = status.ullAvailPageFile;
  return static_cast<size_t>(available);
}

int64_t PageMemorySeconds() {
  return static_cast<int64_t>(GetTickCount64() / 1000);
}
