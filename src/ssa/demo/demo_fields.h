// The static fields and steps that the two demonstrations share (demonstrations only).
//
// Parameters of both: k = 5, D = 32 elements, element size n = 64 bits, modulus 2^64 + 1 and the
// root of unity omega = 2^g with g = 2n / D = 4.
#pragma once

#include <cstdint>

namespace demo {

constexpr uint32_t K = 5;
constexpr uint32_t D = 32;
constexpr uint32_t ElementBits = 64;
constexpr uint32_t G = 2 * ElementBits / D;

extern uint32_t* const Input;              // 64 limbs; consumed by the split
extern uint32_t* const Modulus;            // 2^64 + 1
extern uint32_t* const ContZel;            // 2^c, the bound of one element's content
extern uint32_t* const SquareClassic;      // classic square of the input
extern uint32_t* const Temporary;          // scratch for one element
extern uint32_t* const SquareSsa;          // the recomposed SSA square
extern uint32_t* const ModulusN;           // 2^928 + 1 (action 7)
extern uint32_t* const SquareSsaModN;      // SquareSSA mod modulusN (action 7)
extern uint32_t* const SquareClassicModN;  // SquareClassic mod modulusN (action 7)
extern uint32_t* const SignBound;          // (m + 1) 2^(2c), the sign test (action 7)
uint32_t* Element(uint32_t i);             // element i of the element table

// Claims the fields for one demonstration (false while another runs) and gives them back.
bool Enter();
void Leave();

// The input: the random generator (or the test source), then cut to `bits` bits one bit at a time.
void MakeInput(uint32_t bits);

// Logs the parameter block between two separators: the input's bits, k, D, n, g and c.
void LogParameters(uint32_t contentBits);

// Dumps a field under its label, followed by a separator line.
void DumpWithSeparator(const char* label, uint32_t* field);

// Squares the input into SquareClassic and dumps it. False when the squaring was cut short by a
// cancel (RunStatus not 0): the closing separator is then logged, the fields are given back and
// nothing more is shown.
bool SquareClassicAndDump();

// Element i <- input mod 2^c (ContZel = 2^c), input <- input div 2^c, for i = 0 .. count - 1.
void Split(uint32_t count, uint32_t contentBits);

// Forward transform (decimation in frequency), pointwise squares modulo 2^64 + 1 and inverse
// transform (decimation in time, same root) over the 32 elements. False when a classic squaring of
// the pointwise stage was interrupted (RunStatus not 0); the elements are then meaningless.
bool SquareByTransform();

}  // namespace demo
