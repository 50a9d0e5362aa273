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
// the 64-bit word above limb 2s stays zero and is never touched.
//
// Both polls of a 64-bit row come before its work, one per 32-bit row, so there are still s polls.
// A request seen at the second poll finishes 32-bit row 2k+1 alone before returning, so a cancelled
// run leaves the partial sum of exactly the 32-bit rows done before the poll that saw it.
#include <cassert>
#include <cstring>

#include "base/cpu_features.h"
#include "base/process_state.h"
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

#if defined(__x86_64__) && defined(__GNUC__)
#define QUADREL_SQUARE_ROW_ASM 1
// The assembly rows need mulx, adcx and adox: known at compile time in a build for this machine,
// asked once through CPUID in a portable one; without them the rows run in C++.
const bool g_rowAsm = kBuildHasAdxAndBmi2 || HostHasAdxAndBmi2();

// R[m] += x * (A_m << 1 | A_{m-1} >> 63) for `count` words m (count >= 1), with the carry word
// chained in and out: the low halves of the products ride the carry flag against R, the high halves
// the overflow flag against the next low half. Only flag-neutral instructions sit between them
// (mulx, shrx, lea, mov, jrcxz), so the doubled word 2 A_m + (A_{m-1} >> 63) is formed with shrx and
// lea. The loop takes four words a turn; a row whose count is not a multiple of four enters it at
// slot 4 - count % 4 (its first turn is short), so no row runs a loop of single words and the entry
// is a short chain of branches that repeats every four rows. The odd slots keep the previous word and
// the carry in the other register of each pair, so their entries move them there first. `previous`
// is A_{m-1} on entry and the last word read on return.
inline uint64_t AddMulDoubledWords(uint32_t* rp, const uint32_t* ap, size_t count, uint64_t x, uint64_t carry,
                                   uint64_t* previous) {
  uint64_t prev = *previous, a0, v, lo, h1, zero;
  const uint32_t* aEnd = ap + 2 * count;
  uint32_t* rEnd = rp + 2 * count;
  const uint64_t entry = (4 - count % 4) % 4;
  int64_t index = -static_cast<int64_t>((count + 3) & ~size_t{3});
  __asm__ volatile(
      "cmp $1, %[entry]\n\t"
      "je 11f\n\t"
      "cmp $2, %[entry]\n\t"
      "je 12f\n\t"
      "cmp $3, %[entry]\n\t"
      "je 13f\n\t"
      "xor %k[zero], %k[zero]\n\t"  // also clears CF and OF
      "jmp 1f\n"
      "11:\n\t"
      "mov %[prev], %[a0]\n\t"
      "mov %[carry], %[h1]\n\t"
      "xor %k[zero], %k[zero]\n\t"
      "jmp 21f\n"
      "12:\n\t"
      "xor %k[zero], %k[zero]\n\t"
      "jmp 22f\n"
      "13:\n\t"
      "mov %[prev], %[a0]\n\t"
      "mov %[carry], %[h1]\n\t"
      "xor %k[zero], %k[zero]\n\t"
      "jmp 23f\n"
      ".p2align 4\n"
      "1:\n\t"
      "mov (%[aEnd],%%rcx,8), %[a0]\n\t"
      "shrx %[c63], %[prev], %[v]\n\t"
      "lea (%[v],%[a0],2), %[v]\n\t"
      "mulx %[v], %[lo], %[h1]\n\t"
      "adox %[carry], %[lo]\n\t"
      "adcx (%[rEnd],%%rcx,8), %[lo]\n\t"
      "mov %[lo], (%[rEnd],%%rcx,8)\n"
      "21:\n\t"
      "mov 8(%[aEnd],%%rcx,8), %[prev]\n\t"
      "shrx %[c63], %[a0], %[v]\n\t"
      "lea (%[v],%[prev],2), %[v]\n\t"
      "mulx %[v], %[lo], %[carry]\n\t"
      "adox %[h1], %[lo]\n\t"
      "adcx 8(%[rEnd],%%rcx,8), %[lo]\n\t"
      "mov %[lo], 8(%[rEnd],%%rcx,8)\n"
      "22:\n\t"
      "mov 16(%[aEnd],%%rcx,8), %[a0]\n\t"
      "shrx %[c63], %[prev], %[v]\n\t"
      "lea (%[v],%[a0],2), %[v]\n\t"
      "mulx %[v], %[lo], %[h1]\n\t"
      "adox %[carry], %[lo]\n\t"
      "adcx 16(%[rEnd],%%rcx,8), %[lo]\n\t"
      "mov %[lo], 16(%[rEnd],%%rcx,8)\n"
      "23:\n\t"
      "mov 24(%[aEnd],%%rcx,8), %[prev]\n\t"
      "shrx %[c63], %[a0], %[v]\n\t"
      "lea (%[v],%[prev],2), %[v]\n\t"
      "mulx %[v], %[lo], %[carry]\n\t"
      "adox %[h1], %[lo]\n\t"
      "adcx 24(%[rEnd],%%rcx,8), %[lo]\n\t"
      "mov %[lo], 24(%[rEnd],%%rcx,8)\n\t"
      "lea 4(%%rcx), %%rcx\n\t"
      "jrcxz 2f\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "adox %[zero], %[carry]\n\t"
      "adcx %[zero], %[carry]\n\t"
      : [prev] "+&r"(prev), [carry] "+&r"(carry),
        "+&c"(index), [a0] "=&r"(a0), [v] "=&r"(v), [lo] "=&r"(lo), [h1] "=&r"(h1), [zero] "=&r"(zero)
      : [aEnd] "r"(aEnd), [rEnd] "r"(rEnd), "d"(x), [c63] "r"(uint64_t{63}), [entry] "r"(entry)
      : "cc", "memory");
  *previous = prev;
  return carry;
}

