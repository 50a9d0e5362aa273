// The transform butterfly (a, b) <- (a + b, a - b) modulo 2^n + 1.
//
// Plain operands take one pass with two independent chains: a + b = 2^n * carry + A and
// a - b = B - 2^n * borrow. A carry means the residue is A - 1 (A = 0 gives 2^n, A = 1 gives 0); a
// borrow means the residue is B + 1 (a carry out gives 2^n). Operands that are 0 or 2^n (= -1) take
// the short cases: the result is a copy, x - 1, x + 1, 1 - x or -x - 1, never a full pass of both.
#include <cstring>

#include "base/cpu_features.h"
#include "ssa/carry_steps32.h"
#include "ssa/ssa_internal.h"
#include "zel/carry_steps64.h"
#include "zel/limb_pairs.h"
#include "zel/limb_passes.h"

namespace {

// x <- x + y and y <- x - y over 64-bit words, two carry chains in one pass. With ADX the sum runs
// in the carry flag (adcx) and the difference in the overflow flag (adox), as x - y = ~(~x + y) with
// the carry of ~x + y being the borrow of x - y; the loop counts with lea and jrcxz, which leave both
// flags. Without ADX (known at compile time, or asked once through CPUID in a portable build) the
// two chains run in C++.
#if defined(__x86_64__) && defined(__GNUC__)
const bool g_adx = kBuildHasAdxAndBmi2 || HostHasAdxAndBmi2();
#else
constexpr bool g_adx = false;
#endif

inline void ButterflyWords(uint32_t* x, uint32_t* y, uint64_t words, uint8_t* carry, uint8_t* borrow) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (g_adx) {
    // Four words a turn after the first words % 4 alone. The count test comes before the flags are
    // cleared, and nothing after that writes a flag except the two chains (lea and jrcxz leave them).
    uint64_t u, v, t, blocks = words / 4;
    uint64_t single = words % 4;
    // clang-format off
#define SSA_BUTTERFLY_WORD(off)     \
  "mov " off "(%[x]), %[u]\n\t"     \
  "mov " off "(%[y]), %[v]\n\t"     \
  "mov %[u], %[t]\n\t"              \
  "adcx %[v], %[t]\n\t"             \
  "not %[u]\n\t"                    \
  "adox %[v], %[u]\n\t"             \
  "not %[u]\n\t"                    \
  "mov %[t], " off "(%[x])\n\t"     \
  "mov %[u], " off "(%[y])\n\t"
    // clang-format on
    asm volatile(
      "xchg %[single], %%rcx\n\t"  // rcx: the single words first, then the blocks
      "xor %k[u], %k[u]\n\t"       // clears CF and OF
      "jrcxz 2f\n"
      "1:\n\t" SSA_BUTTERFLY_WORD("0")
      "lea 8(%[x]), %[x]\n\t"
      "lea 8(%[y]), %[y]\n\t"
      "lea -1(%%rcx), %%rcx\n\t"
      "jrcxz 2f\n\t"
      "jmp 1b\n"
      "2:\n\t"
      "mov %[single], %%rcx\n\t"
      "jrcxz 5f\n\t"
      "jmp 3f\n"
      "5:\n\t"
      "jmp 4f\n"
      "3:\n\t" SSA_BUTTERFLY_WORD("0") SSA_BUTTERFLY_WORD("8") SSA_BUTTERFLY_WORD("16")
          SSA_BUTTERFLY_WORD("24")
      "lea 32(%[x]), %[x]\n\t"
      "lea 32(%[y]), %[y]\n\t"
      "lea -1(%%rcx), %%rcx\n\t"
      "jrcxz 4f\n\t"
      "jmp 3b\n"
      "4:\n\t"
      "setc %[c]\n\t"
      "seto %[b]\n\t"
      : [x] "+r"(x), [y] "+r"(y), "+c"(blocks), [single] "+r"(single), [u] "=&r"(u), [v] "=&r"(v),
        [t] "=&r"(t), [c] "=&r"(*carry), [b] "=&r"(*borrow)
      :
      : "cc", "memory");
#undef SSA_BUTTERFLY_WORD
    return;
  }
#endif
  uint8_t c = 0, b = 0;
  for (uint64_t i = 0; i < 2 * words; i += 2) {
    const uint64_t u = LoadLimbPair(x + i), v = LoadLimbPair(y + i);
    uint64_t s, d;
    c = AddCarry64(c, u, v, &s);
    b = SubBorrow64(b, u, v, &d);
    StoreLimbPair(x + i, s);
    StoreLimbPair(y + i, d);
  }
  *carry = c;
  *borrow = b;
}

inline void Copy(uint32_t* dst, const uint32_t* src, uint32_t modDW) {
  std::memcpy(dst, src, (size_t{modDW} + 1) * 4);
}

