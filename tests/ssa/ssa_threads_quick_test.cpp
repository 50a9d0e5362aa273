// SsaSquare on several threads, small sizes (this program also runs under ThreadSanitizer): exact
// squares for uneven thread counts on every pointwise path, the inner level included, with cache
// blocks made small so that the transforms are shared out too; the polls as on one thread, and a
// cancel at any of them giving the same status with every block given back; refused thread blocks;
// a broken shift invariant met on a worker reported by the main thread.
#include <gtest/gtest.h>
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/process_state.h"
#include "base/status_codes.h"
#include "base/threads.h"
#include "square_harness.h"
#include "ssa/ssa_internal.h"
#include "ssa/ssa_threads.h"

namespace {

using namespace ssatest;

constexpr uint32_t kThreadCounts[] = {2, 3, 7, 16};

struct SsaOnThreads : ::testing::Test {
  uint64_t seed = supporttest::TestSeed();
  std::mt19937_64 rng{seed};
  // Teams at every size, and groups of a few elements: many chunks.
  void SetUp() override {
    SetSsaTeamMinimumLimbs(0);
    SetTransformGroupBytes(4096);
  }
  void TearDown() override {
    SsaSetThreads(1);
    SsaGiveBackThreadSpace();
    SetTransformGroupBytes(0);
    SetSsaTeamMinimumLimbs(UINT64_MAX);
    SetCancellationPoll(nullptr);
    SetPageBlockRefusalHook(nullptr);
    RunStatus = 0;
  }
};

TEST_F(SsaOnThreads, ExactOnEveryPointwisePath) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  struct Case {
    uint32_t L, kSel;
    Input kind;
  };
  // Schoolbook, fixed, Karatsuba core and the inner level (ModDW 320, 512, 800 and a forced inner k).
  const Case cases[] = {
      {1, 0, Input::AllOnes},          {129, 0, Input::AllOnes},         {1'000, 0, Input::Random},
      {100, 3, Input::Random},         {20'000, 0, Input::ZeroElements}, {100'000, 0, Input::Random},
      {129'024, 7, Input::Random},     {260'096, 7, Input::AllOnes},     {325'632, 7, Input::Random},
      {522'240, 0x27, Input::AllOnes}, {817'152, 7, Input::Random},
  };
  for (uint32_t threads : kThreadCounts) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    SsaSetThreads(threads);
    for (const Case& c : cases) SquareMatchesGmp(c.L, c.kind, c.kSel, rng);
  }
}

// The inner level's elements shared out with the cache blocks as they are built (no seam).
TEST_F(SsaOnThreads, InnerLevelWithTheBuiltInBlocks) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  SetTransformGroupBytes(0);
  for (uint32_t threads : {3u, 16u}) {
    SsaSetThreads(threads);
    SquareMatchesGmp(391'168, Input::Random, 7, rng);     // ModDW 384
    SquareMatchesGmp(1'046'528, Input::AllOnes, 7, rng);  // ModDW 1,024
  }
}

uint32_t g_polls = 0, g_cancelAt = 0, g_cancelWith = RunCancel;
void CountingPoll(uint32_t*, uint32_t* runStatus) {
  if (++g_polls == g_cancelAt) *runStatus = g_cancelWith;
}

bool SameProcessors(const ThreadProcessors& a, const ThreadProcessors& b) {
  return a.valid == b.valid && std::equal(std::begin(a.mask), std::end(a.mask), std::begin(b.mask));
}

// As many polls as on one thread; a cancel at the k-th stops the run there with its status. On
// every way out the main thread has its own processors back (a team binds it to one).
TEST_F(SsaOnThreads, PollsAndCancellationAsOnOneThread) {
  const ThreadProcessors own = ThisThreadsProcessors();
  const uint32_t L = 20'000;  // with the seam's small blocks, many groups in every sweep
  const SsaParameters p = ChooseSsaParameters(L, 0);
  const uint32_t perTransform = p.D / 2 * p.k;
  auto input = supporttest::MakeField((L + 31) / 32);
  for (uint32_t i = 1; i <= input[0]; ++i) input[i] = 0x9E37'79B9u * i;
  auto result = supporttest::MakeField(2 * input[0]);
  SetCancellationPoll(CountingPoll);
  const uint32_t cancels[] = {1,
                              2,
                              perTransform / 3,
                              perTransform,
                              perTransform + 1,
                              perTransform + 2,
                              perTransform + 77,
                              2 * perTransform + 1};
  for (uint32_t threads : {1u, 2u, 3u, 7u, 16u}) {
    SsaSetThreads(threads);
    g_polls = 0;
    g_cancelAt = 0;
    RunStatus = 0;
    uint32_t status = 99;
    SsaSquare(&status, result.data(), input.data(), 0);
    EXPECT_EQ(status, SquareDone) << threads << " threads";
    EXPECT_EQ(g_polls, 2 * perTransform + 1) << threads << " threads";
    EXPECT_TRUE(SameProcessors(ThisThreadsProcessors(), own)) << threads << " threads";
    for (uint32_t at : cancels) {
      g_polls = 0;
      g_cancelAt = at;
      g_cancelWith = at % 2 ? RunCancel : RunExit;
      RunStatus = 0;
      SsaSquare(&status, result.data(), input.data(), 0);
      EXPECT_EQ(status, g_cancelWith) << threads << " threads, cancelled at poll " << at;
      EXPECT_EQ(g_polls, at) << threads << " threads, cancelled at poll " << at;
      EXPECT_EQ(PageBlocksOutstanding(), 0u) << threads << " threads, cancelled at poll " << at;
      EXPECT_TRUE(SameProcessors(ThisThreadsProcessors(), own))
          << threads << " threads, cancelled at poll " << at;
    }
  }
}

// A transform on a team, stopped at its k-th poll, has done exactly the positions of the groups
// handed out before that poll: the state of a one-thread transform stopped a little earlier (at the
// start of that group), so the team follows the transform's own order of positions.
struct TransformArea {
  static constexpr uint32_t D = 1u << 12, M = 64;  // root 2^1
  std::vector<uint32_t> words;
  explicit TransformArea(std::mt19937_64& rng) : words(D + 1 + (D + 1) * (M + 1) + M + 8) {
    for (uint32_t i = 0; i <= D; ++i) words[i] = D + 1 + i * (M + 1);
    for (uint32_t i = 0; i < D; ++i) {
      uint32_t* e = words.data() + words[i];
      e[0] = M;
      for (uint32_t l = 1; l <= M; ++l) e[l] = static_cast<uint32_t>(rng());
    }
    words[words[D]] = 2 * M;
  }
  // The elements (the scratch element is no part of the result).
  std::vector<uint32_t> Elements() const {
    return {words.begin() + D + 1, words.begin() + D + 1 + D * (M + 1)};
  }
  uint32_t Run(bool forward, const SsaTeam* team) {
    const TransformSizes sizes{D, 64 * M / D, M};
    return forward ? ForwardTransform(words.data(), words.data(), sizes, false, true, team)
                   : InverseTransform(words.data(), words.data(), sizes, true, team);
  }
};

TEST_F(SsaOnThreads, TransformsOnATeamStopAfterTheGroupsHandedOut) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 values(seed);
  const TransformArea start(values);
  std::vector<std::vector<uint32_t>> spaces(7, std::vector<uint32_t>(2 * TransformArea::M + 8));
  SsaSetThreads(7);
  SsaTeam team{};
  team.count = 1 + SsaWorkersFor(7);
  for (uint32_t t = 0; t < team.count; ++t) {
    spaces[t][0] = 2 * TransformArea::M;
    team.space[t] = {spaces[t].data(), spaces[t].data() + 2 * TransformArea::M + 1};
  }
  SetCancellationPoll(CountingPoll);
  for (bool forward : {true, false}) {
    for (uint32_t at : {1u, 2u, 700u, 20'001u}) {
      TransformArea threaded = start;
      g_polls = 0;
      g_cancelAt = at;
      RunStatus = 0;
      EXPECT_EQ(threaded.Run(forward, &team), RunCancel);
      EXPECT_EQ(g_polls, at);
      bool found = false;
      for (uint32_t earlier = at; earlier + 200 > at && earlier >= 1 && !found; --earlier) {
        TransformArea alone = start;
        g_polls = 0;
        g_cancelAt = earlier;
        RunStatus = 0;
        alone.Run(forward, nullptr);
        found = alone.Elements() == threaded.Elements();
      }
      EXPECT_TRUE(found) << (forward ? "forward" : "inverse") << ", stopped at poll " << at;
    }
  }
  // Not stopped: the same transform on one thread and on the team.
  TransformArea alone = start, threaded = start;
  g_cancelAt = 0;
  RunStatus = 0;
  EXPECT_EQ(alone.Run(true, nullptr), RunGoOn);
  EXPECT_EQ(threaded.Run(true, &team), RunGoOn);
  EXPECT_TRUE(alone.Elements() == threaded.Elements());
}

// Refuses every block of the thread-space size after the first `g_grant` of them.
size_t g_threadBlockBytes = 0;
uint32_t g_grant = 0;
bool RefuseThreadBlocks(size_t bytes) {
  if (bytes != g_threadBlockBytes) return false;
  if (g_grant == 0) return true;
  --g_grant;
  return false;
}

TEST_F(SsaOnThreads, RefusedThreadBlocksMeanFewerThreads) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  const uint32_t L = 100'000;
  const uint32_t words = SsaThreadSpaceLimbs(L, 0);
  g_threadBlockBytes = size_t{words} * 4;
  SetPageBlockRefusalHook(RefuseThreadBlocks);
  SsaSetThreads(7);
  for (uint32_t granted : {0u, 1u, 4u}) {
    g_grant = granted;
    EXPECT_EQ(SsaTakeThreadSpace(words), 1 + granted);
    EXPECT_EQ(PageBlocksOutstanding(), granted);
    g_grant = 0;  // the run itself takes nothing more: it uses the action's blocks
    SquareMatchesGmp(L, Input::Random, 0, rng);
    SsaGiveBackThreadSpace();
    EXPECT_EQ(PageBlocksOutstanding(), 0u);
    // Without the action's blocks the run takes its own; refused, it runs on fewer threads.
    g_grant = granted;
    SquareMatchesGmp(L, Input::AllOnes, 0, rng);
  }
}

