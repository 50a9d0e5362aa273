// Sizes of one SSA run. D = 2^k residues modulo 2^n + 1; the first D/2 carry ContentBits input bits
// each. n is the smallest multiple of 32 and of D/2 with 2 * ContentBits + 2k <= n and
// ContentBits * D/2 >= L, so that D times any coefficient of the cyclic square stays below 2^n; the
// size 23,552 is never used (24,576 takes its place). The inner level cuts a residue of ModDW limbs
// into inner D pieces of PieceDwords limbs with 64 * PieceDwords + inner k <= inner n.
#include <cstdint>

#include "ssa/ssa.h"

namespace {

constexpr uint32_t kSkippedSize = 23'552;
constexpr uint32_t kSkippedSizeReplacement = 24'576;

uint32_t TrailingZeroBits(uint32_t v) {
  return v == 0 ? 32 : static_cast<uint32_t>(__builtin_ctz(v));
}

}  // namespace

uint32_t KSelForcedK(uint32_t kSel) {
  return kSel == 16 ? 16 : (kSel & 15u);
}
uint32_t KSelSel(uint32_t kSel) {
  return kSel == 16 ? 0 : (kSel >> 4);
}

bool UsesInnerLevel(uint32_t modDW) {
  return modDW == 320 || modDW == 384 || modDW >= 512;
}

SsaParameters ChooseSsaParameters(uint32_t L, uint32_t kSel) {
  SsaParameters p{};
  p.L = L;
  p.ByteLength = static_cast<uint32_t>((uint64_t{L} + 7) / 8);
  p.k = KSelForcedK(kSel);
  if (p.k == 0) p.k = RecommendedK(L);
  p.D = 1u << p.k;
  const uint64_t half = p.D / 2;

  // Adding D/2 until the sum is a multiple of 32 steps from one multiple of max(32, D/2) to the next.
  const uint64_t step = half > 32 ? half : 32;
  uint64_t n = 0;
  uint64_t contentDwords = 0;
  do {
    n += step;
    if (n == kSkippedSize) n = kSkippedSizeReplacement;
    contentDwords = (n - 2 * p.k) / 64;
  } while (32 * contentDwords * half < L);

  const uint64_t modDW = n / 32;
  uint64_t karatsChunk = 1;
  do karatsChunk *= 2;
  while (karatsChunk < modDW);
  const uint64_t workWords = (modDW + 1) * p.D + p.D + 1 + 9 * karatsChunk;
  // WorkWords stays 0: no such work area. n itself can pass 32 bits (a forced k = 1 at 2^31 bits)
  // while the work area still counts in 32-bit words.
  if (n > UINT32_MAX || workWords > UINT32_MAX) return p;

  p.n = static_cast<uint32_t>(n);
  p.ModDW = static_cast<uint32_t>(modDW);
  p.ContentDwords = static_cast<uint32_t>(contentDwords);
  p.ContentBits = 32 * p.ContentDwords;
  p.ContentBytes = 4 * p.ContentDwords;
  p.g = static_cast<uint32_t>(n / half);
  p.KaratsChunk = static_cast<uint32_t>(karatsChunk);
  p.WorkWords = static_cast<uint32_t>(workWords);
  return p;
}

InnerParameters ChooseInnerParameters(uint32_t outerModDW, uint32_t sel) {
  InnerParameters ip{};
  if (sel != 0) {
    ip.k = sel;
  } else {
    const uint32_t cap = outerModDW >= 2'048 ? 7 : 6;
    const uint32_t t = TrailingZeroBits(outerModDW);
    ip.k = t < cap ? t : cap;
  }
  if (ip.k > 30) return ip;  // no such inner length; SsaKSelRejected refuses it
  ip.D = 1u << ip.k;
  ip.PieceDwords = outerModDW / ip.D;

  uint64_t n = 0;
  uint32_t additions = 0;
  do {
    do {
      n += ip.D;
      ++additions;
    } while (n % 32 != 0);
  } while (ip.PieceDwords > (n - ip.k) / 64);

  ip.n = static_cast<uint32_t>(n);
  ip.ThetaExp = additions;
  ip.ModDW = ip.n / 32;
  ip.g = ip.D >= 2 ? static_cast<uint32_t>(n / (ip.D / 2)) : 0;
  return ip;
}

uint64_t InnerWorkWords(const InnerParameters& inner) {
  // D + 1 references, D elements of ModDW + 1 words, the scratch element of 2 ModDW + 1 words.
  return uint64_t{inner.D} + 1 + uint64_t{inner.D} * (inner.ModDW + 1) + 2 * uint64_t{inner.ModDW} + 1;
}

uint32_t OuterWorkSpaceWords(const SsaParameters& p) {
  return 5 * p.KaratsChunk - p.ModDW - 1;
}

bool SsaKSelRejected(const SsaParameters& p, uint32_t kSel) {
  if (!UsesInnerLevel(p.ModDW)) return false;
  const uint32_t sel = KSelSel(kSel);
  if (sel != 0) {
    if (sel > 30) return true;
    const uint32_t innerD = 1u << sel;
    if (innerD > p.ModDW || p.ModDW % innerD != 0) return true;
  } else if (p.ModDW % 2 != 0) {
    return true;  // the automatic choice would give inner k = 0
  }
  const InnerParameters ip = ChooseInnerParameters(p.ModDW, sel);
  return InnerWorkWords(ip) > OuterWorkSpaceWords(p);
}
