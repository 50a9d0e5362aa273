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
#include "base/process_words.h"
#include "log/log.h"

namespace {

constexpr size_t GapBytes = 10000;
constexpr uint8_t SeparatorMessage = 31;
constexpr uint8_t NoStorageMessage = 81;
constexpr uint32_t NoStorageCode = 11;

}  // namespace

uint32_t OptimalKInputLimbs(uint32_t bits) {
  return static_cast<uint32_t>((uint64_t{bits} + 31) / 32);
}

size_t OptimalKBlockBytes(uint32_t bits) {
  const uint64_t n = OptimalKInputLimbs(bits);
  return static_cast<size_t>(4 * (5 * n + 3) + GapBytes);
}

void OptimalKAction(const uint32_t* schedule) {
  LogWriter(SeparatorMessage, 0);
  LogWriter(52, 0);  // "Action 5:"
  LogWriter(60, 0);  // "Input random generated via PRNG"
  LogWriter(94, 0);  // "Test SSA with optimal value of k & Sel"
  LogWriter(SeparatorMessage, 0);
  BeginSsaThreads(schedule);

  for (; *schedule != 0; ++schedule) {
    InputBits = *schedule;
    const uint32_t n = OptimalKInputLimbs(InputBits);
    const uint32_t productLimbs = 2 * n;
    auto* block = static_cast<uint32_t*>(PageBlockAlloc(OptimalKBlockBytes(InputBits)));
    if (block == nullptr) {
      CalcReturnCode = NoStorageCode;
      LogWriter(NoStorageMessage, productLimbs);
      break;
    }
    LayOutFields(block, n, productLimbs, GapBytes);

    BuildInput(InputPattern::Random);
    SsaRunner();
    AfterTimedRun(SsaCyclesMessage);
    PageBlockFree(block);
    InputField = ProductField = ReferenceField = nullptr;
    if (CalcReturnCode != 0) {
      if (CalcReturnCode == NoStorageCode) {
        LogWriter(NoStorageMessage, productLimbs);
        LogWriter(SeparatorMessage, 0);
      }
      break;
    }
  }
  LogWriter(SeparatorMessage, 0);  // the closing separator
  EndSsaThreads();
}

void Action5() {
  OptimalKAction(ScheduleC);
}
