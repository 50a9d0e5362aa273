// Threads on Windows: CreateThread, the process's affinity mask, SwitchToThread. A thread's name is
// set with SetThreadDescription where the system has it (Windows 10 1607 and later), looked up at
// run time so that the program still starts on older systems.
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

void YieldProcessorToOthers() {
  SwitchToThread();
}
