// Action 7: a 928-bit number squared modulo 2^928 + 1 by a negacyclic convolution of 32 elements
// modulo 2^64 + 1.
//
// The input is cut into 32 elements of c = (n - k)/2 = 29 bits, and element i is weighted by
// theta^i with theta = 2^t, t = n/D = 2, a 64th root of unity (theta^32 = 2^64 = -1). The cyclic
// convolution of the weighted elements, unweighted, gives the negacyclic coefficients
//   c_m = sum_(a+b=m) x_a x_b - sum_(a+b=m+32) x_a x_b,
// and x^2 = sum c_m 2^(29 m) modulo 2^928 + 1, because 2^(29 * 32) = 2^928 = -1 there.
// A coefficient lies in (-(31 - m) 2^58, (m + 1) 2^58); its residue e is c_m itself when
// non-negative, and c_m + 2^64 + 1 > (m + 1) 2^58 when negative: the sign test is e > (m + 1) 2^58,
// strict, since no non-negative coefficient reaches the bound.
// Unweighting and the division by D are one shift: theta^(-m) / 32 = 2^(128 - 2m - 5) modulo
// 2^64 + 1, since 2^128 = 1 there.
#include "log/log.h"
#include "ssa/demo/demo.h"
#include "ssa/demo/demo_fields.h"
#include "zel/zel.h"

namespace {

constexpr uint32_t InputBits = 928;
constexpr uint32_t ContentBits = 29;    // (n - k) / 2
constexpr uint32_t WeightExponent = 2;  // t = n / D

}  // namespace

void Action7() {
  using namespace demo;
  if (!Enter()) return;

  LogWriter(MsgSeparator, 0);
  LogWriter(MsgAction7, 0);
  LogWriter(MsgTestNegacyclic, 0);

  MakeInput(InputBits);
  ZelSetSmall(ContZel, 0);
  ZelSetBit(ContZel, ContentBits);
  ZelSetSmall(ModulusN, 0);
  ZelSetBit(ModulusN, ContentBits * D);
  ZelIncrement(ModulusN);
  ZelSetSmall(Modulus, 0);
  ZelSetBit(Modulus, ElementBits);
  ZelIncrement(Modulus);

  LogParameters(ContentBits);
  DumpWithSeparator("modulus = %", Modulus);
  DumpWithSeparator("modulusN = %", ModulusN);
  DumpWithSeparator("ContZel = %", ContZel);
  DumpWithSeparator("input = %", Input);
  if (!SquareClassicAndDump()) return;

  Split(D, ContentBits);
  for (uint32_t i = 1; i < D; ++i) {  // weight theta^i = 2^(2i)
    ZelShiftLeft(Element(i), WeightExponent * i);
    ZelMod(Element(i), Modulus);
  }

  if (!SquareByTransform()) {
    LogWriter(MsgSeparator, 0);
    Leave();
    return;
  }
  // Element i holds 32 c_m theta^m with m = (32 - i) mod 32; element 0 (i = 32) takes the shift 123.
  for (uint32_t i = 1; i <= D; ++i) {
    ZelShiftLeft(Element(i % D), 2 * ElementBits - WeightExponent * (D - i) - K);
    ZelMod(Element(i % D), Modulus);
  }

  // Recompose from the top coefficient down on a bias of modulusN (a multiple of 2^928 + 1 once
  // shifted), which keeps the sum non-negative while negative coefficients are taken off.
  ZelCopy(SquareSsa, ModulusN);
  for (uint32_t i = 1; i <= D; ++i) {
    const uint32_t m = D - i;
    uint32_t* element = Element(i % D);
    ZelShiftLeft(SquareSsa, ContentBits);
    ZelAdd(SquareSsa, element);
    ZelSetSmall(SignBound, m + 1);
    ZelShiftLeft(SignBound, 2 * ContentBits);
    if (ZelLess(SignBound, element)) ZelSub(SquareSsa, Modulus);  // e stood for e - (2^64 + 1)
  }
  DumpWithSeparator("SquareSSA = %", SquareSsa);

  ZelCopy(SquareSsaModN, SquareSsa);
  ZelMod(SquareSsaModN, ModulusN);
  DumpWithSeparator("SquareSSA_mod_modulusN = %", SquareSsaModN);

  ZelCopy(SquareClassicModN, SquareClassic);
  ZelMod(SquareClassicModN, ModulusN);
  DumpWithSeparator("SquareClassic_mod_modulusN = %", SquareClassicModN);
  Leave();
}
