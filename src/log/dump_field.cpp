// Field dump: a ZelField in decimal under a label, over as many log lines as it needs.
//
// Conversion in chunks of 96 digits with single-limb divisions only. While N has 13 limbs or more:
// eight divisions by 5^12 give N = Q * 5^96 + R, R = r0 + r1 5^12 + ... + r7 5^84; splitting Q at
// 96 bits, Q = B * 2^96 + A, gives N = B * 10^96 + (A * 5^96 + R), and A * 5^96 + R < 10^96 since
// A < 2^96 and R < 5^96. So X = A * 5^96 + R (Horner with 5^12 in fields of 4, 5, ..., 11 limbs)
// is N mod 10^96: its 96 digits are written, leading zeros included, and N becomes B. What is left
// below 13 limbs is divided by 1,000 group by group.
//
// The DumpText for a field of n limbs takes s = floor(n * 1280 / 97) + 16 bytes, rounded down to a
// multiple of 4: its count word and s - 4 characters, room for 9.64 digits a limb with separators
// and at least one leading space. Groups are written from the right end towards the left.
#include <cassert>
#include <cstring>

#include "base/page_block.h"
#include "log/log_internal.h"
#include "zel/zel.h"

namespace {

constexpr uint32_t Pow5_12 = 244140625u;  // 5^12
constexpr uint32_t MaxDumpLimbs = 3355000u;
constexpr int ChunkLimbs = 13;  // fewer limbs than this: groups of 1,000 only
constexpr int HornerSteps = 8;

// limbs[0 .. n) <- limbs / Divisor, from the top; returns the remainder. A constant divisor lets
// the compiler replace the 64-by-32-bit division with a multiplication.
template <uint32_t Divisor>
uint32_t DivideLimbs(uint32_t* limbs, uint32_t n) {
  uint64_t remainder = 0;
  for (uint32_t i = n; i-- > 0;) {
    const uint64_t current = (remainder << 32) | limbs[i];
    limbs[i] = static_cast<uint32_t>(current / Divisor);
    remainder = current % Divisor;
  }
  return static_cast<uint32_t>(remainder);
}

// x / 5^12 for x < 5^12 * 2^32 (a remainder joined with the next limb) by one multiplication with
// m = ceil(2^88 / 5^12): with e = m * 5^12 - 2^88 < 5^12, e * x < 5^24 * 2^32 < 2^88, so the
// quotient is exact.
inline uint32_t QuotientByPow5_12(uint64_t x) {
  constexpr uint64_t m = 0x119799812DEA111Aull;
  return static_cast<uint32_t>(static_cast<uint64_t>((static_cast<unsigned __int128>(x) * m) >> 64) >> 24);
}

// The eight divisions by 5^12 of a chunk step, in one sweep from the top: division j divides the
// quotient of division j - 1 limb by limb, as that quotient's limbs appear, so each limb is read
// and written once and the eight remainder chains run side by side. The quotients and the
// remainders r[0] (first division) to r[7] (last) are those of eight divisions one after the other.
void DivideEightTimes(uint32_t* limbs, uint32_t n, uint32_t r[HornerSteps]) {
  uint64_t remainder[HornerSteps] = {};
  for (uint32_t i = n; i-- > 0;) {
    uint32_t q = limbs[i];
    for (int j = 0; j < HornerSteps; ++j) {
      const uint64_t current = (remainder[j] << 32) | q;
      q = QuotientByPow5_12(current);
      remainder[j] = current - uint64_t{q} * Pow5_12;
    }
    limbs[i] = q;
  }
  for (int j = 0; j < HornerSteps; ++j) r[j] = static_cast<uint32_t>(remainder[j]);
}

uint32_t DropZeroTop(const uint32_t* limbs, uint32_t n) {
  while (n > 0 && limbs[n - 1] == 0) --n;
  return n;
}

struct TextCursor {
  uint8_t* chars;
  uint32_t position;  // one past the next character to write
  const uint8_t (*table)[4];

