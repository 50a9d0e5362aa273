// ZelSquareToom3: the operand is zero-extended to t = 96·3^k limbs, the smallest such size not below
// its size s, and squared by Toom3SquareCore with the top marker at its highest non-zero limb.
//
// Work block of (3t + 224) + (2t + 1) + (t + 1) words, zero-filled:
//   word 0            the core's work area (the core gets it from word 1 on: 3t + 223 words, more than
//                     the 240 + (2t' + 3 per level above the bottom) it uses)
//   word 3t + 224     Y: length 2t, the square
//   word 5t + 225     X: length t, the operand zero-padded to t limbs
// A refused block gives status 11 with the result cleared. The run never polls and never reads
// RunStatus.
#include <cstddef>

#include "base/page_block.h"
#include "zel/karatsuba_toom3_entry.h"
#include "zel/zel.h"
#include "zel/zel_cores.h"

void ZelSquareToom3(uint32_t* status, uint32_t* result, uint32_t* operand) {
  uint64_t b = 0;
  if (!SquareEntryChecks(status, result, operand, &b)) return;

  const uint64_t s = ((b + 7) / 8 + 3) / 4;  // limbs, through whole bytes
  const uint64_t t = Toom3PaddedSize(s);
  // The core counts limbs in 32 bits; a block this large is not granted anyway.
  if (2 * t > UINT32_MAX) {
    *status = SquareNoStorage;
    return;
  }
  const size_t workWords = Toom3EntryWorkWords(t);
  const size_t words = workWords + (2 * t + 1) + (t + 1);
  auto* block = static_cast<uint32_t*>(PageBlockAlloc(words * sizeof(uint32_t)));
  if (block == nullptr) {
    *status = SquareNoStorage;
    return;
  }
  uint32_t* y = block + workWords;
  uint32_t* x = y + (2 * t + 1);
  y[0] = static_cast<uint32_t>(2 * t);
  x[0] = static_cast<uint32_t>(t);
  ZelCopy(x, operand);
  ZelSetSmall(y, 0);
  Toom3SquareCore(x + 1, y + 1, block + 1, static_cast<uint32_t>(t), static_cast<uint32_t>(s - 1));
  ZelCopy(result, y);
  PageBlockFree(block);
}
