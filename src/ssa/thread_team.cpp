// The worker pool of the SSA routine and the chunk hand-out of one stage.
//
// A stage is a job of `count` chunks. The main thread hands chunks out by raising `handed` (after
// its polls, when the stage polls), and every thread of the team, the main one included, claims the
// next handed-out chunk by raising `next` and counts it in `done` when it is finished. `limit` is the
// end of the hand-out: `count`, or the chunks handed out when a poll reported a cancellation. The
// main thread leaves the stage when every handed-out chunk is done and every worker that joined has
// left it, so the job on its stack outlives every access to it; a worker that wakes after the job
// has ended no longer finds it.
//
// Waiting. Between squares the workers sleep. While a square runs on a team (from the team's
// forming, which wakes them, to its disbanding) its workers wait for the next stage by spinning, so
// that none starts a stage late: woken from sleep a worker took its first chunk 46 us late in the
// median and up to 10 ms late (12 threads at 8,388,608 and 134,217,728 bits, most stages), spinning
// 2 us. The spinning is bounded: a worker that has seen no new stage for kAwakeMicroseconds (a poll
// between stages can open a modal dialog) sleeps until the next one. The bound is short because a
// worker that shares its core with other work loses the scheduler's preference for a thread that
// wakes up the longer it spins: at 8,388,608 bits on 12 cores, two of them busy with other work,
// squares took 13.2 and 11.6 ms (median of 7) spinning up to 5 ms, 8.0 and 7.8 ms up to 200 us.
//
// Processors. Worker i is bound to the i-th processor of the process's affinity mask (modulo their
// count), and the main thread to the first one while a square runs on a team (its own processors
// are given back when the team disbands). Left to itself, a scheduler that packs the threads of a
// lightly loaded machine onto few processors put a team that woke after some 100 ms of one-thread
// work onto 7 of 11 processors, two threads to a processor, for the whole square (33,554,432 bits
// on 11 threads after a GMP square: 25-29 ms in the median, bound 19-21 ms; 8,388,608 bits: 8.0-8.7
// ms, bound 5.8-6.1).
#include <atomic>
#include <chrono>
#include <mutex>

#include "base/fatal.h"
#include "base/process_state.h"
#include "base/status_codes.h"
#include "base/threads.h"
#include "log/log.h"
#include "ssa/ssa.h"
#include "ssa/ssa_threads.h"

namespace {

// The shift and the element size are logged under message 53 before the stop.
constexpr uint8_t kMessageShiftOutOfRange = MsgAction6;

struct Job {
  SsaChunkFn chunk;
  const void* context;
  const SsaTeam* team;
  std::atomic<uint32_t> handed{0}, next{0}, limit{0}, done{0};
};

// The pool's state lives on the heap and is never destroyed: workers may still wait on it while the
// process ends. A new job raises `generation`, which wakes every sleeping worker at once (one futex
// wake, no mutex for them to queue on). A worker counts itself in `active` before it looks at `job`,
// and the main thread clears `job` before it waits for `active` to fall to 0: so a worker either is
// waited for or finds no job (both sides in sequentially consistent order).
struct Pool {
  std::mutex mutex;  // starting threads
  std::atomic<uint32_t> generation{0};
  std::atomic<Job*> job{nullptr};
  std::atomic<uint32_t> jobWorkers{0};  // workers 1 .. jobWorkers take part in the job
  std::atomic<uint32_t> active{0};
  std::atomic<uint32_t> awake{0};  // workers 1 .. awake spin between the stages of the running square
  uint32_t started = 0;
  ThreadProcessors processors{};  // the main thread's, when the first worker started
  ThreadProcessors mainOwn{};     // the main thread's, given back when a team disbands
};
Pool& ThePool() {
  static Pool* pool = new Pool();
  return *pool;
}

thread_local bool t_onWorker = false;

// The first broken shift invariant met on a worker: claimed, then its figures, then published.
std::atomic<bool> g_faultClaimed{false}, g_faulted{false};
uint32_t g_faultShift = 0, g_faultSize = 0;
bool g_faultWide = false;

uint32_t g_requested = 1;

// The report of a broken shift invariant, as the shifts have always given it.
[[noreturn]] void ReportShiftFault(uint32_t c, uint32_t n, bool wide) {
  if (!wide) {
    LogWriter(kMessageShiftOutOfRange, c);
    LogWriter(kMessageShiftOutOfRange, n);
    FatalStop("MulPow2 shift beyond the element size");
  }
  FatalStop("MulPow2Wide shift outside n .. 2n");
}

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits a little by spinning, then by giving the processor away (the team may outnumber the cores).
struct Backoff {
  uint32_t spins = 0;
  void Wait() {
    if (++spins < 64)
      Pause();
    else
      YieldProcessorToOthers();
  }
};

// Claims the next handed-out chunk; false when the hand-out has ended and everything is claimed.
bool Claim(Job& job, uint32_t* chunk) {
  Backoff backoff;
  for (;;) {
    uint32_t n = job.next.load(std::memory_order_relaxed);
    if (n >= job.limit.load(std::memory_order_acquire)) return false;
    if (n < job.handed.load(std::memory_order_acquire)) {
      if (job.next.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) {
        *chunk = n;
        return true;
      }
      continue;
    }
    backoff.Wait();
  }
}

void WorkOn(Job& job, uint32_t thread) {
  uint32_t c;
  const SsaThreadSpace& space = job.team->space[thread];
  while (Claim(job, &c)) {
    job.chunk(job.context, c, space);
    job.done.fetch_add(1, std::memory_order_release);
  }
}

// A worker outside a square's team spins this many pauses (some 100 us) before it sleeps; one of the
// team spins for up to kAwakeMicroseconds more without a new stage.
constexpr uint32_t kSpinsBeforeSleep = 2000;
constexpr int64_t kAwakeMicroseconds = 200;

int64_t Microseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Spins until the generation moves on from `seen` or the wait is long enough to sleep instead.
void SpinForNextStage(Pool& pool, uint32_t index, uint32_t seen) {
  int64_t since = 0;
  for (uint32_t i = 1; pool.generation.load(std::memory_order_relaxed) == seen; ++i) {
    Pause();
    if (i < kSpinsBeforeSleep || i % 64 != 0) continue;
    if (index > pool.awake.load(std::memory_order_relaxed)) return;
    const int64_t now = Microseconds();
    if (since == 0) since = now;
    if (now - since > kAwakeMicroseconds) return;
  }
}

void WorkerMain(uint32_t index) {
  t_onWorker = true;
  Pool& pool = ThePool();
  BindThisThread(pool.processors, index);
  uint32_t seen = 0;
  for (;;) {
    SpinForNextStage(pool, index, seen);
    pool.generation.wait(seen, std::memory_order_acquire);
    seen = pool.generation.load(std::memory_order_acquire);
    pool.active.fetch_add(1, std::memory_order_seq_cst);
    Job* job = pool.job.load(std::memory_order_seq_cst);
    if (job && index <= pool.jobWorkers.load(std::memory_order_acquire)) WorkOn(*job, index);
    pool.active.fetch_sub(1, std::memory_order_release);
  }
}

}  // namespace

