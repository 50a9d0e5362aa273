// Actions 1-4: for each size of a schedule, one input squared by every method allowed at that size
// (classic, Karatsuba, Toom-3, SSA, in that order), each product compared with the first one
// obtained at that size.
//
// Work block of one size, n = (bits + 63) / 32 input limbs, P = 2n + 4096 product limbs:
//   InputField      1 + n words
//   ProductField    1 + P words, directly after the input
//   gap             2,500,000 bytes
//   ReferenceField  1 + P words
// The block is 4 (m n + 3) + 32,768 + 3,000,000 bytes: m = 5 covers all three fields with 500,000
// bytes to spare; above 80,000,000 bits m = 3 keeps only the reference field's length word inside
// the block, and at those sizes only SSA runs and nothing is compared or copied.
//
// The reference is the product of the first method that ran: classic up to 8,000,000 bits,
// Karatsuba above that up to 40,000,000, Toom-3 above that below 80,000,000. A method's product is
// copied into the reference and compared only when that method ran at this size. Every comparison
// of a product with a reference from an earlier method counts in ProductsCompared, every one that
// finds them different (a NOT EQUAL line) in ProductsDiffered.
#include "actions/actions.h"
#include "actions/run_observer.h"
#include "actions/schedules.h"
#include "base/page_block.h"
#include "base/process_state.h"
#include "base/run_notice.h"
#include "log/log.h"
#include "zel/zel.h"

namespace {

constexpr uint32_t ClassicLimitBits = 8000000;     // classic runs at and below
constexpr uint32_t KaratsubaLimitBits = 40000000;  // Karatsuba runs at and below
constexpr uint32_t Toom3LimitBits = 80000000;      // Toom-3 runs below
constexpr uint32_t CompareLimitBits = 80000000;    // products are compared below
constexpr uint32_t FullBlockLimitBits = 80000000;  // m = 5 at and below, 3 above
constexpr uint32_t ProductSpareLimbs = 4096;
constexpr size_t GapBytes = 2500000;

struct ActionHeader {
  uint8_t actionMessage;
  uint8_t titleMessage;
  bool secondSeparator;
  InputPattern pattern;
};

constexpr ActionHeader Headers[4] = {
    {MsgAction1, MsgTestSingleOne, false, InputPattern::SingleOne},
    {MsgAction2, MsgTestAllOnes, false, InputPattern::AllOnes},
    {MsgAction3, MsgTestRandom, true, InputPattern::Random},
    {MsgAction4, MsgTestMidsizeRandom, true, InputPattern::Random},
};

// Compares the product with the reference of an earlier method, counts it, and logs the method's
// NOT EQUAL message when they differ. True when they agree.
bool ProductAgrees(uint8_t notEqualMessage, uint32_t productLimbs) {
  ++ProductsCompared;
  if (ZelEqual(ReferenceField, ProductField)) return true;
  ++ProductsDiffered;
  LogWriter(notEqualMessage, productLimbs);
  return false;
}

// Squares the current input with every method allowed at its size. False when a run failed or was
// interrupted (its code is in CalcReturnCode); a mismatch is no failure.
bool SquareAndCompare(uint32_t productLimbs) {
  if (InputBits <= ClassicLimitBits) {
    ClassicRunner();
    AfterTimedRun(MsgClassicCycles);
    if (CalcReturnCode != SquareDone) return false;
    ZelCopy(ReferenceField, ProductField);
  }
  if (InputBits <= KaratsubaLimitBits) {
    KaratsubaRunner();
    AfterTimedRun(MsgKaratsubaCycles);
    if (CalcReturnCode != SquareDone) return false;
    if (InputBits > ClassicLimitBits)
      ZelCopy(ReferenceField, ProductField);
    else if (!ProductAgrees(MsgKaratsubaNotEqual, productLimbs))
      return true;  // Toom-3 and SSA are skipped for this size only
  }
  if (InputBits < Toom3LimitBits) {
    Toom3Runner();
    AfterTimedRun(MsgToom3Cycles);
    if (CalcReturnCode != SquareDone) return false;
    if (InputBits > KaratsubaLimitBits)
      ZelCopy(ReferenceField, ProductField);
    else
      ProductAgrees(MsgToom3NotEqual, productLimbs);
  }
  SsaRunner();
  AfterTimedRun(MsgSsaCycles);
  if (CalcReturnCode != SquareDone) return false;
  if (InputBits < CompareLimitBits) ProductAgrees(MsgSsaNotEqual, productLimbs);
  return true;
}

void CompareSchedule(InputPattern pattern, const uint32_t* schedule) {
  for (; *schedule != 0; ++schedule) {
    InputBits = *schedule;
    LogWriter(MsgSeparator, 0);
    SsaK = 0;
    SsaSel = 0;

    const uint32_t n = ComparisonInputLimbs(InputBits);
    const uint32_t productLimbs = 2 * n + ProductSpareLimbs;
    auto* block = static_cast<uint32_t*>(PageBlockAlloc(ComparisonBlockBytes(InputBits)));
    if (block == nullptr) {
      CalcReturnCode = SquareNoStorage;
      LogWriter(MsgInsufficientStorage, 0);
      break;
    }
    LayOutFields(block, n, productLimbs, GapBytes);

    RunNotice(RunMethod::kInput, InputBits);
    BuildInput(pattern);
    const bool completed = SquareAndCompare(productLimbs);
    PageBlockFree(block);
    InputField = ProductField = ReferenceField = nullptr;
    if (!completed) {
      if (CalcReturnCode == SquareNoStorage) LogWriter(MsgInsufficientStorage, 0);
      break;
    }
  }
  LogWriter(MsgSeparator, 0);  // the closing separator
}

}  // namespace

uint32_t ProductsCompared = 0;
uint32_t ProductsDiffered = 0;

uint32_t ComparisonInputLimbs(uint32_t bits) {
  return static_cast<uint32_t>((uint64_t{bits} + 63) / 32);
}

size_t ComparisonBlockBytes(uint32_t bits) {
  const uint64_t n = ComparisonInputLimbs(bits);
  const uint64_t m = bits <= FullBlockLimitBits ? 5 : 3;
  return static_cast<size_t>(4 * (m * n + 3) + 32768 + 3000000);
}

void ComparisonAction(uint32_t action, const uint32_t* schedule) {
  const ActionHeader& header = Headers[action - 1];
  ProductsCompared = ProductsDiffered = 0;
  LogWriter(MsgSeparator, 0);
  LogWriter(header.actionMessage, 0);
  LogWriter(header.titleMessage, 0);
  if (header.secondSeparator) LogWriter(MsgSeparator, 0);
  BeginSsaThreads(schedule, ComparisonBlockBytes);
  CompareSchedule(header.pattern, schedule);
  EndSsaThreads();
}

void Action1() {
  ComparisonAction(1, ScheduleA);
}
void Action2() {
  ComparisonAction(2, ScheduleA);
}
void Action3() {
  ComparisonAction(3, ScheduleA);
}
void Action4() {
  ComparisonAction(4, ScheduleB);
}
