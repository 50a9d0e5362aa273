// The operating system's threads, as the SSA routine's worker pool needs them: how many processors
// the process may run on, starting a worker, and giving the processor away. threads.cpp has them on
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

// Lets another thread that is ready run on this processor (a thread that waits by spinning calls it
// when the team may outnumber the processors).
void YieldProcessorToOthers();