// The whole 64-bit row k of an even-length operand in one pass, `count` = n-k-1 >= 1 words above
// A_k: R[2k] += A_k^2 starts both chains (its high half rides the overflow flag into word 1, whose
// doubled word takes no bit from below), the words go as in AddMulDoubledWords, the top word adds
// A_k times the bit shifted out of A_{n-1} (a product below 2^64), and the carry word goes into word
// n+k+1, which no earlier row reached.
inline void SquareRow64Whole(uint32_t* rp, const uint32_t* ap, size_t count) {
  uint64_t prev, carry, a0, v, lo, h1, zero;
  const uint32_t* aEnd = ap + 2 + 2 * count;
  uint32_t* rEnd = rp + 2 + 2 * count;
  const uint64_t entry = (4 - count % 4) % 4;
  uint64_t index = -((count + 3) & ~size_t{3});
  uint64_t x = LoadLimbPair(ap);
  __asm__ volatile(
      "cmp $1, %[entry]\n\t"
      "je 41f\n\t"
      "cmp $2, %[entry]\n\t"
      "je 42f\n\t"
      "cmp $3, %[entry]\n\t"
      "je 43f\n\t"
      "40:\n"
      "xor %k[zero], %k[zero]\n\t"
      "mov %[zero], %[prev]\n\t"
      "mulx %%rdx, %[lo], %[carry]\n\t"
      "adcx (%[rp]), %[lo]\n\t"
      "mov %[lo], (%[rp])\n\t"
      "jmp 1f\n\t"
      "41:\n"
      "xor %k[zero], %k[zero]\n\t"
      "mov %[zero], %[a0]\n\t"
      "mulx %%rdx, %[lo], %[h1]\n\t"
      "adcx (%[rp]), %[lo]\n\t"
      "mov %[lo], (%[rp])\n\t"
      "jmp 21f\n\t"
      "42:\n"
      "xor %k[zero], %k[zero]\n\t"
      "mov %[zero], %[prev]\n\t"
      "mulx %%rdx, %[lo], %[carry]\n\t"
      "adcx (%[rp]), %[lo]\n\t"
      "mov %[lo], (%[rp])\n\t"
      "jmp 22f\n\t"
      "43:\n"
      "xor %k[zero], %k[zero]\n\t"
      "mov %[zero], %[a0]\n\t"
      "mulx %%rdx, %[lo], %[h1]\n\t"
      "adcx (%[rp]), %[lo]\n\t"
      "mov %[lo], (%[rp])\n\t"
      "jmp 23f\n\t"
      ".p2align 4\n"
      "1:\n"
      "mov (%[aEnd],%%rcx,8), %[a0]\n\t"
      "shrx %[c63], %[prev], %[v]\n\t"
      "lea (%[v],%[a0],2), %[v]\n\t"
      "mulx %[v], %[lo], %[h1]\n\t"
      "adox %[carry], %[lo]\n\t"
      "adcx (%[rEnd],%%rcx,8), %[lo]\n\t"
      "mov %[lo], (%[rEnd],%%rcx,8)\n\t"
      "21:\n"
      "mov 8(%[aEnd],%%rcx,8), %[prev]\n\t"
      "shrx %[c63], %[a0], %[v]\n\t"
      "lea (%[v],%[prev],2), %[v]\n\t"
      "mulx %[v], %[lo], %[carry]\n\t"
      "adox %[h1], %[lo]\n\t"
      "adcx 8(%[rEnd],%%rcx,8), %[lo]\n\t"
      "mov %[lo], 8(%[rEnd],%%rcx,8)\n\t"
      "22:\n"
      "mov 16(%[aEnd],%%rcx,8), %[a0]\n\t"
      "shrx %[c63], %[prev], %[v]\n\t"
      "lea (%[v],%[a0],2), %[v]\n\t"
      "mulx %[v], %[lo], %[h1]\n\t"
      "adox %[carry], %[lo]\n\t"
      "adcx 16(%[rEnd],%%rcx,8), %[lo]\n\t"
      "mov %[lo], 16(%[rEnd],%%rcx,8)\n\t"
      "23:\n"
      "mov 24(%[aEnd],%%rcx,8), %[prev]\n\t"
      "shrx %[c63], %[a0], %[v]\n\t"
      "lea (%[v],%[prev],2), %[v]\n\t"
      "mulx %[v], %[lo], %[carry]\n\t"
      "adox %[h1], %[lo]\n\t"
      "adcx 24(%[rEnd],%%rcx,8), %[lo]\n\t"
      "mov %[lo], 24(%[rEnd],%%rcx,8)\n\t"
      "lea 4(%%rcx), %%rcx\n\t"
      "jrcxz 9f\n\t"
      "jmp 1b\n\t"
      "9:\n"
      "shrx %[c63], %[prev], %[v]\n\t"
      "mulx %[v], %[lo], %[h1]\n\t"
      "adox %[carry], %[lo]\n\t"
      "adcx (%[rEnd]), %[lo]\n\t"
      "mov %[lo], (%[rEnd])\n\t"
      "adox %[zero], %[h1]\n\t"
      "adcx %[zero], %[h1]\n\t"
      "mov %[h1], 8(%[rEnd])\n\t"
      : [prev] "=&r"(prev), [carry] "=&r"(carry),
        "+&c"(index), [a0] "=&r"(a0), [v] "=&r"(v), [lo] "=&r"(lo), [h1] "=&r"(h1), [zero] "=&r"(zero),
        "+&d"(x)
      : [aEnd] "r"(aEnd), [rEnd] "r"(rEnd), [rp] "r"(rp), [c63] "r"(uint64_t{63}), [entry] "r"(entry)
      : "cc", "memory");
}
#endif