// A run takes no more threads than are set, when the action took blocks for more.
TEST_F(SsaOnThreads, ARunTakesNoMoreThreadsThanSet) {
  const uint32_t L = 100'000;
  const SsaParameters p = ChooseSsaParameters(L, 0);
  SsaSetThreads(7);
  ASSERT_EQ(SsaTakeThreadSpace(SsaThreadSpaceLimbs(L, 0)), 7u);
  for (uint32_t threads : {3u, 1u, 7u}) {
    SsaSetThreads(threads);
    SsaRunTeam run;
    SsaFormTeam(&run, p);
    EXPECT_EQ(run.team.count, threads);
    SsaDisbandTeam(&run);
  }
}

#if !defined(_WIN32)  // the workers seen through /proc
// The /proc/self/task folders of the pool's workers (threads named "ssa worker").
std::vector<std::filesystem::path> WorkerTasks() {
  std::vector<std::filesystem::path> tasks;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "ssa worker") tasks.push_back(task.path());
  }
  return tasks;
}

// Processor time (user + system, clock ticks) that the workers have used.
long WorkerTicks() {
  long ticks = 0;
  for (const auto& task : WorkerTasks()) {
    std::ifstream in(task / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::stringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 15 && fields >> field; ++i)
      if (i == 14 || i == 15) ticks += std::stol(field);
  }
  return ticks;
}

