// Parameter choice: the band table row for row, the element size search with its replaced size,
// every derived field, the kSel decoding and the inner level's sizes, and the kSel values that are
// refused before a run.
#include <gtest/gtest.h>

#include "ssa/ssa.h"

namespace {

TEST(RecommendedK, EveryBandAtBothEnds) {
  struct Band {
    uint32_t from, upTo, k;
  };
  const Band bands[] = {
      {1, 128, 3},
      {129, 512, 4},
      {513, 2'560, 5},
      {2'561, 4'096, 6},
      {4'097, 7'168, 5},
      {7'169, 8'192, 7},
      {8'193, 11'264, 5},
      {11'265, 28'672, 7},
      {28'673, 53'248, 8},
      {53'249, 57'344, 9},
      {57'345, 61'440, 8},
      {61'441, 188'416, 9},
      {188'417, 245'760, 10},
      {245'761, 253'952, 9},
      {253'953, 376'832, 10},
      {376'833, 491'520, 11},
      {491'521, 770'048, 10},
      {770'049, 1'015'808, 11},
      {1'015'809, 1'032'192, 10},
      {1'032'193, 1'540'096, 11},
      {1'540'097, 2'031'616, 12},
      {2'031'617, 2'064'384, 11},
      {2'064'385, 4'128'768, 12},
      {4'128'769, 4'161'536, 10},
      {4'161'537, 8'257'536, 13},
      {8'257'537, 12'517'376, 12},
      {12'517'377, 14'614'528, 11},
      {14'614'529, 25'034'752, 12},
      {25'034'753, 58'589'184, 13},
      {58'589'185, 66'846'720, 14},
      {66'846'721, 66'977'792, 13},
      {66'977'793, 100'401'152, 14},
      {100'401'153, 133'693'440, 15},
      {133'693'441, 201'064'448, 14},
      {201'064'449, 267'911'168, 15},
      {267'911'169, 268'173'312, 14},
      {268'173'313, 804'782'080, 15},
      {804'782'081, 1'072'693'248, 16},
      {1'072'693'249, 1'073'217'536, 15},
      {1'073'217'537, 0xFFFF'FFFFu, 16},
  };
  uint32_t expectedFrom = 1;
  for (const Band& b : bands) {
    EXPECT_EQ(b.from, expectedFrom) << "bands must tile the bit lengths";
    EXPECT_EQ(RecommendedK(b.from), b.k) << "L = " << b.from;
    EXPECT_EQ(RecommendedK(b.upTo), b.k) << "L = " << b.upTo;
    EXPECT_EQ(RecommendedK(b.from + (b.upTo - b.from) / 2), b.k) << "inside the band from " << b.from;
    expectedFrom = b.upTo + 1;
  }
}

TEST(SsaParameters, DerivedFieldsForTableK) {
  struct Row {
    uint32_t L, k, D, n, ModDW, ContentBits, g, KaratsChunk, WorkWords;
  };
  const Row rows[] = {
      {1, 3, 8, 96, 3, 32, 24, 4, 77},
      {128, 3, 8, 96, 3, 32, 24, 4, 77},
      {129, 4, 16, 96, 3, 32, 12, 4, 117},
      {512, 4, 16, 160, 5, 64, 20, 8, 185},
      {1'000, 5, 32, 160, 5, 64, 10, 8, 297},
      {2'560, 5, 32, 352, 11, 160, 22, 16, 561},
      {2'561, 6, 64, 224, 7, 96, 7, 8, 649},
      {4'097, 5, 32, 608, 19, 288, 38, 32, 961},
      {8'192, 7, 128, 320, 10, 128, 5, 16, 1'681},
      {100'000, 9, 512, 1'024, 32, 480, 4, 32, 17'697},
      {1'000'000, 11, 2'048, 2'048, 64, 992, 2, 64, 135'745},
      {4'161'536, 10, 1'024, 16'384, 512, 8'160, 32, 512, 530'945},
      {30'000'000, 13, 8'192, 16'384, 512, 8'160, 4, 512, 4'215'297},
  };
  for (const Row& r : rows) {
    const SsaParameters p = ChooseSsaParameters(r.L, 0);
    SCOPED_TRACE("L = " + std::to_string(r.L));
    EXPECT_EQ(p.L, r.L);
    EXPECT_EQ(p.ByteLength, (r.L + 7) / 8);
    EXPECT_EQ(p.k, r.k);
    EXPECT_EQ(p.D, r.D);
    EXPECT_EQ(p.n, r.n);
    EXPECT_EQ(p.ModDW, r.ModDW);
    EXPECT_EQ(p.ContentBits, r.ContentBits);
    EXPECT_EQ(p.ContentDwords, r.ContentBits / 32);
    EXPECT_EQ(p.ContentBytes, r.ContentBits / 8);
    EXPECT_EQ(p.g, r.g);
    EXPECT_EQ(p.KaratsChunk, r.KaratsChunk);
    EXPECT_EQ(p.WorkWords, r.WorkWords);
  }
}

TEST(SsaParameters, SizeSearchNeverUses23552) {
  struct Row {
    uint32_t L, n;
  };
  const Row rows[] = {{46'976, 23'520}, {46'977, 24'576}, {49'024, 24'576}, {49'025, 24'608}};
  for (const Row& r : rows) EXPECT_EQ(ChooseSsaParameters(r.L, 3).n, r.n) << "L = " << r.L;
}

// A huge input with a small forced k needs sizes beyond 32 bits: such a run gets no work area, also
// where n passes 32 bits but WorkWords would still fit.
TEST(SsaParameters, SizesBeyond32BitsGiveNoWorkArea) {
  const SsaParameters largest = ChooseSsaParameters(2'147'483'616u, 1);
  EXPECT_EQ(largest.n, 4'294'967'264u);
  EXPECT_EQ(largest.g, 4'294'967'264u);
  EXPECT_NE(largest.WorkWords, 0u);
  EXPECT_EQ(ChooseSsaParameters(2'147'483'648u, 1).WorkWords, 0u);
}

TEST(SsaParameters, KSelDecoding) {
  struct Row {
    uint32_t kSel, forcedK, sel;
  };
  const Row rows[] = {{0, 0, 0}, {3, 3, 0}, {15, 15, 0}, {16, 16, 0}, {32, 0, 2}, {99, 3, 6}, {0x70, 0, 7}};
  for (const Row& r : rows) {
    EXPECT_EQ(KSelForcedK(r.kSel), r.forcedK) << "kSel " << r.kSel;
    EXPECT_EQ(KSelSel(r.kSel), r.sel) << "kSel " << r.kSel;
  }
  EXPECT_EQ(ChooseSsaParameters(1'000, 16).k, 16u);
  EXPECT_EQ(ChooseSsaParameters(1'000, 32).k, 5u);  // k from the table
  EXPECT_EQ(ChooseSsaParameters(1'000, 99).k, 3u);
}

TEST(InnerParameters, AutomaticChoice) {
  struct Row {
    uint32_t outer, k, D, n, ModDW, PieceDwords, ThetaExp, g;
  };
  const Row rows[] = {
      {320, 6, 64, 384, 12, 5, 6, 12},        {384, 6, 64, 448, 14, 6, 7, 14},
      {512, 6, 64, 576, 18, 8, 9, 18},        {768, 6, 64, 832, 26, 12, 13, 26},
      {1'024, 6, 64, 1'088, 34, 16, 17, 34},  {2'048, 7, 128, 1'152, 36, 16, 9, 18},
      {3'072, 7, 128, 1'664, 52, 24, 13, 26}, {800, 5, 32, 1'632, 51, 25, 51, 102},
      {864, 5, 32, 1'760, 55, 27, 55, 110},
  };
  for (const Row& r : rows) {
    const InnerParameters ip = ChooseInnerParameters(r.outer, 0);
    SCOPED_TRACE("outer ModDW " + std::to_string(r.outer));
    EXPECT_EQ(ip.k, r.k);
    EXPECT_EQ(ip.D, r.D);
    EXPECT_EQ(ip.n, r.n);
    EXPECT_EQ(ip.ModDW, r.ModDW);
    EXPECT_EQ(ip.PieceDwords, r.PieceDwords);
    EXPECT_EQ(ip.ThetaExp, r.ThetaExp);
    EXPECT_EQ(ip.g, r.g);
    EXPECT_LE(64 * ip.PieceDwords + ip.k, ip.n);
  }
  EXPECT_EQ(ChooseInnerParameters(512, 8).ModDW, 8u);
  EXPECT_EQ(InnerWorkWords(ChooseInnerParameters(512, 8)), 2'578u);
}

// Outer element sizes reached with a forced k or inner k, and whether the run is refused.
TEST(SsaParameters, KSelRefusedWhereTheInnerLevelCannotWork) {
  struct Row {
    uint32_t L, kSel;
    uint32_t ModDW;  // expected outer element size
    bool refused;
  };
  const Row rows[] = {
      {30'000'000, 0, 512, false},     // automatic inner k = 6
      {30'000'000, 0x50, 512, false},  // inner k = 5 divides 512
      {30'000'000, 0x80, 512, true},   // inner k = 8: 2,578 words, 2,047 in the work space
      {30'000'000, 0xA0, 512, true},   // 2^10 exceeds 512
      {30'000'000, 0x20, 512, false},  // inner k = 2: four large pieces still fit
      {1'000'000, 0x80, 64, false},    // no inner level at ModDW 64: the inner k is not used
      {46'977, 3, 768, false},         // forced k = 3, ModDW 768
      {49'025, 3, 769, true},          // ModDW 769 has no trailing zero bit: inner k would be 0
      {49'025, 0x53, 769, true},       // 2^5 does not divide 769
      {8'353'232, 0xFFFF'FFF0u, 320, true},
  };
  for (const Row& r : rows) {
    const SsaParameters p = ChooseSsaParameters(r.L, r.kSel);
    SCOPED_TRACE("L = " + std::to_string(r.L) + ", kSel = " + std::to_string(r.kSel));
    EXPECT_EQ(p.ModDW, r.ModDW);
    EXPECT_EQ(SsaKSelRejected(p, r.kSel), r.refused);
  }
}

}  // namespace
