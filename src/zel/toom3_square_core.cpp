// Toom-3 squaring of a bare block of t = 3m limbs (m = 32·3^j) into 2t limbs.
//
// Split a = a0 + a1·X + a2·X² (X = B^m, B = 2^32). The square c0 + c1·X + ... + c4·X⁴ is recovered
// from its values at 0, 1, −1, −2 and infinity:
//   v0 = a0², v1 = (a0 + a1 + a2)², vm1 = (a0 − a1 + a2)², vm2 = (a0 − 2a1 + 4a2)², vinf = a2²,
//   c1 + c3 = (v1 − vm1)/2, T = (v1 − vm2)/3 = c1 − c2 + 3c3 − 5c4,
//   c3 = (T + vm1 − v0)/2 + 2·vinf, c2 = vm1 − v0 + (c1 + c3) − vinf, c1 = (c1 + c3) − c3.
// Only absolute values are squared, so the signs of a(−1) and a(−2) only choose how they are formed.
// The evaluation values have m limbs and a top limb (a(1) ≤ 2, |a(−1)| ≤ 1, |a(−2)| ≤ 4 there); only
// the m limbs are squared recursively and the top limb c is folded in: (x + c·X)² = x² + 2c·x·X + c²·X².
// Interpolation runs modulo B^(2m+1) in two's complement; every coefficient is below 3·B^(2m).
//
// Work area of one level, from W: W[0, 2m] v1 / c1 + c3 / c1; W[2m+1, 4m+1] vm2 / vm1 / c2;
// W[4m+2, 6m+2] T / c3; from W[6m+3] the recursive calls. v1 is squared straight into W[0, 2m] and
// T formed from it, and each evaluation value is formed where it is used, so no value is copied.
// The product block is scratch during evaluation: r[0, m] a(1) then |a(−1)|, r[2m, 3m] a0 + a2
// then |a(−2)|, r[4m, 5m) a short copy when a0 − f is formed.
//
// Bottom level (m = 32): a² = a0² + 2a0a1·X + (a1² + 2a0a2)·X² + 2a1a2·X³ + a2²·X⁴, built from a0²,
// a2², (a0 + a1 + a2)² (its top digit, at most 2, folded in as an excess digit of weight X⁴ kept in
// W[0]) and the products a0·(2a1), a2·(2a1), which move the terms 2a0a1 and 2a1a2 from X² to X and X³.
// It uses W[0, 2m] for the products, W[3m, 4m) for the sum and for 2a1, and the Karatsuba cores work
// from W[4m]: 4m + (4m − 16) = 240 limbs.
//
// Blocks that start strictly beyond the top marker are zero and write 2t zero limbs. No polling.
// The limb-pair stores of the carry chains stay scalar: merged into vector stores they cost more in
// inserts than they save, and the next level reads them back as pairs.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif
#include "zel/limb_passes.h"
#include "zel/zel_cores.h"

