// Actions 1-5 end to end through the log: the lines of every size in order, the reference rules,
// the mismatch messages after a corrupted product, cancellation at a chosen poll, refused storage,
// and the run notices for the status line. Every product is also checked against GMP through the
// run observer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/actions.h"
#include "actions/schedules.h"
#include "base/page_block.h"
#include "base/process_state.h"
#include "base/run_notice.h"
#include "ssa/ssa.h"
#include "support/gmp_oracle.h"
#include "support/log_lines.h"
#include "zel/zel.h"

namespace {

using Tokens = std::vector<std::string>;

// What the run observer does; reset before every test.
struct ObserverState {
  std::vector<std::string> faults;  // products that GMP does not confirm, inputs of the wrong form
  InputPattern pattern = InputPattern::Random;
  uint32_t corruptBits = 0;    // corrupt the product of this size ...
  uint8_t corruptAfter = 0;    // ... after this runner
  uint8_t cancelAfter = 0;     // the next poll after this runner reports a cancel
  uint32_t pollCountdown = 0;  // > 0: the poll of that number (from now) reports a cancel
  uint32_t polls = 0;
  bool optimalK = false;  // action 5's work block, else that of actions 1-4
};
ObserverState g_state;

void CheckInput() {
  supporttest::Mpz in(InputField), expected;
  const std::string where = " at " + std::to_string(InputBits) + " bits";
  switch (g_state.pattern) {
    case InputPattern::SingleOne:
      mpz_setbit(expected.v, InputBits - 1);
      if (mpz_cmp(in.v, expected.v) != 0) g_state.faults.push_back("input not 2^(bits-1)" + where);
      break;
    case InputPattern::AllOnes:
      mpz_setbit(expected.v, InputBits);
      mpz_sub_ui(expected.v, expected.v, 1);
      if (mpz_cmp(in.v, expected.v) != 0) g_state.faults.push_back("input not 2^bits - 1" + where);
      break;
    case InputPattern::Random:
      if (mpz_sizeinbase(in.v, 2) != InputBits)
        g_state.faults.push_back("random input of wrong length" + where);
      break;
  }
}

// The fields of the work block: input, product directly after it, the gap, the reference field.
void CheckLayout() {
  const bool k = g_state.optimalK;
  const uint32_t n = k ? OptimalKInputLimbs(InputBits) : ComparisonInputLimbs(InputBits);
  const uint32_t productLimbs = k ? 2 * n : 2 * n + 4096;
  const size_t gapBytes = k ? 10000 : 2500000;
  const char* productEnd = reinterpret_cast<const char*>(ProductField + 1 + productLimbs);
  if (InputField[0] != n || ProductField != InputField + 1 + n || ProductField[0] != productLimbs ||
      reinterpret_cast<const char*>(ReferenceField) != productEnd + gapBytes ||
      ReferenceField[0] != productLimbs)
    g_state.faults.push_back("work block laid out wrongly at " + std::to_string(InputBits) + " bits");
}

void Observe(uint8_t message) {
  CheckLayout();
  if (CalcReturnCode == 0) {
    supporttest::Mpz in(InputField), out(ProductField), square;
    mpz_mul(square.v, in.v, in.v);
    if (mpz_cmp(square.v, out.v) != 0)
      g_state.faults.push_back("wrong square from runner " + std::to_string(message) + " at " +
                               std::to_string(InputBits) + " bits");
    if (message == MsgClassicCycles || (message == MsgKaratsubaCycles && InputBits > 8000000) ||
        (message == MsgSsaCycles && InputBits > 40000000))
      CheckInput();
  }
  if (InputBits == g_state.corruptBits && message == g_state.corruptAfter) ProductField[1] ^= 1;
  if (message == g_state.cancelAfter) g_state.pollCountdown = 1;
}

void CountingPoll(uint32_t*, uint32_t* runStatus) {
  ++g_state.polls;
  if (g_state.pollCountdown > 0 && --g_state.pollCountdown == 0) *runStatus = RunCancel;
}

size_t g_allowedBytes = 0;
bool RefuseAll(size_t) {
  return true;
}
// Grants the action's own work block and the random generator's small state, nothing else.
bool RefuseAllButTheWorkBlock(size_t bytes) {
  return bytes != g_allowedBytes && bytes > 1024;
}

class Actions : public ::testing::Test {
 protected:
  void SetUp() override {
    supporttest::StartMemoryLog();
    g_state = ObserverState{};
    RunStatus = RunGoOn;
    CalcReturnCode = 0;
    SetRunObserver(Observe);
    SetCancellationPoll(CountingPoll);
    blocksBefore_ = PageBlocksOutstanding();
  }
  void TearDown() override {
    SsaSetThreads(1);
    SetRunObserver(nullptr);
    SetCancellationPoll(nullptr);
    SetPageBlockRefusalHook(nullptr);
    RunStatus = RunGoOn;
    EXPECT_EQ(PageBlocksOutstanding(), blocksBefore_) << "a work block was not released";
    for (const auto& fault : g_state.faults) ADD_FAILURE() << fault;
  }
  static Tokens RunComparison(uint32_t action, const std::vector<uint32_t>& schedule) {
    g_state.optimalK = false;
    const uint32_t mark = supporttest::LogMark();
    ComparisonAction(action, schedule.data());
    return supporttest::Tokens(supporttest::LogLinesSince(mark));
  }
  static Tokens RunOptimalK(const std::vector<uint32_t>& schedule) {
    g_state.optimalK = true;
    const uint32_t mark = supporttest::LogMark();
    OptimalKAction(schedule.data());
    return supporttest::Tokens(supporttest::LogLinesSince(mark));
  }
  size_t blocksBefore_ = 0;
};

// The lines of one size at which every method runs.
Tokens AllFour(uint32_t bits) {
  const std::string s = std::to_string(bits);
  return {"-", "C" + s, "K" + s, "T" + s, "S" + s};
}

Tokens Concat(std::initializer_list<Tokens> parts) {
  Tokens all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const Tokens kHeader3 = {"-", "Action 3:", "Test 4 algorithms with random input", "-"};

TEST_F(Actions, Action4RunsScheduleBWithoutAMismatch) {
  const uint32_t mark = supporttest::LogMark();
  Action4();
  const Tokens tokens = supporttest::Tokens(supporttest::LogLinesSince(mark));
  Tokens expected = {"-", "Action 4:", "Test 4 algorithms midsize input random", "-"};
  for (size_t i = 0; i < 140; ++i) {
    const Tokens size = AllFour(ScheduleB[i]);
    expected.insert(expected.end(), size.begin(), size.end());
  }
  expected.push_back("-");
  EXPECT_EQ(tokens, expected);
  EXPECT_EQ(CalcReturnCode, SquareDone);
  // Three products compared at every size (Karatsuba, Toom-3 and SSA with the classic one).
  EXPECT_EQ(ProductsCompared, 3u * 140);
  EXPECT_EQ(ProductsDiffered, 0u);
}

TEST_F(Actions, Actions1And2SquareTheirPatterns) {
  // 64 bits: 2^63 and 2^64 - 1; 185,344 bits lies above the direct random limit.
  const std::vector<uint32_t> schedule = {64, 90, 1024, 185344, 0};
  const Tokens sizes = Concat({AllFour(64), AllFour(90), AllFour(1024), AllFour(185344), {"-"}});
  g_state.pattern = InputPattern::SingleOne;
  EXPECT_EQ(RunComparison(1, schedule),
            Concat({{"-", "Action 1:", "Test 4 algorithms with one 1 rest zero"}, sizes}));
  g_state.pattern = InputPattern::AllOnes;
  EXPECT_EQ(RunComparison(2, schedule),
            Concat({{"-", "Action 2:", "Test 4 algorithms with all ones input"}, sizes}));
  EXPECT_EQ(CalcReturnCode, SquareDone);
}

TEST_F(Actions, Action3AboveTheClassicLimitTakesKaratsubaAsReference) {
  // 8,000,001 bits: no classic run; Toom-3 and SSA are compared with the Karatsuba product. A
  // corrupted Toom-3 product there shows that the comparison really takes place.
  g_state.corruptBits = 8000001;
  g_state.corruptAfter = MsgToom3Cycles;
  const uint32_t limbs = 2 * ComparisonInputLimbs(8000001) + 4096;
  EXPECT_EQ(RunComparison(3, {101, 185344, 8000001, 0}),
            Concat({kHeader3,
                    AllFour(101),
                    AllFour(185344),
                    {"-", "K8000001", "T8000001", "37/" + std::to_string(limbs), "S8000001", "-"}}));
  EXPECT_EQ(CalcReturnCode, SquareDone);
  // The Karatsuba product that becomes the reference is compared with nothing.
  EXPECT_EQ(ProductsCompared, 3u + 3u + 2u);
  EXPECT_EQ(ProductsDiffered, 1u);
}

// Every size of actions 1-4 starts from SsaK = SsaSel = 0: a forced pair left behind (k = 1 with an
// inner k of 9, which the SSA routine refuses at 11,776 bits) does not reach the SSA run.
TEST_F(Actions, EverySizeLetsTheSsaRoutineChooseItsParameters) {
  SsaK = 1;
  SsaSel = 9;
  g_state.pattern = InputPattern::AllOnes;
  EXPECT_EQ(RunComparison(2, {11776, 0}),
            Concat({{"-", "Action 2:", "Test 4 algorithms with all ones input"}, AllFour(11776), {"-"}}));
  EXPECT_EQ(CalcReturnCode, SquareDone);
  EXPECT_EQ(SsaK, 0u);
  EXPECT_EQ(SsaSel, 0u);
}

struct CorruptionCase {
  const char* name;
  uint8_t after;
  Tokens middle;      // the lines of the corrupted size (1024 bits, product of 2 * 33 + 4096 limbs)
  uint32_t compared;  // products compared in the three sizes, one of them found different
};

TEST_F(Actions, CorruptedProductsAreReported) {
  const CorruptionCase cases[] = {
      {"classic", MsgClassicCycles, {"-", "C1024", "K1024", "40"}, 3 + 1 + 3},
      {"Karatsuba", MsgKaratsubaCycles, {"-", "C1024", "K1024", "40"}, 3 + 1 + 3},
      {"Toom-3", MsgToom3Cycles, {"-", "C1024", "K1024", "T1024", "37/4162", "S1024"}, 9},
      {"SSA", MsgSsaCycles, {"-", "C1024", "K1024", "T1024", "S1024", "42/4162"}, 9},
  };
  for (const CorruptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_state.corruptBits = 1024;
    g_state.corruptAfter = c.after;
    // After a message 40 Toom-3 and SSA are skipped for that size only: the next size runs all four.
    EXPECT_EQ(RunComparison(3, {256, 1024, 2048, 0}),
              Concat({kHeader3, AllFour(256), c.middle, AllFour(2048), {"-"}}));
    EXPECT_EQ(CalcReturnCode, SquareDone);
    EXPECT_EQ(ProductsCompared, c.compared);
    EXPECT_EQ(ProductsDiffered, 1u);
    g_state.faults.clear();  // the corrupted product itself is no fault of the action
  }
}

struct CancelCase {
  const char* name;
  uint8_t cancelAfter;  // 0: cancel at the k-th poll counted from the start
  uint32_t pollNumber;
  Tokens sizeLines;
};

// 200,000 bits: the Karatsuba run pads to 8192 limbs and polls, so it can be cut short.
TEST_F(Actions, CancelEndsTheActionAfterItsSeparator) {
  const CancelCase cases[] = {
      {"classic, 10th poll", 0, 10, {"-"}},
      {"Karatsuba", MsgClassicCycles, 0, {"-", "C200000", "K200000"}},
      {"Toom-3 (never polls), seen by SSA", MsgKaratsubaCycles, 0, {"-", "C200000", "K200000", "T200000"}},
      {"SSA", MsgToom3Cycles, 0, {"-", "C200000", "K200000", "T200000"}},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_state = ObserverState{};
    g_state.cancelAfter = c.cancelAfter;
    g_state.pollCountdown = c.pollNumber;
    RunStatus = RunGoOn;
    CalcReturnCode = 0;
    EXPECT_EQ(RunComparison(3, {200000, 1024, 0}), Concat({kHeader3, c.sizeLines, {"-"}}));
    EXPECT_EQ(CalcReturnCode, RunCancel);
    EXPECT_EQ(PageBlocksOutstanding(), blocksBefore_);
  }
}

// From 80,000,000 bits only SSA runs; above that the block (m = 3) holds the reference field's
// length word but not its limbs, so nothing may copy into it. The SSA run is cancelled at its first
// poll, which keeps these sizes quick: no other method's line, no copy, code 10.
TEST_F(Actions, FromEightyMillionBitsOnlySsaRuns) {
  for (const uint32_t bits : {80000000u, 80000001u}) {
    SCOPED_TRACE(bits);
    g_state = ObserverState{};
    g_state.pattern = InputPattern::SingleOne;
    g_state.pollCountdown = 1;
    CalcReturnCode = 0;
    EXPECT_EQ(RunComparison(1, {bits, 1024, 0}),
              Tokens({"-", "Action 1:", "Test 4 algorithms with one 1 rest zero", "-", "-"}));
    EXPECT_EQ(g_state.polls, 1u);
    EXPECT_EQ(CalcReturnCode, RunCancel);
    EXPECT_EQ(PageBlocksOutstanding(), blocksBefore_);
  }
}

TEST_F(Actions, RefusedStorageEndsWithMessage81) {
  SetPageBlockRefusalHook(RefuseAll);
  EXPECT_EQ(RunComparison(3, {1024, 2048, 0}), Concat({kHeader3, {"-", "81/0", "-"}}));
  EXPECT_EQ(CalcReturnCode, SquareNoStorage);

  // The work block is granted, the Karatsuba run's own storage is not: its line is still written.
  g_state.pattern = InputPattern::AllOnes;
  g_allowedBytes = ComparisonBlockBytes(100000);
  SetPageBlockRefusalHook(RefuseAllButTheWorkBlock);
  CalcReturnCode = 0;
  EXPECT_EQ(RunComparison(2, {100000, 2048, 0}),
            Tokens({"-", "Action 2:", "Test 4 algorithms with all ones input", "-", "C100000", "K100000",
                    "81/0", "-"}));
  EXPECT_EQ(CalcReturnCode, SquareNoStorage);
}

// Refuses the request of that number (counted from 1, requests above 1,024 bytes only).
uint32_t g_refuseRequest = 0;
uint32_t g_requests = 0;
bool RefuseNumberedRequest(size_t bytes) {
  return bytes > 1024 && ++g_requests == g_refuseRequest;
}

// Grants one block of g_allowedBytes, refuses the next ones of that size.
bool RefuseThreadBlocks(size_t bytes) {
  return bytes == g_allowedBytes && ++g_requests > 1;
}

// With the work block granted, the Toom-3 run's storage (the third request: work block, Karatsuba,
// Toom-3) or the SSA run's (the fourth) refused: Toom-3 still logs its line, SSA does not; then
// message 81 and the closing separator, code 11.
TEST_F(Actions, RefusedStorageOfToomOrSsaEndsTheAction) {
  const std::pair<uint32_t, Tokens> cases[] = {
      {3, {"-", "C100000", "K100000", "T100000", "81/0", "-"}},
      {4, {"-", "C100000", "K100000", "T100000", "81/0", "-"}},
  };
  for (const auto& [request, sizeLines] : cases) {
    SCOPED_TRACE("request " + std::to_string(request));
    g_state.pattern = InputPattern::AllOnes;
    g_requests = 0;
    g_refuseRequest = request;
    SetPageBlockRefusalHook(RefuseNumberedRequest);
    CalcReturnCode = 0;
    EXPECT_EQ(RunComparison(2, {100000, 2048, 0}),
              Concat({{"-", "Action 2:", "Test 4 algorithms with all ones input"}, sizeLines}));
    EXPECT_EQ(CalcReturnCode, SquareNoStorage);
    EXPECT_EQ(g_requests, request);
  }
}

// With several SSA threads set, the count in use and the smallest size that runs on them follow the
// header lines, in an action where some size does; a refused thread block lowers the count, and an
// action whose sizes all stay on one thread (below some 1,540,000 bits) says nothing of threads.
// 2,000,000 bits is large enough to run on the threads (the observer checks the square).
TEST_F(Actions, SeveralSsaThreadsAreLoggedAfterTheHeader) {
  SsaSetThreads(3);
  g_state.pattern = InputPattern::AllOnes;
  EXPECT_EQ(RunComparison(2, {1024, 0}),
            Concat({{"-", "Action 2:", "Test 4 algorithms with all ones input"}, AllFour(1024), {"-"}}));
  const Tokens header = {"-", "Action 5:", "Input random generated via PRNG",
                         "Test SSA with optimal value of k & Sel", "-"};
  EXPECT_EQ(
      RunOptimalK({64, 2000000, 0}),
      Concat(
          {header, {"SSA runs on 3 threads", "SSA on threads from 2,000,000 bits", "S64", "S2000000", "-"}}));
  EXPECT_EQ(RunOptimalK({64, 1500000, 0}), Concat({header, {"S64", "S1500000", "-"}}));
  g_allowedBytes = size_t{SsaThreadSpaceLimbs(2000000, 0)} * 4;
  g_requests = 0;
  SetPageBlockRefusalHook(RefuseThreadBlocks);
  EXPECT_EQ(
      RunOptimalK({2000000, 0}),
      Concat({header, {"SSA runs on 2 threads", "SSA on threads from 2,000,000 bits", "S2000000", "-"}}));
  g_requests = 1;  // every thread block refused: the run is on one thread, and says nothing of threads
  EXPECT_EQ(RunOptimalK({2000000, 0}), Concat({header, {"S2000000", "-"}}));
  SetPageBlockRefusalHook(nullptr);
  SsaSetThreads(1);
  EXPECT_EQ(RunOptimalK({64, 0}), Concat({header, {"S64", "-"}}));
  EXPECT_EQ(CalcReturnCode, 0u);
}

// A machine whose memory is the pages of the blocks handed out and a fixed room beside them.
size_t g_machineBytes = 0;
size_t MachineRoom() {
  const size_t used = PageBlockBytesOutstanding();
  return used < g_machineBytes ? g_machineBytes - used : 0;
}

// The threads' blocks leave room for the schedule's largest size: with room for that size and two
// and a half thread blocks, eight threads asked for become three, and the run gets its storage (before,
// the seven blocks took the room and the action ended with "Insufficient storage").
TEST_F(Actions, ThreadBlocksLeaveTheLargestRunItsStorage) {
  const uint32_t bits = 4194304;
  const size_t threadBlock = PageBlockFootprint(size_t{SsaThreadSpaceLimbs(bits, 0)} * 4);
  const size_t run = PageBlockFootprint(OptimalKBlockBytes(bits)) + PageBlockFootprint(SsaWorkBytes(bits, 0));
  const size_t margin = size_t{64} << 20;  // what a grant leaves the machine
  g_machineBytes = PageBlockBytesOutstanding() + margin + run + threadBlock * 5 / 2;
  SetPageBlockAvailableSource(MachineRoom);
  SsaSetThreads(8);
  const Tokens header = {"-", "Action 5:", "Input random generated via PRNG",
                         "Test SSA with optimal value of k & Sel", "-"};
  EXPECT_EQ(
      RunOptimalK({64, bits, 0}),
      Concat(
          {header, {"SSA runs on 3 threads", "SSA on threads from 4,194,304 bits", "S64", "S4194304", "-"}}));
  EXPECT_EQ(CalcReturnCode, SquareDone);
  SetPageBlockAvailableSource(nullptr);
}

TEST_F(Actions, Action5SquaresEachSizeWithSsaOnly) {
  const Tokens header = {"-", "Action 5:", "Input random generated via PRNG",
                         "Test SSA with optimal value of k & Sel", "-"};
  ProductsCompared = ProductsDiffered = 7;  // left by an earlier action
  EXPECT_EQ(RunOptimalK({64, 1024, 1536, 200000, 0}),
            Concat({header, {"S64", "S1024", "S1536", "S200000", "-"}}));
  EXPECT_EQ(CalcReturnCode, SquareDone);
  EXPECT_EQ(ProductsCompared, 0u);
  EXPECT_EQ(ProductsDiffered, 0u);

  // Refused work block: message 81 with the product's 2n limbs, then the closing separator.
  SetPageBlockRefusalHook(RefuseAll);
  EXPECT_EQ(RunOptimalK({100000, 0}), Concat({header, {"81/6250", "-"}}));
  EXPECT_EQ(CalcReturnCode, SquareNoStorage);

  // The SSA routine's own storage refused: 81, an extra separator, the closing separator.
  g_allowedBytes = OptimalKBlockBytes(100000);
  SetPageBlockRefusalHook(RefuseAllButTheWorkBlock);
  EXPECT_EQ(RunOptimalK({100000, 200000, 0}), Concat({header, {"81/6250", "-", "-"}}));
  EXPECT_EQ(CalcReturnCode, SquareNoStorage);

  // A cancel in the SSA run: no cycle line, the closing separator, code 10.
  SetPageBlockRefusalHook(nullptr);
  g_state.pollCountdown = 3;
  EXPECT_EQ(RunOptimalK({100000, 200000, 0}), Concat({header, {"-"}}));
  EXPECT_EQ(CalcReturnCode, RunCancel);
}

// The status line learns what runs next from the run notices: one when the input of a size is made,
// then one before each timed run, with the method and the size. "=m" marks the run of cycle message
// m, seen by the run observer after it.
std::vector<std::string> g_events;
void RecordNotice(RunMethod method, uint32_t bits) {
  g_events.push_back(std::string(1, "ICKTS"[static_cast<int>(method)]) + std::to_string(bits));
}
void RecordRun(uint8_t message) {
  g_events.push_back("=" + std::to_string(message));
  if (message == g_state.cancelAfter) g_state.pollCountdown = 1;
}

TEST_F(Actions, ANoticeComesBeforeEachTimedRunWithItsMethodAndSize) {
  g_events.clear();
  SetRunNoticeHook(RecordNotice);
  SetRunObserver(RecordRun);
  RunComparison(3, {101, 0});
  g_state.pollCountdown = 1;  // at 80,000,001 bits only SSA runs; cancelled at its first poll
  RunComparison(1, {80000001, 0});
  CalcReturnCode = 0;
  RunOptimalK({64, 0});
  SetRunNoticeHook(nullptr);
  EXPECT_EQ(g_events, Tokens({"I101", "C101", "=26", "K101", "=28", "T101", "=29", "S101", "=27",  //
                              "I80000001", "S80000001", "=27",                                     //
                              "I64", "S64", "=27"}));
}

TEST(ActionBlocks, SizesFollowTheLayout) {
  // 64 bits: n = 3, product and reference fields of 4102 limbs.
  EXPECT_EQ(ComparisonInputLimbs(64), 3u);
  EXPECT_EQ(ComparisonBlockBytes(64), 4u * (5 * 3 + 3) + 32768 + 3000000);
  EXPECT_EQ(ComparisonBlockBytes(80000000), 4ull * (5 * 2500001ull + 3) + 32768 + 3000000);
  EXPECT_EQ(ComparisonBlockBytes(80000001), 4ull * (3 * 2500002ull + 3) + 32768 + 3000000);
  EXPECT_EQ(ComparisonBlockBytes(3037000480u), 1141907972ull);  // the largest block of schedule A
  EXPECT_EQ(OptimalKInputLimbs(3321929), 103811u);
  EXPECT_EQ(OptimalKBlockBytes(2145386496u), 1340876572ull);  // the largest block of schedule C
}

// The method limits, inclusive: classic runs up to 8,000,000 bits and Karatsuba up to 40,000,000.
// At each limit and one bit above it the first runner to start tells: it is cancelled at its first
// poll (Toom-3, which never polls, is refused its storage instead), so each size takes milliseconds.
void NoticeAndStopAtOnce(RunMethod method, uint32_t bits) {
  RecordNotice(method, bits);
  if (method == RunMethod::kToom3) SetPageBlockRefusalHook(RefuseAll);
  if (method != RunMethod::kInput) g_state.pollCountdown = 1;
}

TEST_F(Actions, TheMethodLimitsHoldAtTheirSizesAndOneBitAbove) {
  struct Row {
    uint32_t limit;
    const char* atLimit;   // the first runner at the limit ...
    const char* oneAbove;  // ... and one bit above it
  } const rows[] = {{8000000, "C", "K"}, {40000000, "K", "T"}};
  SetRunNoticeHook(NoticeAndStopAtOnce);
  for (const Row& row : rows) {
    for (const uint32_t bits : {row.limit, row.limit + 1}) {
      SCOPED_TRACE(bits);
      g_events.clear();
      g_state.pollCountdown = 0;
      RunStatus = RunGoOn;
      RunComparison(3, {bits, 0});
      SetPageBlockRefusalHook(nullptr);
      const std::string first = bits == row.limit ? row.atLimit : row.oneAbove;
      EXPECT_EQ(g_events, Tokens({"I" + std::to_string(bits), first + std::to_string(bits)}));
      EXPECT_NE(CalcReturnCode, SquareDone);
    }
  }
  SetRunNoticeHook(nullptr);
}

}  // namespace
