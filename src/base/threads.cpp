/*
 * Starts detached workers on pthreads: StartWorkerThread packs body, argument and name into a heap
 * Start, which Run unpacks on the new thread.
 */
#include "base/threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <cstring>
#include <initializer_list>

namespace {

struct Start {
  ThreadBody body;
  uint32_t argument;
  char name[16];  // the system keeps 15 characters
};

void* Run(void* start) {
  // Copied first, so that the heap block is already gone while the body runs.
  const Start s = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  pthread_setname_np(pthread_self(), s.name);
  s.body(s.argument);
  return nullptr;
}

}  // namespace

uint32_t AffinityProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<uint32_t>(count) : 1;
}

bool StartWorkerThread(const char* name, ThreadBody body, uint32_t argument) {
  Start* start = new Start{body, argument, {}};
  // The {} zeroed the name and at most 15 characters are copied, so the last byte stays a
  // terminator.
  std::strncpy(start->name, name, sizeof start->name - 1);
  // A new thread inherits the signal mask of the one that makes it.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&blocked, s);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  pthread_t thread;
  const bool started = pthread_create(&thread, nullptr, Run, start) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!started) {
    // No thread took the block over; after a successful start only Run may delete it.
    delete start;
    return false;
  }
  pthread_detach(thread);
  return true;
}

void YieldProcessorToOthers() {
  sched_yield();
}
