// The four timed runners. Each gives the run notice (method and size, for the status line), reads
// the cycle counter, calls its squaring entry with (CalcReturnCode, ProductField, InputField), and
// reads the counter again at once: nothing but the call lies between the two readings, so the count
// covers the entry's own checks and storage requests and nothing of the notice before it or the
// formatting and logging that follow. The size slot of the cycle message (text positions 5-17) is
// refilled in all three language blocks before every line, so the size always shows the separator
// current when the line is written.
#include <cstring>
#include <initializer_list>

#include "actions/actions.h"
#include "base/cycle_counter.h"
#include "base/process_state.h"
#include "base/run_notice.h"
#include "log/log.h"
#include "ssa/ssa.h"
#include "zel/zel.h"

uint32_t InputBits = 0;
uint32_t* InputField = nullptr;
uint32_t* ProductField = nullptr;
uint32_t* ReferenceField = nullptr;
uint32_t SsaK = 0;
uint32_t SsaSel = 0;

namespace {

constexpr int SizeSlotPosition = 5;  // text positions 5-17 hold the grouped size
constexpr int SizeSlotChars = 13;

void LogCycleLine(uint8_t message, uint64_t cycles) {
  char slot[SizeSlotChars];
  GroupedNumberField(InputBits, slot);
  for (uint32_t language : {LanguageEnglish, LanguageDutch, LanguageGerman})
    std::memcpy(CatalogueRecord(language, message) + 1 + SizeSlotPosition, slot, SizeSlotChars);
  LogWriter(message, static_cast<uint32_t>(cycles), static_cast<uint32_t>(cycles >> 32));
}

}  // namespace

void ClassicRunner() {
  RunNotice(RunMethod::kClassic, InputBits);
  const uint64_t start = ReadCycleCounter();
  ZelSquareClassic(&CalcReturnCode, ProductField, InputField);
  const uint64_t end = ReadCycleCounter();
  if (CalcReturnCode != SquareDone) return;
  LogCycleLine(MsgClassicCycles, end - start);
}

// Logs even a failed or interrupted run: the line shows the cycles spent up to that point.
void KaratsubaRunner() {
  RunNotice(RunMethod::kKaratsuba, InputBits);
  const uint64_t start = ReadCycleCounter();
  ZelSquareKaratsuba(&CalcReturnCode, ProductField, InputField);
  const uint64_t end = ReadCycleCounter();
  LogCycleLine(MsgKaratsubaCycles, end - start);
}

// Toom-3 never polls; a failed run (no work block) is logged all the same.
void Toom3Runner() {
  RunNotice(RunMethod::kToom3, InputBits);
  const uint64_t start = ReadCycleCounter();
  ZelSquareToom3(&CalcReturnCode, ProductField, InputField);
  const uint64_t end = ReadCycleCounter();
  LogCycleLine(MsgToom3Cycles, end - start);
}

void SsaRunner() {
  const uint32_t kSel = 16 * SsaSel + SsaK;
  RunNotice(RunMethod::kSsa, InputBits);
  const uint64_t start = ReadCycleCounter();
  SsaSquare(&CalcReturnCode, ProductField, InputField, kSel);
  const uint64_t end = ReadCycleCounter();
  if (CalcReturnCode != SquareDone) return;
  LogCycleLine(MsgSsaCycles, end - start);
}
