// The processor report at start-up: vendor, type, family, model and stepping from CPUID, written
// into template records 20-24 of all three blocks, then the cycles the time-stamp counter advances
// in one second of clock time.
//
// Signature (CPUID leaf 1, EAX): stepping bits 0-3, model 4-7, family 8-11, type 12-13, extended
// model 16-19, extended family 20-23 (four bits). The family adds the extended family when its
// field is 15; the model adds 16 x the extended model when the family field is 6 or 15.
#include <cstring>
#include <initializer_list>

#include "base/cpuid.h"
#include "base/cycle_counter.h"
#include "base/local_time.h"
#include "log/log_internal.h"
#include "log/log_testing.h"

namespace {

ReportCycleCounter g_counter = nullptr;

// Cycles per second: four limbs, the 64-bit difference in the lower two. Lives as long as the
// program and is only logged.
uint32_t g_cyclesPerSecond[5] = {4, 0, 0, 0, 0};

uint64_t ReadCounter() {
  return g_counter ? g_counter() : ReadCycleCounter();
}

// Writes text into record `message` at text position `position`, in all three blocks.
void FillTemplate(uint32_t message, int position, const char* text, int length) {
  for (uint32_t language : {LanguageEnglish, LanguageDutch, LanguageGerman})
    std::memcpy(CatalogueRecord(language, message) + 1 + position, text, length);
}

// Two upper-case hexadecimal digits and "H" at text positions position .. position + 2.
void FillHex(uint32_t message, int position, uint32_t value) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const char text[3] = {kHex[(value >> 4) & 0xF], kHex[value & 0xF], 'H'};
  FillTemplate(message, position, text, 3);
}

void ReportSignature(uint32_t signature) {
  struct TypeText {
    const char* text;
    int position;
  };
  static const TypeText kTypes[4] = {
      {"Original processor", 20}, {"Overdriveprocessor", 20}, {"Dual-processor  ", 21}, {"Reserved", 21}};
  const TypeText& type = kTypes[(signature >> 12) & 3];
  FillTemplate(21, type.position, type.text, static_cast<int>(std::strlen(type.text)));
  LogWriter(MsgProcessorType, 0);

  const uint32_t familyField = (signature >> 8) & 0xF;
  uint32_t family = familyField;
  if (familyField == 15) family += (signature >> 20) & 0xF;
  FillHex(22, 23, family);
  LogWriter(MsgProcessorFamily, 0);

  uint32_t model = (signature >> 4) & 0xF;
  if (familyField == 6 || familyField == 15) model += 16 * ((signature >> 16) & 0xF);
  FillHex(23, 23, model);
  LogWriter(MsgProcessorModel, 0);

  FillHex(24, 19, signature & 0xF);
  LogWriter(MsgSteppingId, 0);
}

// Reads the clock until its second differs from `second`; returns the new second.
uint16_t WaitForNextSecond(uint16_t second) {
  uint16_t now;
  do {
    now = GetLocalTime().second;
  } while (now == second);
  return now;
}

}  // namespace

void ReportProcessor() {
  if (!CpuidSupported()) {
    LogWriter(MsgCpuidNotSupported, 0);
    return;
  }
  LogWriter(MsgSeparator, 0);
  LogWriter(MsgProcessorInformation, 0);

  const CpuidRegisters leaf0 = Cpuid(0);
  // The vendor string: EBX, EDX, ECX, each least significant byte first.
  char vendor[12];
  const uint32_t words[3] = {leaf0.ebx, leaf0.edx, leaf0.ecx};
  for (int w = 0; w < 3; ++w)
    for (int b = 0; b < 4; ++b) vendor[4 * w + b] = static_cast<char>((words[w] >> (8 * b)) & 0xFF);
  FillTemplate(20, 17, vendor, 12);
  LogWriter(MsgVendorId, 0);

  if (leaf0.eax != 0) ReportSignature(Cpuid(1).eax);

  // The interval runs from one change of the clock's second to the next, never from now.
  const uint16_t first = WaitForNextSecond(GetLocalTime().second);
  const uint64_t start = ReadCounter();
  WaitForNextSecond(first);
  const uint64_t cycles = ReadCounter() - start;

  g_cyclesPerSecond[1] = static_cast<uint32_t>(cycles);
  g_cyclesPerSecond[2] = static_cast<uint32_t>(cycles >> 32);
  g_cyclesPerSecond[3] = 0;
  g_cyclesPerSecond[4] = 0;
  DumpField(
      CurrentLanguage == LanguageDutch ? "Aantal_cycles_per_seconde = %" : "Number_of_cycles_per_second = %",
      g_cyclesPerSecond);
  LogWriter(MsgSeparator, 0);
}

void SetReportCycleCounterForTesting(ReportCycleCounter counter) {
  g_counter = counter;
}

void ResetReportState() {
  g_counter = nullptr;
  for (int i = 1; i <= 4; ++i) g_cyclesPerSecond[i] = 0;
}
