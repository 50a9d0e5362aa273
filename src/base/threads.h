// The operating system's threads, as the SSA routine's worker pool needs them: how many processors
// the process may run on, starting a worker, binding a thread to one processor, and giving the
// processor away. threads.cpp has them on
// POSIX (pthreads), threads_win32.cpp on Windows.
#pragma once

#include <cstdint>

// The processors of the process's CPU affinity mask (on Windows those of its processor group);
// 1 when the system cannot tell.
uint32_t AffinityProcessorCount();

// Starts a detached thread that runs body(argument) and then ends. The thread carries `name` where
// the system names threads (as tools such as top and a debugger show it), and on POSIX it starts
// with SIGINT, SIGTERM, SIGHUP and SIGPIPE blocked, so that the program's signals stay with the
// main thread (Windows has no such signals: its console events come on a thread of their own).
// False when the system refuses a thread.
using ThreadBody = void (*)(uint32_t argument);
bool StartWorkerThread(const char* name, ThreadBody body, uint32_t argument);

// The processors that a thread may run on (its affinity mask), as saved and given back around a
// binding. `valid` is false where the system could not tell.
struct ThreadProcessors {
  uint64_t mask[16];  // processor p is bit p % 64 of mask[p / 64]
  bool valid;
};
ThreadProcessors ThisThreadsProcessors();

// Binds the calling thread to one processor of `from`: the index-th of them (modulo their count),
// counted from the lowest. False when `from` is not valid or the system refuses; the thread then
// runs wherever the system puts it.
bool BindThisThread(const ThreadProcessors& from, uint32_t index);

// Gives the calling thread the processors `to` (saved before a binding) back.
void SetThisThreadsProcessors(const ThreadProcessors& to);

// Lets another thread that is ready run on this processor (a thread that waits by spinning calls it
// when the team may outnumber the processors).
void YieldProcessorToOthers();
