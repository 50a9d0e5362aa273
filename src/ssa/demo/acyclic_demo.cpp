// Action 6: a 432-bit number squared by an acyclic convolution of 32 elements modulo 2^64 + 1.
//
// The input is cut into 16 elements of c = n/2 - k = 27 bits; the upper 16 elements are 0, so the
// cyclic convolution of length 32 is the acyclic one. Every coefficient is below 16 * 2^54 = 2^58,
// so 32 times it stays below the modulus: the transform's result divided by 32 (a shift by 5) is
// the coefficient itself, and SquareSSA = sum of c_m 2^(27 m) equals the classic square.
#include "base/process_words.h"
#include "log/log.h"
#include "ssa/demo/demo.h"
#include "ssa/demo/demo_fields.h"
#include "zel/zel.h"

namespace {

constexpr uint32_t InputBits = 432;
constexpr uint32_t ContentBits = 27;  // n/2 - k
constexpr uint32_t LoadedElements = 16;
constexpr uint8_t SeparatorMessage = 31;

}  // namespace

void Action6() {
  using namespace demo;
  if (!Enter()) return;

  LogWriter(SeparatorMessage, 0);
  LogWriter(53, 0);  // "Action 6:"
  LogWriter(59, 0);  // "Test SSA C++ acyclic convolution"

  MakeInput(InputBits);
  ZelSetSmall(Modulus, 0);
  ZelSetBit(Modulus, ElementBits);
  ZelIncrement(Modulus);
  ZelSetSmall(ContZel, 0);
  ZelSetBit(ContZel, ContentBits);

  LogWriter(SeparatorMessage, 0);
  LogWriter(64, ZelBitLength(Input));  // "Input (# bits)"
  LogWriter(65, K);                    // "k ="
  LogWriter(66, D);                    // "D (number of elements in container) ="
  LogWriter(69, ElementBits);          // "Element size (# bits) ="
  LogWriter(70, G);                    // "root of unity in exponent for 2 (g) ="
  LogWriter(71, ContentBits);          // "Start-content (# bits) per element ="
  LogWriter(SeparatorMessage, 0);

  DumpField("modulus = %", Modulus);
  LogWriter(SeparatorMessage, 0);
  DumpField("ContZel = %", ContZel);
  LogWriter(SeparatorMessage, 0);
  DumpField("input = %", Input);
  LogWriter(SeparatorMessage, 0);

  uint32_t status = 0;  // not examined: a cut-short squaring shows in RunStatus
  ZelSquareClassic(&status, SquareClassic, Input);
  if (RunStatus != 0) {  // cancelled: the partial square is not shown
    LogWriter(SeparatorMessage, 0);
    Leave();
    return;
  }
  DumpField("SquareClassic = %", SquareClassic);
  LogWriter(SeparatorMessage, 0);

  Split(LoadedElements, ContentBits);
  for (uint32_t i = LoadedElements; i < D; ++i) ZelSetSmall(Element(i), 0);

  if (!SquareByTransform()) {
    LogWriter(SeparatorMessage, 0);
    Leave();
    return;
  }
  for (uint32_t i = 0; i < D; ++i) ZelShiftRight(Element(i), K);  // exact division by D

  // Element 0 holds c_0 and element i (1 <= i <= 31) holds c_(32-i): element 0 lands at bit 0,
  // element i at bit 27 (32 - i).
  ZelSetSmall(SquareSsa, 0);
  for (uint32_t i = 1; i <= D; ++i) {
    ZelShiftLeft(SquareSsa, ContentBits);
    ZelAdd(SquareSsa, Element(i % D));
  }
  DumpField("SquareSSA = %", SquareSsa);
  LogWriter(SeparatorMessage, 0);
  Leave();
}
