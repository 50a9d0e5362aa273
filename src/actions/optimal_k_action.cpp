// Action 5: the SSA routine alone, at the sizes where its choice of k changes (schedule C), one
// random input a size, one cycle line a size, nothing compared.
//
// Work block of one size, n = bits / 32 rounded up (no spare limb), 4 (5n + 3) + 10,000 bytes:
//   InputField      1 + n words
//   ProductField    1 + 2n words, directly after the input
//   gap             10,000 bytes
//   ReferenceField  1 + 2n words, laid out but not used here
// SsaK and SsaSel are left as they are: 0 from program start and after every size of actions 1-4,
// so the routine chooses its own parameters.
#include "actions/actions.h"
#include "actions/run_observer.h"
#include "actions/schedules.h"
#include "base/page_block.h"
#include "base/process_state.h"
#include "base/run_notice.h"
#include "log/log.h"

namespace {

constexpr size_t GapBytes = 10000;

}  // namespace

uint32_t OptimalKInputLimbs(uint32_t bits) {
  return static_cast<uint32_t>((uint64_t{bits} + 31) / 32);
}

size_t OptimalKBlockBytes(uint32_t bits) {
  const uint64_t n = OptimalKInputLimbs(bits);
  return static_cast<size_t>(4 * (5 * n + 3) + GapBytes);
}

void OptimalKAction(const uint32_t* schedule) {
  ProductsCompared = ProductsDiffered = 0;  // nothing is compared here
  LogWriter(MsgSeparator, 0);
  LogWriter(MsgAction5, 0);
  LogWriter(MsgInputRandomPrng, 0);
  LogWriter(MsgTestOptimalK, 0);
  LogWriter(MsgSeparator, 0);
  BeginSsaThreads(schedule, OptimalKBlockBytes);

  for (; *schedule != 0; ++schedule) {
    InputBits = *schedule;
    const uint32_t n = OptimalKInputLimbs(InputBits);
    const uint32_t productLimbs = 2 * n;
    auto* block = static_cast<uint32_t*>(PageBlockAlloc(OptimalKBlockBytes(InputBits)));
    if (block == nullptr) {
      CalcReturnCode = SquareNoStorage;
      LogWriter(MsgInsufficientStorage, productLimbs);
      break;
    }
    LayOutFields(block, n, productLimbs, GapBytes);

    RunNotice(RunMethod::kInput, InputBits);
    BuildInput(InputPattern::Random);
    SsaRunner();
    AfterTimedRun(MsgSsaCycles);
    PageBlockFree(block);
    InputField = ProductField = ReferenceField = nullptr;
    if (CalcReturnCode != SquareDone) {
      if (CalcReturnCode == SquareNoStorage) {
        LogWriter(MsgInsufficientStorage, productLimbs);
        LogWriter(MsgSeparator, 0);
      }
      break;
    }
  }
  LogWriter(MsgSeparator, 0);  // the closing separator
  EndSsaThreads();
}

void Action5() {
  OptimalKAction(ScheduleC);
}