// The pool's workers block the signals that the program handles.
TEST_F(SsaOnThreads, WorkersBlockTheProgramsSignals) {
  ASSERT_EQ(SsaWorkersFor(5), 4u);
  uint32_t workers = 0;
  for (const auto& task : WorkerTasks()) {
    ++workers;
    std::ifstream status(task / "status");
    unsigned long long blocked = 0;
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
      EXPECT_TRUE(blocked >> (signal - 1) & 1) << "signal " << signal << " of " << task;
  }
  EXPECT_GE(workers, 4u);
}

// After a square the workers sleep: a second later they have used no processor time.
TEST_F(SsaOnThreads, IdleWorkersUseNoProcessorTime) {
  SsaSetThreads(16);
  SquareMatchesGmp(100'000, Input::Random, 0, rng);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const long before = WorkerTicks();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(WorkerTicks() - before, 0) << "ticks used by idle workers";
}

// A poll between the stages of a square that waits for a long time (a modal dialog): the workers,
// kept awake between stages, sleep after a few milliseconds all the same; the square then finishes.
long g_ticksWhilePollWaited = -1;
uint32_t g_pollCount = 0, g_waitAtPoll = 0;
void WaitingPoll(uint32_t*, uint32_t*) {
  if (++g_pollCount != g_waitAtPoll) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const long before = WorkerTicks();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  g_ticksWhilePollWaited = WorkerTicks() - before;
}

TEST_F(SsaOnThreads, WorkersSleepWhileAPollWaitsBetweenStages) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  const uint32_t L = 100'000;
  const SsaParameters p = ChooseSsaParameters(L, 0);
  g_waitAtPoll = p.D / 2 * p.k + 1;  // the poll between the transforms
  g_pollCount = 0;
  SetCancellationPoll(WaitingPoll);
  SsaSetThreads(16);
  SquareMatchesGmp(L, Input::Random, 0, rng);
  EXPECT_EQ(g_ticksWhilePollWaited, 0) << "ticks used by the workers while the poll waited";
}