// Row k of the 64-bit square: R[2k ..] += A_k * V_k, V_k = A_k, then (A_m << 1 | A_{m-1} >> 63) for
// m = k+1 .. n-1, then the top bit of A_{n-1}; returns the carry word out of the last one.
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
#if defined(QUADREL_SQUARE_ROW_ASM)
  if (g_rowAsm && m < fullEnd) {
    const uint32_t words = fullEnd - m;
    carry = AddMulDoubledWords(rp, a + 2 * m, words, x, carry, &previous);
    rp += 2 * words;
    m = fullEnd;
  }
#endif
  for (; m < fullEnd; ++m) step(LoadLimbPair(a + 2 * m));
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
#if defined(QUADREL_SQUARE_ROW_ASM)
  if (g_rowAsm && (s & 1) == 0) {
    for (uint32_t k = 0; k < n; ++k) {
      CancellationPoll();
      if (RunStatus != RunGoOn) break;
      CancellationPoll();
      if (RunStatus != RunGoOn) {
        ClassicRow32(r, a, s, 2 * k);
        break;
      }
      if (k + 1 < n) {
        SquareRow64Whole(r + 4 * k, a + 2 * k, n - k - 1);
      } else {
        AddTopSquare64(r, a, k);
      }
    }
    if (RunStatus != RunGoOn) *status = RunStatus;
    operand[0] = savedLength;
    return;
  }
#endif
  for (uint32_t k = 0; k < n; ++k) {
    CancellationPoll();
    if (RunStatus != RunGoOn) {
      *status = RunStatus;
      operand[0] = savedLength;
      return;
    }
    if (2 * k + 1 < s) {
      CancellationPoll();
      if (RunStatus != RunGoOn) {
        ClassicRow32(r, a, s, 2 * k);
        *status = RunStatus;
        operand[0] = savedLength;
        return;
      }
    }
    if (k + 1 < n) {
      const uint64_t carry = SquareRow64(r, a, k, n, s);
      // Word n+k+1 is still zero here; for odd s the word 2n-1 lies above limb 2s and stays zero.
      if ((s & 1) && k + 2 == n)
        assert(carry == 0);
      else
        StoreLimbPair(r + 2 * (n + k + 1), carry);
    } else if (s & 1) {
      // Last row, a single limb: its square lands in limbs 2s-2, 2s-1 with no carry out.
      const uint64_t x = a[s - 1];
      uint64_t sum = LoadLimbPair(r + 2 * (s - 1)) + x * x;
      StoreLimbPair(r + 2 * (s - 1), sum);
    } else {
      AddTopSquare64(r, a, k);
    }
  }
  operand[0] = savedLength;
}