void SsaSetThreads(uint32_t threads) {
  if (threads == 0) threads = AffinityProcessorCount();
  g_requested = threads < SsaMaxThreads ? threads : SsaMaxThreads;
}

uint32_t SsaThreads() {
  return g_requested;
}

uint32_t SsaWorkersFor(uint32_t wanted) {
  if (wanted > SsaMaxThreads) wanted = SsaMaxThreads;
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  if (pool.started == 0 && wanted > 1) pool.processors = ThisThreadsProcessors();
  // The workers block the program's signals, which stay with the main thread.
  while (pool.started + 1 < wanted && StartWorkerThread("ssa worker", WorkerMain, pool.started + 1))
    ++pool.started;
  return wanted - 1 < pool.started ? wanted - 1 : pool.started;
}

void SsaKeepWorkersAwake(uint32_t workers) {
  Pool& pool = ThePool();
  pool.awake.store(workers, std::memory_order_relaxed);
  if (workers == 0) {
    SetThisThreadsProcessors(pool.mainOwn);
    return;
  }
  // A new generation without a job: sleeping workers wake and spin for the first stage. The main
  // thread is bound after the wake, which it does not delay.
  pool.generation.fetch_add(1, std::memory_order_release);
  pool.generation.notify_all();
  pool.mainOwn = ThisThreadsProcessors();
  BindThisThread(pool.processors, 0);
}

uint32_t SsaRunChunks(const SsaTeam& team, uint32_t count, uint32_t pollsPerChunk, SsaChunkFn chunk,
                      const void* context) {
  Job job;
  job.chunk = chunk;
  job.context = context;
  job.team = &team;
  job.limit.store(count, std::memory_order_relaxed);
  const uint32_t workers = team.count - 1;
  if (pollsPerChunk == 0) job.handed.store(count, std::memory_order_relaxed);
  Pool& pool = ThePool();
  if (workers > 0) {
    pool.jobWorkers.store(workers, std::memory_order_relaxed);
    pool.job.store(&job, std::memory_order_release);
    pool.generation.fetch_add(1, std::memory_order_release);
    pool.generation.notify_all();
  }

  // Hand out (polling) up to `window` chunks ahead of those done, and work on them meanwhile.
  const uint32_t window = 2 * team.count;
  uint32_t status = RunGoOn;
  uint32_t handed = job.handed.load(std::memory_order_relaxed);
  Backoff backoff;
  for (;;) {
    while (status == RunGoOn && handed < count &&
           handed - job.done.load(std::memory_order_acquire) < window) {
      for (uint32_t i = 0; i < pollsPerChunk && status == RunGoOn; ++i) {
        CancellationPoll();
        status = RunStatus;
      }
      if (status != RunGoOn) {
        job.limit.store(handed, std::memory_order_release);
        break;
      }
      job.handed.store(++handed, std::memory_order_release);
    }
    uint32_t n = job.next.load(std::memory_order_relaxed);
    if (n >= job.limit.load(std::memory_order_relaxed)) break;
    if (n < handed && job.next.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) {
      job.chunk(job.context, n, team.space[0]);
      job.done.fetch_add(1, std::memory_order_release);
      backoff.spins = 0;
    } else if (n >= handed) {
      backoff.Wait();  // everything handed out is claimed; wait for room in the window
    }
  }
  while (job.done.load(std::memory_order_acquire) < handed) backoff.Wait();
  if (workers > 0) {
    pool.job.store(nullptr, std::memory_order_seq_cst);
    while (pool.active.load(std::memory_order_seq_cst) != 0) backoff.Wait();
  }

  if (g_faulted.load(std::memory_order_acquire)) ReportShiftFault(g_faultShift, g_faultSize, g_faultWide);
  return status;
}

bool SsaShiftOutOfRange(uint32_t c, uint32_t n, bool wide) {
  if (!t_onWorker) ReportShiftFault(c, n, wide);
  if (!g_faultClaimed.exchange(true, std::memory_order_relaxed)) {
    g_faultShift = c;
    g_faultSize = n;
    g_faultWide = wide;
    g_faulted.store(true, std::memory_order_release);
  }
  return true;
}