#else  // Windows: the process's processor time, the workers' included

// Processor time (user + system, in 100 ns units) that the process has used.
uint64_t ProcessTime() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  const auto units = [](FILETIME t) { return uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime; };
  return units(kernel) + units(user);
}

// After a square the workers sleep: while the main thread sleeps for a second, the process uses
// no processor time to speak of (under 20 ms; sixteen spinning workers would use sixteen seconds).
TEST_F(SsaOnThreads, IdleWorkersUseNoProcessorTime) {
  SsaSetThreads(16);
  SquareMatchesGmp(100'000, Input::Random, 0, rng);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const uint64_t before = ProcessTime();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LT(ProcessTime() - before, 200'000u) << "100 ns units used while the workers were idle";
}

// 0 takes the processors of the process's affinity mask, not those of the machine.
TEST(SsaThreadCount, ZeroTakesTheProcessorsOfTheAffinityMask) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  SsaSetThreads(0);
  EXPECT_EQ(SsaThreads(), static_cast<uint32_t>(__builtin_popcountll(process)));
  const DWORD_PTR lowest = process & (~process + 1);
  if (lowest != process && SetProcessAffinityMask(GetCurrentProcess(), lowest)) {
    SsaSetThreads(0);
    EXPECT_EQ(SsaThreads(), 1u) << "on one processor of " << __builtin_popcountll(process);
    SetProcessAffinityMask(GetCurrentProcess(), process);
  }
  SsaSetThreads(1);
}

#endif

// A chunk that meets the broken shift invariant on a worker; the main thread's chunk waits until
// a worker has met it.
std::atomic<bool> g_workerShifted{false};
uint32_t* g_mainScratch = nullptr;
void BadShiftChunk(const void*, uint32_t, const SsaThreadSpace& space) {
  if (space.scratch == g_mainScratch) {
    for (int i = 0; i < 20'000 && !g_workerShifted.load(); ++i) std::this_thread::yield();
    return;
  }
  uint32_t e[4] = {3, 1, 2, 3};
  MulPow2(e, 97, space.scratch, 3);  // beyond n = 96
  g_workerShifted.store(true);
}

void RunBadShiftStage() {
  SsaSetThreads(4);
  static uint32_t scratch[4][16];
  SsaTeam team{};
  team.count = 1 + SsaWorkersFor(4);
  for (uint32_t t = 0; t < team.count; ++t) team.space[t] = {scratch[t], scratch[t] + 8};
  g_mainScratch = scratch[0];
  SsaRunChunks(team, team.count, 0, BadShiftChunk, nullptr);
}

TEST(SsaThreadsDeathTest, ShiftFaultOnAWorkerStopsTheProgram) {
  EXPECT_EXIT(
      {
        RunBadShiftStage();
        std::exit(0);  // not reached: the fault stops the program
      },
      ::testing::ExitedWithCode(3), "MulPow2 shift beyond the element size");
}

}  // namespace
