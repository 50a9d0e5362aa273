// Threads on Windows: CreateThread, the process's affinity mask, SetThreadAffinityMask, SwitchToThread. A
// thread's name is set with SetThreadDescription where the system has it (Windows 10 1607 and later), looked
// up at run time so that the program still starts on older systems.
#include <windows.h>

#include "base/threads.h"

namespace {

struct Start {
  ThreadBody body;
  uint32_t argument;
  wchar_t name[32];
};

using SetDescription = HRESULT(WINAPI*)(HANDLE thread, PCWSTR description);

DWORD WINAPI Run(void* start) {
  const Start s = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  if (HMODULE kernel = GetModuleHandleA("kernel32.dll")) {
    if (auto set = reinterpret_cast<SetDescription>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription"))))
      set(GetCurrentThread(), s.name);
  }
  s.body(s.argument);
  return 0;
}

}  // namespace

uint32_t AffinityProcessorCount() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  return static_cast<uint32_t>(__builtin_popcountll(process));
}

bool StartWorkerThread(const char* name, ThreadBody body, uint32_t argument) {
  Start* start = new Start{body, argument, {}};
  for (size_t i = 0; i + 1 < sizeof start->name / sizeof start->name[0] && name[i]; ++i)
    start->name[i] = static_cast<unsigned char>(name[i]);
  HANDLE thread = CreateThread(nullptr, 0, Run, start, 0, nullptr);
  if (!thread) {
    delete start;
    return false;
  }
  CloseHandle(thread);
  return true;
}

// A thread's own mask cannot be read on its own; a thread that has not been bound has its process's.
ThreadProcessors ThisThreadsProcessors() {
  ThreadProcessors p{};
  DWORD_PTR process = 0, system = 0;
  p.valid = GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0;
  p.mask[0] = process;
  return p;
}

bool BindThisThread(const ThreadProcessors& from, uint32_t index) {
  const uint64_t mask = from.mask[0];
  if (!from.valid || mask == 0) return false;
  uint32_t skip = index % static_cast<uint32_t>(__builtin_popcountll(mask));
  for (uint32_t p = 0; p < 64; ++p) {
    if (!(mask >> p & 1) || skip-- > 0) continue;
    return SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << p) != 0;
  }
  return false;
}

void SetThisThreadsProcessors(const ThreadProcessors& to) {
  if (to.valid && to.mask[0] != 0)
    SetThreadAffinityMask(GetCurrentThread(), static_cast<DWORD_PTR>(to.mask[0]));
}

void YieldProcessorToOthers() {
  SwitchToThread();
}