// e holds the plain value x: e <- x - 1, MinFlag when it reaches 0.
inline void MinusOne(uint32_t* e, uint32_t modDW) {
  limbs::SubSmall(e + 1, modDW, 1);
  e[0] = LimbsAreZero(e + 1, modDW) ? (modDW | SsaMinFlag) : modDW;
}

// e holds the plain value x: e <- x + 1, MaxFlag on a carry out of the top.
inline void PlusOne(uint32_t* e, uint32_t modDW) {
  e[0] = limbs::AddSmall(e + 1, modDW, 1) ? (modDW | SsaMaxFlag) : modDW;
}

inline void SetZero(uint32_t* e, uint32_t modDW) {
  std::memset(e + 1, 0, size_t{modDW} * 4);
  e[0] = modDW | SsaMinFlag;
}

inline void SetMax(uint32_t* e, uint32_t modDW) {
  std::memset(e + 1, 0, size_t{modDW} * 4);
  e[0] = modDW | SsaMaxFlag;
}

// a <- A - 1 after an add carry, where a + b = 2^n + A.
inline void AfterAddCarry(uint32_t* a, uint32_t modDW) {
  uint32_t* x = a + 1;
  if (x[0] <= 1 && LimbsAreZero(x + 1, modDW - 1)) {
    const bool wasZero = x[0] == 0;
    x[0] = 0;
    a[0] = modDW | (wasZero ? SsaMaxFlag : SsaMinFlag);
    return;
  }
  limbs::SubSmall(x, modDW, 1);
}

}  // namespace

void ButterflyCorrections(uint32_t* a, uint32_t* b, uint32_t modDW, uint8_t carry, uint8_t borrow) {
  a[0] = modDW;
  b[0] = modDW;
  if (carry) AfterAddCarry(a, modDW);
  if (borrow)
    PlusOne(b, modDW);
  else if (LimbsAreZero(b + 1, modDW))  // a = b; any other difference shows in its first words
    b[0] = modDW | SsaMinFlag;
}

void Butterfly(uint32_t* a, uint32_t* b, uint32_t modDW) {
  const uint32_t fa = a[0] & (SsaMinFlag | SsaMaxFlag);
  const uint32_t fb = b[0] & (SsaMinFlag | SsaMaxFlag);
  uint32_t* x = a + 1;
  uint32_t* y = b + 1;

  if (fa == 0 && fb == 0) {
    uint8_t carry = 0, borrow = 0;
    const uint32_t words = modDW / 2;
    if (words) ButterflyWords(x, y, words, &carry, &borrow);
    if (modDW % 2) {
      const uint32_t i = modDW - 1, u = x[i], v = y[i];
      carry = AddCarry32(carry, u, v, x + i);
      borrow = SubBorrow32(borrow, u, v, y + i);
    }
    ButterflyCorrections(a, b, modDW, carry, borrow);
    return;
  }

  if (fb == SsaMinFlag) {  // (a, 0) -> (a, a)
    if (fa == SsaMinFlag) return;
    a[0] = (a[0] & ~SsaLengthMask) | modDW;
    Copy(b, a, modDW);
    return;
  }
  if (fa == SsaMinFlag) {
    if (fb == SsaMaxFlag) {  // (0, 2^n) -> (2^n, 1)
      SetMax(a, modDW);
      std::memset(y, 0, size_t{modDW} * 4);
      y[0] = 1;
      b[0] = modDW;
      return;
    }
    Copy(a, b, modDW);  // (0, x) -> (x, 1 - x); 1 - x borrows, and so is 2^n + 1 - x, unless x = 1
    a[0] = modDW;
    uint8_t borrow = SubBorrow32(0, 1, x[0], y);
    for (uint32_t i = 1; i < modDW; ++i) borrow = SubBorrow32(borrow, 0, x[i], y + i);
    b[0] = modDW;
    if (!borrow) SetMax(b, modDW);
    return;
  }
  if (fa == SsaMaxFlag && fb == SsaMaxFlag) {  // (2^n, 2^n) -> (2^n - 1, 0)
    std::memset(x, 0xFF, size_t{modDW} * 4);
    a[0] = modDW;
    SetZero(b, modDW);
    return;
  }
  if (fb == SsaMaxFlag) {  // (x, 2^n) -> (x - 1, x + 1)
    std::memcpy(y, x, size_t{modDW} * 4);
    MinusOne(a, modDW);
    PlusOne(b, modDW);
    return;
  }
  // (2^n, x) -> (x - 1, 2^n - x), the latter as 0 - (x - 1) - 1
  std::memcpy(x, y, size_t{modDW} * 4);
  MinusOne(a, modDW);
  uint8_t borrow = 1;
  for (uint32_t i = 0; i < modDW; ++i) borrow = SubBorrow32(borrow, 0, x[i], y + i);
  b[0] = modDW;
}
