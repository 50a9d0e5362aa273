// Inside the SSA library: the team of threads that one run spreads its independent work over.
//
// Thread 0 is the program's main thread, the one that called SsaSquare; threads 1 .. count-1 are
// pool workers. The pool is started once (workers are added when a larger team is first asked for)
// and kept; between runs its workers wait on an atomic word (the pool's generation counter, through
// std::atomic::wait), and between the stages of a run they spin for a bounded time; they block
// SIGINT, SIGTERM, SIGHUP and SIGPIPE. Worker i is bound to the i-th processor of the process's
// affinity mask, and the main thread to the first one while it leads a team. Workers never poll,
// log or touch the window system.
#pragma once

#include <cstdint>

constexpr uint32_t SsaMaxThreads = 256;

// One thread's scratch element (room for 2 ModDW limbs and the gap behind it) and work space: the
// run's own for thread 0, a page block of its own for every other thread.
struct SsaThreadSpace {
  uint32_t* scratch;
  uint32_t* workSpace;
};

struct SsaTeam {
  uint32_t count;  // >= 1
  SsaThreadSpace space[SsaMaxThreads];
};

// Runs chunk(job, c, space) for c = 0 .. count-1 on the team; every thread claims the next chunk
// handed out, so the chunks start in increasing order. With pollsPerChunk > 0 the main thread calls
// the cancellation poll that many times before it hands out each chunk, one chunk after another and
// at most a few chunks per thread ahead of the work; a poll that leaves RunStatus non-zero hands out
// nothing more, the chunks already handed out are finished, and RunStatus is returned (else 0).
// A broken element-shift invariant met on a worker is reported here, on the main thread.
using SsaChunkFn = void (*)(const void* job, uint32_t chunk, const SsaThreadSpace& space);
uint32_t SsaRunChunks(const SsaTeam& team, uint32_t count, uint32_t pollsPerChunk, SsaChunkFn chunk,
                      const void* job);

// Workers 1 .. workers wait for the stages of the square that runs now by spinning (each for a
// bounded time without a new stage), sleeping ones woken now, and the calling (main) thread is bound
// to the first processor; 0 when the square ends: they sleep, and the main thread has its own
// processors back.
void SsaKeepWorkersAwake(uint32_t workers);

// Workers that the pool can give a team of `wanted` threads (started now if need be): at most
// wanted - 1, fewer when the system refuses a thread.
uint32_t SsaWorkersFor(uint32_t wanted);

// The element shifts call this with a shift c outside their range (n the element's bit size; wide:
// MulPow2Wide's range n .. 2n). On the main thread it logs the broken invariant as the shifts always
// have and stops the program; on a worker it records the first such fault and returns true, the
// shift leaves the element alone, and SsaRunChunks reports the fault when the chunks are done.
bool SsaShiftOutOfRange(uint32_t c, uint32_t n, bool wide);

// The team of one run with parameters p: the extra threads on the blocks that the action took
// (SsaTakeThreadSpace) when they are large enough, else on blocks taken for this run alone, which
// SsaDisbandTeam gives back; fewer threads when blocks or threads are refused. The caller then puts
// thread 0 on the run's own scratch and work space (team.space[0]). From the forming to the
// disbanding the team's workers are kept awake between stages (SsaKeepWorkersAwake).
struct SsaRunTeam {
  SsaTeam team;
  void* ownBlocks[SsaMaxThreads];
  uint32_t ownCount;
};
void SsaFormTeam(SsaRunTeam* run, const SsaParameters& p);
void SsaDisbandTeam(SsaRunTeam* run);
// True when a run with parameters p is large enough to be shared out (see SsaSharesOut).
bool SsaRunIsSharedOut(const SsaParameters& p);
// Test seam: runs whose D (ModDW + 1) limbs of elements are fewer than this stay on one thread
// (UINT64_MAX: the built-in 262,144).
void SetSsaTeamMinimumLimbs(uint64_t limbs);
