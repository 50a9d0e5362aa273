/*
 * Starts detached pthreads and reads, narrows and restores a thread's CPU affinity.
 * StartWorkerThread hands name, body and argument to Run in one heap record, which Run copies and
 * frees before it calls the body. Around a binding, the mask from ThisThreadsProcessors goes to
 * BindThisThread and later to SetThisThreadsProcessors; nothing is kept here between calls.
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
  // At most 15 bytes go into the zeroed array, so the name stays terminated; a longer one is cut.
  std::strncpy(start->name, name, sizeof start->name - 1);
  // A new thread inherits the signal mask of the one that makes it.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&blocked, s);
  // Blocked before the thread exists, so the worker has no moment in which it could take one of
  // these signals.
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  pthread_t thread;
  const bool started = pthread_create(&thread, nullptr, Run, start) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // Once creation succeeds the record belongs to Run; only a failed start deletes it here.
  if (!started) {
    delete start;
    return false;
  }
  pthread_detach(thread);
  return true;
}

ThreadProcessors ThisThreadsProcessors() {
  ThreadProcessors p{};
  cpu_set_t set;
  CPU_ZERO(&set);
  static_assert(sizeof p.mask >= sizeof set);
  p.valid = pthread_getaffinity_np(pthread_self(), sizeof set, &set) == 0 && CPU_COUNT(&set) > 0;
  if (p.valid) std::memcpy(p.mask, &set, sizeof set);
  return p;
}

bool BindThisThread(const ThreadProcessors& from, uint32_t index) {
  if (!from.valid) return false;
  cpu_set_t set;
  std::memcpy(&set, from.mask, sizeof set);
  const int count = CPU_COUNT(&set);
  if (count <= 0) return false;
  int skip = static_cast<int>(index % static_cast<uint32_t>(count));
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    // skip counts down only at processors in the mask: with 2, 5 and 7 set, index 4 gives skip 1,
    // which passes 2 and binds 5.
    if (!CPU_ISSET(cpu, &set) || skip-- > 0) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
  }
  return false;
}

void SetThisThreadsProcessors(const ThreadProcessors& to) {
  if (!to.valid) return;
  cpu_set_t set;
  std::memcpy(&set, to.mask, sizeof set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

void YieldProcessorToOthers() {
  sched_yield();
}
