// ZelSquareKaratsuba: the operand is zero-extended to the padded size m, the smallest power of two
// strictly above its significant length s (at least 4, so an s that is a power of two is doubled), and
// squared by KaratsubaSquareCore with the top marker at s.
//
// Work block of 8·(m + 1) words, zero-filled:
//   word 0          X: length m, the operand zero-padded to m limbs
//   word m + 1      Y: length 2m, the square (zero on entry, as the core requires with a marker)
//   word 3(m + 1)   Z: length 2m; its limbs and the rest of the block, 5(m + 1) − 1 words, are the
//                   core's work area (it needs at most 4m − 20)
// A refused block gives status 11 with the result cleared; a run stopped by RunStatus gives 9 (quit)
// or 10 (any other request), the result cleared as well.
#include <cstddef>

#include "base/page_block.h"
#include "base/process_state.h"
#include "zel/karatsuba_toom3_entry.h"
#include "zel/zel.h"
#include "zel/zel_cores.h"

uint64_t KaratsubaPaddedSize(uint64_t s) {
  uint64_t m = 4;
  while (m <= s) m *= 2;
  return m;
}

void ZelSquareKaratsuba(uint32_t* status, uint32_t* result, uint32_t* operand) {
  uint64_t b = 0;
  if (!SquareEntryChecks(status, result, operand, &b)) return;

  const uint64_t s = (b + 31) / 32;
  const uint64_t m = KaratsubaPaddedSize(s);
  // The length word of Y holds 2m, so m stops at 2^30; a block this large is not granted anyway.
  if (m > (uint64_t{1} << 30)) {
    *status = SquareNoStorage;
    return;
  }
  const size_t words = KaratsubaEntryBlockWords(m);
  auto* block = static_cast<uint32_t*>(PageBlockAlloc(words * sizeof(uint32_t)));
  if (block == nullptr) {
    *status = SquareNoStorage;
    return;
  }
  uint32_t* x = block;
  uint32_t* y = block + (m + 1);
  uint32_t* z = block + 3 * (m + 1);
  x[0] = static_cast<uint32_t>(m);
  y[0] = static_cast<uint32_t>(2 * m);
  z[0] = static_cast<uint32_t>(2 * m);
  ZelCopy(x, operand);
  KaratsubaSquareCore(x + 1, y + 1, z + 1, static_cast<uint32_t>(m), static_cast<uint32_t>(s));
  if (RunStatus != RunGoOn) {
    *status = RunStatus == RunQuit ? RunExit : RunCancel;
  } else {
    ZelCopy(result, y);
  }
  PageBlockFree(block);
}