namespace {

// x[0 .. n) <- x / 3, exact, from the top limb down, each step dividing (remainder·2^64 + word) by 3
// on limb pairs. With K = (2^64 − 1)/3, rem·2^64 + w = 3K·(rem + c) + (s + c) where s + c·2^64 = w + rem
// (s + c ≤ 2 whenever c = 1). Since 2^64 ≡ 1 (mod 3) the next remainder is (rem + w mod 3) mod 3, so
// the chain from word to word is one small addition; the quotients hang off it.
void DivideExactBy3(uint32_t* x, size_t n) {
  constexpr uint64_t K = 0x5555555555555555u;
  uint64_t rem = 0;
  size_t i = n;
  if (i % 2) {
    --i;
    rem = x[i] % 3;
    x[i] /= 3;
  }
  while (i >= 2) {
    i -= 2;
    const uint64_t w = LoadLimbPair(x + i);
    const uint64_t s = w + rem;
    const uint64_t c = s < w;
    const uint64_t low = s + c;
    StoreLimbPair(x + i, K * (rem + c) + low / 3);
    rem += w % 3;
    rem = rem >= 3 ? rem - 3 : rem;
  }
}

// x[0 .. n) <- x / 2 with the sign kept (two's complement).
void HalveSigned(uint32_t* x, size_t n) {
  limbs::ShiftRight1(x, x, n, x[n - 1] >> 31);
}

void Negate(uint32_t* x, size_t n) {
  for (size_t i = 0; i < n; ++i) x[i] = ~x[i];
  limbs::AddSmall(x, n, 1);
}

// r[0 .. 6m) <- a², m = 32.
void Bottom(const uint32_t* a, uint32_t* r, uint32_t* w) {
  constexpr uint32_t m = 32;
  uint32_t* a0 = const_cast<uint32_t*>(a);
  uint32_t* a1 = a0 + m;
  uint32_t* a2 = a0 + 2 * m;
  uint32_t* sub = w + 4 * m;
  KaratsubaSquareCore(a0, r, sub, m, TopMarkerNone);          // r[0, 2m) = a0²
  KaratsubaSquareCore(a2, r + 4 * m, sub, m, TopMarkerNone);  // r[4m, 6m) = a2²
  // S = a0 + a1 + a2, its top digit in W[0]
  uint32_t* sum = w + 3 * m;
  w[0] = limbs::AddFixed<m>(sum, a0, a1);
  w[0] += limbs::AddFixed<m>(sum, sum, a2);
  KaratsubaSquareCore(sum, r + 2 * m, sub, m, TopMarkerNone);  // r[2m, 4m) = (S mod X)²
  // (S + c·X)² = S² + 2c·S·X + c²·X²: the excess digit above r[4m) collects c² and the carries.
  const uint32_t c = w[0];
  w[0] = 0;
  if (c == 1) {
    w[0] += limbs::AddAdd(r + 3 * m, sum, sum, m);
    w[0] += 1;
  } else if (c == 2) {
    w[0] += limbs::ShiftLeft(sum, sum, m, 2);
    w[0] += limbs::AddFixed<m>(r + 3 * m, r + 3 * m, sum);
    w[0] += 4;
  }
  // r[2m, 4m) + excess·X² = S² − a0² − a2² = a1² + 2a0a1 + 2a0a2 + 2a1a2
  w[0] -= limbs::SubSub(r + 2 * m, r, r + 4 * m, 2 * m);
  limbs::AddSmall(r + 4 * m, 2 * m, w[0]);
  // d = 2·a1 with its carry cd
  uint32_t* d = w + 3 * m;
  const uint32_t cd = limbs::ShiftLeft(d, a1, m, 1);
  uint32_t* p = w;  // 2m + 1 limbs: P, and its top limb when cd = 1
  // P = a0·(d + cd·X): add at r[m], take off at r[2m]
  KaratsubaMulCore(a0, d, p, sub, m, TopMarkerNone, TopMarkerNone);
  p[2 * m] = cd ? limbs::AddFixed<m>(p + m, p + m, a0) : 0;
  limbs::AddSmall(r + 3 * m, 3 * m, limbs::AddFixed<2 * m>(r + m, r + m, p) + p[2 * m]);
  limbs::SubSmall(r + 4 * m, 2 * m, limbs::SubFixed<2 * m>(r + 2 * m, r + 2 * m, p) + p[2 * m]);
  // P = a2·(d + cd·X): take off at r[2m], add at r[3m]
  KaratsubaMulCore(a2, d, p, sub, m, TopMarkerNone, TopMarkerNone);
  p[2 * m] = cd ? limbs::AddFixed<m>(p + m, p + m, a2) : 0;
  limbs::SubSmall(r + 4 * m, 2 * m, limbs::SubFixed<2 * m>(r + 2 * m, r + 2 * m, p) + p[2 * m]);
  limbs::AddSmall(r + 5 * m, m, limbs::AddFixed<2 * m>(r + 3 * m, r + 3 * m, p) + p[2 * m]);
}

// x ≥ y for x of m + 1 limbs and y of m limbs; ties count as not smaller.
bool NotSmaller(const uint32_t* x, const uint32_t* y, uint32_t m) {
  return x[m] != 0 || limbs::Compare(x, y, m) >= 0;
}

// pos is the position of a[0] in the operand array that the marker refers to.
void SquareRec(const uint32_t* a, uint32_t* r, uint32_t* w, uint32_t t, uint32_t pos, uint32_t marker) {
  if (pos > marker) {
    limbs::Zero(r, 2 * size_t{t});
    return;
  }
  const uint32_t m = t / 3;
  if (m <= 32) {
    Bottom(a, r, w);
    return;
  }
  const uint32_t* a0 = a;
  const uint32_t* a1 = a + m;
  const uint32_t* a2 = a + 2 * m;
  const size_t vn = 2 * size_t{m} + 1;  // limbs of the values below
  uint32_t* v1 = w;                     // v1, then c1 + c3, then c1
  uint32_t* v2 = w + vn;                // vm2, then vm1, then c2
  uint32_t* v3 = w + 2 * vn;            // T, then c3
  uint32_t* sub = w + 3 * vn;
  uint32_t* e = r + 2 * m;  // m + 1 limbs
  uint32_t* x = r;          // m + 1 limbs

  // e = a0 + a2 in r[2m, 3m], a(1) = e + a1 in r[0, m]
  e[m] = limbs::Add(e, a0, a2, m);
  x[m] = e[m] + limbs::Add(x, e, a1, m);
  // v1 = (x + c·X)², formed where its copy is kept
  SquareRec(x, v1, sub, m, 0, TopMarkerNone);
  v1[2 * m] = 0;
  const uint32_t c1top = x[m];
  if (c1top >= 1) {  // 2x·X + X²
    v1[2 * m] += limbs::AddAdd(v1 + m, x, x, m);
    v1[2 * m] += 1;
  }
  if (c1top == 2) {  // up to 4x·X + 4·X²
    v1[2 * m] += limbs::AddAdd(v1 + m, x, x, m);
    v1[2 * m] += 3;
  }

  // |a(−1)| = |e − a1| in r[0, m]
  const bool eNotSmaller = NotSmaller(e, a1, m);
  if (eNotSmaller) {
    x[m] = e[m] - limbs::Sub(x, e, a1, m);
  } else {
    limbs::Sub(x, a1, e, m);
    x[m] = 0;
  }

  // |a(−2)| = |2·(a(−1) + a2) − a0| in r[2m, 3m]
  uint32_t* f = e;
  bool haveF = true;
  if (eNotSmaller) {
    f[m] = x[m] + limbs::Add(f, x, a2, m);  // f = 2·(e − a1 + a2)
    limbs::ShiftLeft(f, f, m + 1, 1);
  } else if (limbs::Compare(x, a2, m) >= 0) {  // u = a1 − e ≥ a2: |a(−2)| = 2·(u − a2) + a0
    limbs::Sub(f, x, a2, m);
    f[m] = 0;
    limbs::ShiftLeft(f, f, m + 1, 1);
    f[m] += limbs::Add(f, f, a0, m);
    haveF = false;
  } else {  // u < a2: f = 2·(a2 − u)
    limbs::Sub(f, a2, x, m);
    f[m] = 0;
    limbs::ShiftLeft(f, f, m + 1, 1);
  }
  if (haveF) {
    if (NotSmaller(f, a0, m)) {
      f[m] -= limbs::Sub(f, f, a0, m);
    } else {
      limbs::Copy(r + 4 * m, f, m);
      limbs::Sub(f, a0, r + 4 * m, m);
      f[m] = 0;
    }
  }

  // vm2 = (y + c·X)² with c ≤ 4: y² + 2c·y·X + c²·X²
  SquareRec(f, v2, sub, m, 0, TopMarkerNone);
  v2[2 * m] = 0;
  const uint32_t c2top = f[m];
  f[m] = 0;
  switch (c2top) {
    case 1:
      limbs::ShiftLeft(f, f, m + 1, 1);
      limbs::Add(v2 + m, v2 + m, f, m + 1);
      v2[2 * m] += 1;
      break;
    case 2:
      limbs::ShiftLeft(f, f, m + 1, 2);
      limbs::Add(v2 + m, v2 + m, f, m + 1);
      v2[2 * m] += 4;
      break;
    case 3:
      limbs::ShiftLeft(f, f, m + 1, 1);
      limbs::Add(v2 + m, v2 + m, f, m + 1);
      limbs::ShiftLeft(f, f, m + 1, 1);
      limbs::Add(v2 + m, v2 + m, f, m + 1);
      v2[2 * m] += 9;
      break;
    case 4:
      limbs::ShiftLeft(f, f, m + 1, 3);
      limbs::Add(v2 + m, v2 + m, f, m + 1);
      v2[2 * m] += 16;
      break;
    default:
      break;
  }

  // T = (v1 − vm2)/3, negative values in two's complement
  if (limbs::Compare(v1, v2, vn) >= 0) {
    limbs::Sub(v3, v1, v2, vn);
    DivideExactBy3(v3, vn);
  } else {
    limbs::Sub(v3, v2, v1, vn);
    DivideExactBy3(v3, vn);
    Negate(v3, vn);
  }

  // vm1 = (x + c·X)², c ≤ 1: x² + 2x·X + X²
  SquareRec(x, v2, sub, m, 0, TopMarkerNone);
  v2[2 * m] = 0;
  if (x[m] == 1) {
    x[m] += limbs::ShiftLeft(x, x, m, 1);
    limbs::Add(v2 + m, v2 + m, x, m + 1);
  }

  // v0 and vinf in place; zero thirds are skipped through the marker
  SquareRec(a0, r, sub, m, pos, marker);
  SquareRec(a2, r + 4 * m, sub, m, pos + 2 * m, marker);
  const uint32_t* v0 = r;
  const uint32_t* vinf = r + 4 * m;

  // Interpolation modulo B^(2m+1)
  limbs::Sub(v1, v1, v2, vn);  // c1 + c3 = (v1 − vm1)/2
  HalveSigned(v1, vn);
  v2[2 * m] -= limbs::Sub(v2, v2, v0, 2 * m);  // vm1 − v0
  limbs::Add(v3, v3, v2, vn);                  // c3 − 2·vinf = (T + vm1 − v0)/2
  HalveSigned(v3, vn);
  v3[2 * m] += limbs::AddAdd(v3, vinf, vinf, 2 * m);  // c3
  // c2 = vm1 − v0 + (c1 + c3) − vinf
  v2[2 * m] += v1[2 * m] + static_cast<uint32_t>(limbs::AddSub(v2, v1, vinf, 2 * m));
  limbs::Sub(v1, v1, v3, vn);  // c1

  // r = v0 + c1·X + c2·X² + c3·X³ + vinf·X⁴
  // (r[2m, 4m) starts from zero, so c2 is copied there and its top limb added at r[4m])
  const size_t top = 6 * size_t{m};
  limbs::Copy(r + 2 * m, v2, 2 * m);
  limbs::AddSmall(r + 4 * m, 2 * m, v2[2 * m]);
  limbs::AddSmall(r + m + vn, top - m - vn, limbs::Add(r + m, r + m, v1, vn));
  limbs::AddSmall(r + 3 * m + vn, top - 3 * m - vn, limbs::Add(r + 3 * m, r + 3 * m, v3, vn));
}

}  // namespace

void Toom3SquareCore(uint32_t* a, uint32_t* r, uint32_t* work, uint32_t t, uint32_t topMarker) {
  SquareRec(a, r, work, t, 0, topMarker);
}

uint64_t Toom3PaddedSize(uint64_t s) {
  uint64_t t = 96;
  while (t < s) t *= 3;
  return t;
}

// 240 limbs at the bottom level (t = 96), 2t + 3 more for each level above it.
uint64_t Toom3WorkLimbs(uint64_t t) {
  return t <= 96 ? 240 : 2 * t + 3 + Toom3WorkLimbs(t / 3);
}
