// Action 6: a 432-bit number squared by an acyclic convolution of 32 elements modulo 2^64 + 1.
//
// The input is cut into 16 elements of c = n/2 - k = 27 bits; the upper 16 elements are 0, so the
// cyclic convolution of length 32 is the acyclic one. Every coefficient is below 16 * 2^54 = 2^58,
// so 32 times it stays below the modulus: the transform's result divided by 32 (a shift by 5) is
// the coefficient itself, and SquareSSA = sum of c_m 2^(27 m) equals the classic square.
#include "log/log.h"
#include "ssa/demo/demo.h"
#include "ssa/demo/demo_fields.h"
#include "zel/zel.h"

namespace {

constexpr uint32_t InputBits = 432;
constexpr uint32_t ContentBits = 27;  // n/2 - k
constexpr uint32_t LoadedElements = 16;

}  // namespace

void Action6() {
  using namespace demo;
  if (!Enter()) return;

  LogWriter(MsgSeparator, 0);
  LogWriter(MsgAction6, 0);
  LogWriter(MsgTestAcyclic, 0);

  MakeInput(InputBits);
  ZelSetSmall(Modulus, 0);
  ZelSetBit(Modulus, ElementBits);
  ZelIncrement(Modulus);
  ZelSetSmall(ContZel, 0);
  ZelSetBit(ContZel, ContentBits);

  LogParameters(ContentBits);
  DumpWithSeparator("modulus = %", Modulus);
  DumpWithSeparator("ContZel = %", ContZel);
  DumpWithSeparator("input = %", Input);
  if (!SquareClassicAndDump()) return;

  Split(LoadedElements, ContentBits);
  for (uint32_t i = LoadedElements; i < D; ++i) ZelSetSmall(Element(i), 0);

  if (!SquareByTransform()) {
    LogWriter(MsgSeparator, 0);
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
  DumpWithSeparator("SquareSSA = %", SquareSsa);
  Leave();
}
