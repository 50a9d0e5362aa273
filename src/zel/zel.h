// The Zel big-number library.
//
// A ZelField is a non-negative integer: one 32-bit length word L (the field's fixed capacity)
// followed by L 32-bit limbs, least significant first. Every operation takes a uint32_t* that
// points at the length word, so callers lay fields out in their own memory. No operation changes a
// destination's length word; results that do not fit are cut to the destination (mod 2^(32*L)).
// Leading zero limbs are normal and carry no meaning. The destination, or the field changed in
// place, comes first.
//
// Squaring entries take (status word, result field, operand field) and write a square status
// (named in base/status_codes.h):
//   0 success, 4 result field of length 0, 5 operand field of length 0, 6 operand value 0,
//   7 result field too short, 11 no work block, or the RunStatus value (1, 9, 10) of a cancelled
//   run (Karatsuba reports 9 for a quit and 10 otherwise). The result field must not be an operand.
#pragma once

#include <cstdint>

#include "base/status_codes.h"  // the square statuses

// Primitives --------------------------------------------------------------------------------------

void ZelCopy(uint32_t* destination, uint32_t* source);  // destination <- source, in its own length
void ZelAdd(uint32_t* destination, uint32_t* source);   // destination <- (destination + source) mod 2^(32 Ld)
void ZelSub(uint32_t* destination, uint32_t* source);   // destination <- (destination - source) mod 2^(32 Ld)
void ZelIncrement(uint32_t* field);                     // field <- field + 1, wrapping
void ZelDecrement(uint32_t* field);                     // field <- field - 1, wrapping
void ZelSetSmall(uint32_t* field, uint32_t value);      // all limbs 0, then limb 1 <- value
void ZelShiftLeft(uint32_t* field, uint32_t count);     // count >= 32 L leaves the field unchanged
void ZelShiftRight(uint32_t* field, uint32_t count);    // count >= 32 L leaves the field unchanged
void ZelSetBit(uint32_t* field, uint32_t bitIndex);     // ignored beyond the field
uint32_t ZelBitLength(uint32_t* field);                 // 0 for zero
uint32_t ZelIsZero(uint32_t* field);                    // 1 if all limbs are 0
uint32_t ZelEqual(uint32_t* first, uint32_t* second);   // by value, whatever the lengths
uint32_t ZelLess(uint32_t* first, uint32_t* second);    // first < second, by value

// Significant length: index of the highest non-zero limb (1-based), 0 for zero.
uint32_t ZelSignificantLength(const uint32_t* field);

// Multiplication and remainder ----------------------------------------------------------------------

// destination <- a * b (schoolbook). The destination is cleared first and stays 0 when a or b is 0
// or when their significant lengths add up to more than its length. a and b may be the same field.
void ZelMul(uint32_t* destination, uint32_t* a, uint32_t* b);

// field <- field mod modulus, in place, by restoring long division in base 2. Unchanged when the
// modulus or the field is 0, when the field has fewer bits than the modulus, or when its work block
// (2 (n + 3) words, n = bit length of the field div 32 + 2) is refused.
void ZelMod(uint32_t* field, uint32_t* modulus);

// Random fields -------------------------------------------------------------------------------------

// Fills limbs 1 .. L-1 of a field (L >= 2) with pseudo-random words, seeded afresh from the cycle
// counter and the date; bit 31 of limb L-1 is set, limb L is left as it was. A field of one limb is
// left alone. The generator's state lives on the stack, so it needs no work block.
void ZelRandom(uint32_t* field);

// What ZelRandom seeds from: the first 64-bit cycle-counter reading, the low 32 bits of the eight
// later readings (one after each group of four state limbs) and the local date.
struct ZelRandomSeed {
  uint64_t firstCounter;
  uint32_t laterCounters[8];
  uint32_t day;    // 1..31
  uint32_t month;  // 1..12
  uint32_t year;   // full year, e.g. 2014
};

// ZelRandom with a given seed: the same field for the same seed (tests pin its output).
void ZelRandomSeeded(uint32_t* field, const ZelRandomSeed& seed);

// Squaring --------------------------------------------------------------------------------------------

void ZelSquareClassic(uint32_t* status, uint32_t* result, uint32_t* operand);
// Karatsuba: 11 when its work block is refused (the result stays cleared, as with Toom-3); a run of
// padded size 8192 limbs or more can be cancelled (9 for a quit, 10 otherwise).
void ZelSquareKaratsuba(uint32_t* status, uint32_t* result, uint32_t* operand);
void ZelSquareToom3(uint32_t* status, uint32_t* result, uint32_t* operand);
