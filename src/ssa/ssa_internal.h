// Internal interfaces of the SSA squaring: residues modulo 2^n + 1, the transforms and the inner
// negacyclic level.
//
// An SsaElement is one header word followed by its limbs (least significant first): header bits
// 0-29 hold the length ModDW, bit 30 (MinFlag) marks the value 0, bit 31 (MaxFlag) the value 2^n
// with all limbs 0. Without a flag the limbs hold v, 0 < v < 2^n, and the element reads as a ZelField
// of ModDW limbs. A MinFlag header may hold length 0, so every operation takes ModDW from its caller
// and writes the whole header when it gives an element a non-zero value. A scratch element has room
// for 2 ModDW limbs (and its header says so).
//
// Element tables hold one 32-bit word per element: the element's word offset from the start of the
// area that holds the table. Slot D is the scratch element.
#pragma once

#include <cstdint>

#include "ssa/ssa.h"

constexpr uint32_t SsaLengthMask = 0x3FFF'FFFFu;
constexpr uint32_t SsaMinFlag = 1u << 30;
constexpr uint32_t SsaMaxFlag = 1u << 31;

// e <- e * 2^c mod 2^n + 1 for 0 <= c <= n (n = 32 modDW). Any other c is a broken invariant: message
// 53 is logged with c and then with n, and the program stops (met on a worker thread, the main thread
// does this once the stage's chunks are done).
void MulPow2(uint32_t* e, uint32_t c, uint32_t* scratch, uint32_t modDW);
// e <- e * 2^c mod 2^n + 1 for n <= c <= 2n; any other c stops the program without a message.
void MulPow2Wide(uint32_t* e, uint32_t c, uint32_t* scratch, uint32_t modDW);
// (a, b) <- (a + b, a - b) mod 2^n + 1.
void Butterfly(uint32_t* a, uint32_t* b, uint32_t modDW);
// The end of a butterfly of two plain values: a holds a + b mod 2^(32 modDW) with the carry out, b
// holds a - b mod 2^(32 modDW) with the borrow out; the corrections and flags make both residues.
void ButterflyCorrections(uint32_t* a, uint32_t* b, uint32_t modDW, uint8_t carry, uint8_t borrow);
// The transforms' positions: (a, b) <- (a + b, (a - b) 2^c) and (a, b) <- (a + b 2^c, a - b 2^c),
// 0 <= c < n, the residues of Butterfly and MulPow2 one after the other (scratch: a scratch element).
void ForwardPosition(uint32_t* a, uint32_t* b, uint32_t c, uint32_t* scratch, uint32_t modDW);
void InversePosition(uint32_t* a, uint32_t* b, uint32_t c, uint32_t* scratch, uint32_t modDW);
// e <- (low modDW limbs of t) - (high modDW limbs of t) mod 2^n + 1; t holds an exact product of two
// values below 2^n + 1 in its 2 modDW limbs.
void ReduceProduct(uint32_t* e, const uint32_t* t, uint32_t modDW);

// How SquareElement forms the exact square of the limbs.
enum class SquareMethod : uint8_t {
  Fixed,       // 3 or 4 limbs, from two-limb blocks
  Schoolbook,  // any length
  Karatsuba,   // modDW a power of two >= 4; work holds 4 modDW limbs
};
// e <- e^2 mod 2^n + 1; t is a scratch element.
void SquareElement(uint32_t* e, uint32_t* t, SquareMethod method, uint32_t modDW, uint32_t* work = nullptr);
// t[0 .. 2 count) <- a[0 .. count)^2, on 64-bit words; the even served counts on mulx/adcx/adox where
// the kernels' path has them.
void SchoolbookSquareLimbs(const uint32_t* a, uint32_t* t, uint32_t count);

// The transform sizes: D = 2^k residues of modDW limbs, root 2^g (g = 2n / D).
struct TransformSizes {
  uint32_t D, g, modDW;
};
uint32_t TwiddleExponent(uint32_t span, uint32_t offset, uint32_t D, uint32_t g);
struct SsaTeam;
// Test seam: the bytes that one cache block of a transform may hold (0: the built-in 1 MiB).
void SetTransformGroupBytes(uint64_t bytes);
// In place, decimation in frequency, outputs in bit-reversed order. With skipFirstStage the first
// stage applies its twiddles only (the upper half already copies the lower half). With poll a
// cancellation poll runs before every butterfly position (in the cache-blocked order); the result is
// RunStatus when a poll left it non-zero (the transform is then unfinished), else 0. With a team of
// more than one thread the independent groups of each sweep are shared out (the main thread polls).
uint32_t ForwardTransform(uint32_t* area, const uint32_t* table, const TransformSizes& sizes,
                          bool skipFirstStage, bool poll, const SsaTeam* team = nullptr);
// In place, decimation in time with the same root: bit-reversed input, natural output, times D.
// With a finishing step, every element takes it as soon as its last butterfly is done (in the last
// sweep, group by group, while the group is in the cache); a transform stopped by a poll leaves the
// elements of the groups not reached without it.
struct ElementFinish {
  void (*step)(const void* context, uint32_t* element);
  const void* context;
};
uint32_t InverseTransform(uint32_t* area, const uint32_t* table, const TransformSizes& sizes, bool poll,
                          const SsaTeam* team = nullptr, const ElementFinish* finish = nullptr);

// e <- e^2 mod 2^N + 1 (N = 32 outerModDW) by the inner negacyclic level. innerArea holds
// InnerWorkWords(inner) words; outerScratch has room for 2 outerModDW limbs.
void NegacyclicSquare(uint32_t* e, uint32_t* outerScratch, uint32_t outerModDW, const InnerParameters& inner,
                      uint32_t* innerArea);
