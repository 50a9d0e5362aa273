// The Karatsuba and Toom-3 cores on bare limb blocks (no length words), the sizes the squaring entries
// pad to, the work each core needs and the work block each entry grants. The field operations and the
// squaring entries themselves are in zel/zel.h.
#pragma once

#include <cstdint>

// The marker value that disables the skipping of zero blocks.
constexpr uint32_t TopMarkerNone = 0xFFFFFFFFu;

// r[0 .. 2n) <- a[0 .. n)^2; n a power of two >= 4; work holds 4n limbs (4n - 20 used for n >= 8).
// Operand blocks that start strictly beyond topMarker are taken as zero and not computed; unless the
// marker is TopMarkerNone the product block must be all zero on entry.
void KaratsubaSquareCore(uint32_t* a, uint32_t* r, uint32_t* work, uint32_t n, uint32_t topMarker);

// r[0 .. 2n) <- a[0 .. n) * b[0 .. n); as the square core, work 4n limbs (4n - 16 used for n >= 8).
void KaratsubaMulCore(uint32_t* a, uint32_t* b, uint32_t* r, uint32_t* work, uint32_t n, uint32_t topMarkerA,
                      uint32_t topMarkerB);

// Work limbs the cores use at most for a block of n limbs: 4n - 20 (square) and 4n - 16 (multiply)
// for n >= 8, none at n = 4.
uint64_t KaratsubaSquareWorkLimbs(uint64_t n);
uint64_t KaratsubaMulWorkLimbs(uint64_t n);
// The Karatsuba entry's padded size for an operand of s significant limbs: the smallest power of two
// strictly above s, at least 4.
uint64_t KaratsubaPaddedSize(uint64_t s);

// r[0 .. 2t) <- a[0 .. t)^2; t = 96 * 3^k; work as the Toom-3 entry lays it out.
void Toom3SquareCore(uint32_t* a, uint32_t* r, uint32_t* work, uint32_t t, uint32_t topMarker);

// The Toom-3 entry's padded size for an operand of s limbs: the smallest t = 96 * 3^k with t >= s.
uint64_t Toom3PaddedSize(uint64_t s);
// Work limbs the Toom-3 core uses at most for a block of t limbs.
uint64_t Toom3WorkLimbs(uint64_t t);

// The work the squaring entries grant. These sizes decide when an entry's work block is refused (status
// 11), so they stay as they are; each core's need above must fit in its share.
//
// Karatsuba, padded size m: a block of 8 (m + 1) words, X and Y first; the core works from limb 1 of Z,
// word 3 (m + 1) + 1, to the end of the block.
constexpr uint64_t KaratsubaEntryBlockWords(uint64_t m) {
  return 8 * (m + 1);
}
constexpr uint64_t KaratsubaEntryCoreWorkLimbs(uint64_t m) {
  return KaratsubaEntryBlockWords(m) - 3 * (m + 1) - 1;
}
// Toom-3, padded size t: a work area of 3t + 224 words at the head of the block (Y and X follow it);
// the core works from word 1 of it.
constexpr uint64_t Toom3EntryWorkWords(uint64_t t) {
  return 3 * t + 224;
}
constexpr uint64_t Toom3EntryCoreWorkLimbs(uint64_t t) {
  return Toom3EntryWorkWords(t) - 1;
}