  void Group(uint32_t v) {
    assert(position >= 4);
    position -= 4;
    std::memcpy(chars + position, table[v], 4);
  }
};

// X (at most 11 limbs, below 10^96) as exactly 96 digits: 32 groups, lowest first.
void WriteChunk(uint32_t* x, TextCursor& out) {
  uint32_t n = 11;
  for (int i = 0; i < 10; ++i) {
    n = DropZeroTop(x, n);
    const uint32_t nine = DivideLimbs<1000000000u>(x, n);  // the next nine digits
    out.Group(nine % 1000);
    out.Group(nine / 1000 % 1000);
    out.Group(nine / 1000000);
  }
  out.Group(x[0] % 1000);  // what is left is below 10^6
  out.Group(x[0] / 1000);
}

// Converts limbs[0 .. n) (consumed) into the characters of the DumpText.
void Convert(uint32_t* limbs, uint32_t n, TextCursor& out) {
  uint32_t five12[2] = {1, Pow5_12};
  uint32_t remainderField[2] = {1, 0};
  uint32_t x[2][1 + 11];

  n = DropZeroTop(limbs, n);
  while (n >= ChunkLimbs) {
    // N = Q * 5^96 + R
    uint32_t r[HornerSteps];
    DivideEightTimes(limbs, n, r);
    // A = the low 96 bits of Q; X = A, then X = X * 5^12 + r_i for i = 7 down to 0.
    uint32_t* acc = x[0];
    acc[0] = 3;
    std::memcpy(acc + 1, limbs, 3 * sizeof(uint32_t));
    for (int i = HornerSteps - 1, length = 4; i >= 0; --i, ++length) {
      uint32_t* next = (acc == x[0]) ? x[1] : x[0];
      next[0] = static_cast<uint32_t>(length);
      ZelMul(next, acc, five12);
      remainderField[1] = r[i];
      ZelAdd(next, remainderField);
      acc = next;
    }
    // acc has 11 limbs: N mod 10^96.
    WriteChunk(acc + 1, out);
    // N = B = Q div 2^96
    limbs += 3;
    n = DropZeroTop(limbs, n - 3);
  }
  while (n > 1 || (n == 1 && limbs[0] >= 1000)) {
    out.Group(DivideLimbs<1000u>(limbs, n));
    n = DropZeroTop(limbs, n);
  }
  // The leading group: no separator, no leading zeros, the units digit always.
  const uint32_t lead = n ? limbs[0] : 0;
  out.Group(lead);
  uint8_t* group = out.chars + out.position;
  group[0] = ' ';
  if (group[1] == '0') {
    group[1] = ' ';
    if (group[2] == '0') group[2] = ' ';
  }
}

}  // namespace

uint32_t DumpTextBytes(uint32_t limbs) {
  if (limbs > MaxDumpLimbs) limbs = MaxDumpLimbs;
  return static_cast<uint32_t>((uint64_t{limbs} * 1280 / 97 + 16) & ~uint64_t{3});
}

void DumpField(const char* label, uint32_t* field) {
  uint32_t n = field[0];
  if (n > MaxDumpLimbs) {
    LogWriter(MsgFieldTruncated, n);
    n = MaxDumpLimbs;
  }
  const uint32_t textBytes = DumpTextBytes(n);
  auto* text = static_cast<uint32_t*>(PageBlockAlloc(textBytes));
  auto* copy = static_cast<uint32_t*>(PageBlockAlloc((size_t{n} + 1) * sizeof(uint32_t)));
  uint8_t* record = CatalogueRecord(LanguageEnglish, 1);
  std::memset(record + 1, ' ', TextChars);
  for (int p = 0; p < TextChars && label[p] != '\0' && label[p] != '%'; ++p)
    record[1 + p] = static_cast<uint8_t>(label[p]);
  if (text && copy) {
    // The digit-group table of the separator current now: entry v is the separator and the three
    // digits of v.
    static uint8_t table[1000][4];
    for (uint32_t v = 0; v < 1000; ++v) {
      table[v][0] = static_cast<uint8_t>(GroupSeparator);
      table[v][1] = static_cast<uint8_t>('0' + v / 100);
      table[v][2] = static_cast<uint8_t>('0' + v / 10 % 10);
      table[v][3] = static_cast<uint8_t>('0' + v % 10);
    }
    text[0] = textBytes - 4;
    uint8_t* chars = reinterpret_cast<uint8_t*>(text + 1);
    std::memset(chars, ' ', text[0]);
    copy[0] = n;
    ZelCopy(copy, field);  // the low n limbs
    TextCursor out{chars, text[0], table};
    Convert(copy + 1, n, out);
    PageBlockFree(copy);
    copy = nullptr;
    LogWriterDump(MsgDump, text);
  } else {
    // Without either block the number cannot be converted: its label line says so.
    LogWriterDumpNote(MsgDump, MsgDumpNotShown);
  }
  PageBlockFree(copy);
  PageBlockFree(text);
  RepaintLogTail();
}
