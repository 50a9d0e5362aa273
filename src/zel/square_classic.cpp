// ZelSquareClassic: the schoolbook square, row by row, every cross product doubled, in the caller's
// result field with no work memory and one cancellation poll per operand limb.
//
// The rows run on 64-bit words A_k (limb pair 2k, 2k+1; an odd top limb alone). Two 32-bit rows
// i = 2k+1 and 2k+2 together add
//     a_i^2 + a_{i+1}^2 2^64 + 2 a_i a_{i+1} 2^32 + 2 (a_i + a_{i+1} 2^32) * (limbs above) ,
// which is the 64-bit row A_k^2 + 2 A_k T_k 2^64, T_k the words above A_k. It is one multiply-add
// of A_k by the word string V_k = A_k, 2T_k, the doubled words formed on the fly by a funnel shift
// (word j of 2T is A_{k+j} << 1 | A_{k+j-1} >> 63, its top word the top bit of A_{n-1}).
// Row k adds into result words 2k .. n+k and stores its carry word in word n+k+1, which no earlier
// row reached. Every partial sum is at most a^2, so nothing is carried beyond limb 2s; for odd s
// the 64-bit word above limb 2s stays zero and is never touched. An even-length operand runs each
// row whole in one pass of the doubled-row kernel (zel/kernels/doubled_row.h): the word square, the
// doubled words, the top word and the carry word's store; an odd one runs the kernel's words and
// finishes the row here.
//
// Both polls of a 64-bit row come before its work, one per 32-bit row, so there are still s polls.
// A request seen at the second poll finishes 32-bit row 2k+1 alone before returning, so a cancelled
// run leaves the partial sum of exactly the 32-bit rows done before the poll that saw it.
#include <cassert>
#include <cstring>

#include "base/process_state.h"
#include "zel/kernels/doubled_row.h"
#include "zel/limb_pairs.h"
#include "zel/zel.h"

namespace {

// The 32-bit row i (0-based limb index): r += a_i^2 2^(64 i) + 2 a_i a_j 2^(32 (i+j)) for j > i.
void ClassicRow32(uint32_t* r, const uint32_t* a, uint32_t s, uint32_t i) {
  const uint64_t ai = a[i];
  uint64_t sq = ai * ai;
  uint64_t t = uint64_t{r[2 * i]} + static_cast<uint32_t>(sq);
  r[2 * i] = static_cast<uint32_t>(t);
  t = uint64_t{r[2 * i + 1]} + (sq >> 32) + (t >> 32);
  r[2 * i + 1] = static_cast<uint32_t>(t);
  uint32_t carry = static_cast<uint32_t>(t >> 32);
  for (uint32_t k = 2 * i + 2; carry; ++k) carry = ++r[k] == 0;
  for (uint32_t j = i + 1; j < s; ++j) {
    const uint64_t p = ai * a[j];
    const uint32_t out = static_cast<uint32_t>(p >> 63);
    const uint64_t p2 = p << 1;
    uint32_t k = i + j;
    t = uint64_t{r[k]} + static_cast<uint32_t>(p2);
    r[k] = static_cast<uint32_t>(t);
    t = uint64_t{r[k + 1]} + (p2 >> 32) + (t >> 32);
    r[k + 1] = static_cast<uint32_t>(t);
    t = uint64_t{r[k + 2]} + out + (t >> 32);
    r[k + 2] = static_cast<uint32_t>(t);
    carry = static_cast<uint32_t>(t >> 32);
    for (k += 3; carry; ++k) carry = ++r[k] == 0;
  }
}

// Row k of the 64-bit square: R[2k ..] += A_k * V_k, V_k = A_k, then (A_m << 1 | A_{m-1} >> 63) for
// m = k+1 .. n-1, then the top bit of A_{n-1}; returns the carry word out of the last one. The words
// that hold two limbs go through the doubled-row kernel (zel/kernels/doubled_row.h).
uint64_t SquareRow64(uint32_t* r, const uint32_t* a, uint32_t k, uint32_t n, uint32_t s) {
  const bool oddTop = (s & 1) != 0;
  const uint64_t x = k == n - 1 && oddTop ? a[2 * k] : LoadLimbPair(a + 2 * k);
  uint32_t* rp = r + 4 * k;
  // V word 0: A_k itself (the diagonal square).
  unsigned __int128 t = static_cast<unsigned __int128>(x) * x + LoadLimbPair(rp);
  StoreLimbPair(rp, static_cast<uint64_t>(t));
  uint64_t carry = static_cast<uint64_t>(t >> 64);
  uint64_t previous = 0;  // A_{m-1}; its bit 63 moves into the next doubled word (none into word 1)
  rp += 2;
  uint32_t m = k + 1;
  const uint32_t fullEnd = oddTop ? n - 1 : n;  // words below hold two limbs
  auto step = [&](uint64_t am) {
    const uint64_t v = (am << 1) | (previous >> 63);
    previous = am;
    t = static_cast<unsigned __int128>(x) * v + LoadLimbPair(rp) + carry;
    StoreLimbPair(rp, static_cast<uint64_t>(t));
    carry = static_cast<uint64_t>(t >> 64);
    rp += 2;
  };
  if (m < fullEnd) {
    const uint32_t words = fullEnd - m;
    carry = kernels::AddMulDoubledWords(rp, a + 2 * m, words, x, carry, &previous);
    rp += 2 * words;
    m = fullEnd;
  }
  if (m < n) step(a[2 * m]);  // the odd top limb as a half word
  // Top word of 2T: the bit shifted out of A_{n-1}.
  if (k + 1 < n) step(0);
  return carry;
}

// The last 64-bit row of an even-length operand, its word square alone: R[2k], R[2k+1] += A_k^2.
void AddTopSquare64(uint32_t* r, const uint32_t* a, uint32_t k) {
  const uint64_t x = LoadLimbPair(a + 2 * k);
  unsigned __int128 t = static_cast<unsigned __int128>(x) * x + LoadLimbPair(r + 4 * k);
  StoreLimbPair(r + 4 * k, static_cast<uint64_t>(t));
  StoreLimbPair(r + 4 * k + 2, LoadLimbPair(r + 4 * k + 2) + static_cast<uint64_t>(t >> 64));
}

}  // namespace

