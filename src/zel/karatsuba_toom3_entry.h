// The checks the Karatsuba and Toom-3 squaring entries make before any work, in their order: status 4
// for a result of length 0 (result untouched), then the result cleared, 5 for an operand of length 0,
// 6 for an operand value 0, 7 for a result shorter than (2b + 31) div 32 limbs (b the operand's bit
// length), and 0 when the square may go ahead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel/zel.h"

// Writes the status; true, with *bits = b, when the entry goes on to square.
inline bool SquareEntryChecks(uint32_t* status, uint32_t* result, uint32_t* operand, uint64_t* bits) {
  *status = SquareEmptyResult;
  if (result[0] == 0) return false;
  for (size_t i = 1; i <= result[0]; ++i) result[i] = 0;
  *status = SquareEmptyOperand;
  if (operand[0] == 0) return false;
  *status = SquareZeroOperand;
  if (ZelIsZero(operand)) return false;
  const uint64_t b = ZelBitLength(operand);
  *status = SquareResultTooShort;
  if (result[0] < (2 * b + 31) / 32) return false;
  *status = SquareDone;
  *bits = b;
  return true;
}
