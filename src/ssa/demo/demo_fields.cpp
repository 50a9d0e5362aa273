// The demonstrations' static fields (capacities in limbs), the running flag and the input.
#include "ssa/demo/demo_fields.h"

#include "base/process_state.h"
#include "log/log.h"
#include "ssa/demo/demo.h"
#include "zel/zel.h"

namespace {

constexpr uint32_t ElementLimbs = 1024;
constexpr uint32_t ElementTableFields = 257;  // elements 0 .. 31 are used

uint32_t InputStorage[1 + 64] = {64};
uint32_t ModulusStorage[1 + 1024] = {1024};
uint32_t ContZelStorage[1 + 1000] = {1000};
uint32_t SquareClassicStorage[1 + 10000] = {10000};
uint32_t TemporaryStorage[1 + 1024] = {1024};
uint32_t ElementStorage[ElementTableFields][1 + ElementLimbs];
uint32_t SquareSsaStorage[1 + 10000] = {10000};
uint32_t ModulusNStorage[1 + 10000] = {10000};
uint32_t SquareSsaModNStorage[1 + 10000] = {10000};
uint32_t SquareClassicModNStorage[1 + 10000] = {10000};
uint32_t SignBoundStorage[1 + 10000] = {10000};

bool g_running = false;
DemoInputSource g_inputSource = nullptr;

}  // namespace

namespace demo {

uint32_t* const Input = InputStorage;
uint32_t* const Modulus = ModulusStorage;
uint32_t* const ContZel = ContZelStorage;
uint32_t* const SquareClassic = SquareClassicStorage;
uint32_t* const Temporary = TemporaryStorage;
uint32_t* const SquareSsa = SquareSsaStorage;
uint32_t* const ModulusN = ModulusNStorage;
uint32_t* const SquareSsaModN = SquareSsaModNStorage;
uint32_t* const SquareClassicModN = SquareClassicModNStorage;
uint32_t* const SignBound = SignBoundStorage;

uint32_t* Element(uint32_t i) {
  return ElementStorage[i];
}

bool Enter() {
  if (g_running) return false;
  g_running = true;
  for (auto& element : ElementStorage) element[0] = ElementLimbs;
  return true;
}

void Leave() {
  g_running = false;
}

void MakeInput(uint32_t bits) {
  if (g_inputSource)
    g_inputSource(Input, bits);
  else
    ZelRandom(Input);
  while (ZelBitLength(Input) > bits) ZelShiftRight(Input, 1);
}

void Split(uint32_t count, uint32_t contentBits) {
  for (uint32_t i = 0; i < count; ++i) {
    ZelCopy(Temporary, Input);
    ZelMod(Temporary, ContZel);
    ZelCopy(Element(i), Temporary);
    ZelShiftRight(Input, contentBits);
  }
}

namespace {

// Twiddle exponent of butterfly column j in a stage of half-span s: omega_(2s)^j = 2^(g j D / 2s).
uint32_t TwiddleExponent(uint32_t j, uint32_t s) {
  return (G * j * D) / (2 * s);
}

// Decimation in frequency, outputs in bit-reversed order: a <- a + x, x <- (a - x) omega^e.
void ForwardTransform() {
  for (uint32_t s = D / 2; s >= 1; s /= 2) {
    for (uint32_t j = 0; j < s; ++j) {
      const uint32_t e = TwiddleExponent(j, s);
      for (uint32_t b = j; b < D; b += 2 * s) {
        uint32_t* a = Element(b);
        uint32_t* x = Element(b + s);
        ZelCopy(Temporary, a);
        ZelAdd(a, x);
        ZelMod(a, Modulus);
        while (ZelLess(Temporary, x)) ZelAdd(Temporary, Modulus);  // keep a - x non-negative
        ZelSub(Temporary, x);
        ZelCopy(x, Temporary);
        if (e != 0) {
          ZelShiftLeft(x, e);
          ZelMod(x, Modulus);
        }
      }
    }
  }
}

// Decimation in time with the same root: x <- x omega^e, then a <- a + x, x <- a - x. From the
// bit-reversed spectrum this gives D times the coefficients in reversed order (c_0, c_31, .., c_1).
void InverseTransform() {
  for (uint32_t s = 1; s <= D / 2; s *= 2) {
    for (uint32_t j = 0; j < s; ++j) {
      const uint32_t e = TwiddleExponent(j, s);
      for (uint32_t b = j; b < D; b += 2 * s) {
        uint32_t* a = Element(b);
        uint32_t* x = Element(b + s);
        if (e != 0) {
          ZelShiftLeft(x, e);
          ZelMod(x, Modulus);
        }
        while (ZelLess(a, x)) ZelAdd(a, Modulus);  // keep a - x non-negative
        ZelCopy(Temporary, a);
        ZelAdd(a, x);
        ZelMod(a, Modulus);
        ZelSub(Temporary, x);
        ZelCopy(x, Temporary);
      }
    }
  }
}

}  // namespace

bool SquareByTransform() {
  ForwardTransform();
  for (uint32_t i = 0; i < D; ++i) {
    uint32_t status = SquareDone;  // SquareZeroOperand for a zero element, whose cleared result is its square
    ZelCopy(Temporary, Element(i));
    ZelSquareClassic(&status, Element(i), Temporary);
    if (RunStatus != RunGoOn) return false;
    ZelMod(Element(i), Modulus);
  }
  InverseTransform();
  return true;
}

void LogParameters(uint32_t contentBits) {
  LogWriter(MsgSeparator, 0);
  LogWriter(MsgInputBits, ZelBitLength(Input));
  LogWriter(MsgK, K);
  LogWriter(MsgElementCount, D);
  LogWriter(MsgElementBits, ElementBits);
  LogWriter(MsgRootOfUnity, G);
  LogWriter(MsgStartContentBits, contentBits);
  LogWriter(MsgSeparator, 0);
}

void DumpWithSeparator(const char* label, uint32_t* field) {
  DumpField(label, field);
  LogWriter(MsgSeparator, 0);
}

bool SquareClassicAndDump() {
  uint32_t status = SquareDone;  // not examined: a cut-short squaring shows in RunStatus
  ZelSquareClassic(&status, SquareClassic, Input);
  if (RunStatus != RunGoOn) {  // cancelled: the partial square is not shown
    LogWriter(MsgSeparator, 0);
    Leave();
    return false;
  }
  DumpWithSeparator("SquareClassic = %", SquareClassic);
  return true;
}

}  // namespace demo

bool DemonstrationRunning() {
  return g_running;
}

void SetDemoInputSource(DemoInputSource source) {
  g_inputSource = source;
}