void ZelSquareClassic(uint32_t* status, uint32_t* result, uint32_t* operand) {
  *status = SquareEmptyResult;
  const uint32_t lr = result[0];
  if (lr == 0) return;
  std::memset(result + 1, 0, size_t{lr} * 4);
  *status = SquareEmptyOperand;
  if (operand[0] == 0) return;
  *status = SquareZeroOperand;
  const uint32_t s = ZelSignificantLength(operand);
  if (s == 0) return;
  *status = SquareResultTooShort;
  if (lr < uint64_t{2} * s) return;
  *status = SquareDone;
  const uint32_t savedLength = operand[0];
  operand[0] = s;

  uint32_t* r = result + 1;
  const uint32_t* a = operand + 1;
  const uint32_t n = (s + 1) / 2;
  if ((s & 1) == 0) {
    for (uint32_t k = 0; k < n; ++k) {
      CancellationPoll();
      if (RunStatus != RunGoOn) break;
      CancellationPoll();
      if (RunStatus != RunGoOn) {
        ClassicRow32(r, a, s, 2 * k);
        break;
      }
      if (k + 1 < n) {
        kernels::SquareRow64Whole(r + 4 * k, a + 2 * k, n - k - 1);
      } else {
        AddTopSquare64(r, a, k);
      }
    }
    if (RunStatus != RunGoOn) *status = RunStatus;
    operand[0] = savedLength;
    return;
  }
  // Odd lengths: the last row is the odd top limb alone, with one poll.
  for (uint32_t k = 0; k < n; ++k) {
    CancellationPoll();
    if (RunStatus != RunGoOn) {
      *status = RunStatus;
      operand[0] = savedLength;
      return;
    }
    if (k + 1 < n) {
      CancellationPoll();
      if (RunStatus != RunGoOn) {
        ClassicRow32(r, a, s, 2 * k);
        *status = RunStatus;
        operand[0] = savedLength;
        return;
      }
      const uint64_t carry = SquareRow64(r, a, k, n, s);
      // Word n+k+1 is still zero here; the word 2n-1 lies above limb 2s and stays zero.
      if (k + 2 == n)
        assert(carry == 0);
      else
        StoreLimbPair(r + 2 * (n + k + 1), carry);
    } else {
      // Last row, a single limb: its square lands in limbs 2s-2, 2s-1 with no carry out.
      const uint64_t x = a[s - 1];
      uint64_t sum = LoadLimbPair(r + 2 * (s - 1)) + x * x;
      StoreLimbPair(r + 2 * (s - 1), sum);
    }
  }
  operand[0] = savedLength;
}
