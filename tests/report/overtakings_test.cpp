// Where one method overtakes another: clean crossings, jitter that reverses at once, repeated runs
// of one size, and sizes that only one of the methods logged.
#include <gtest/gtest.h>

#include "report/report.h"

namespace {

struct Run {
  Method method;
  uint32_t bits;
  uint64_t cycles;
};

std::vector<CycleFigure> Figures(std::initializer_list<Run> runs) {
  std::vector<CycleFigure> figures;
  for (const Run& r : runs) figures.push_back({4, r.bits, r.method, r.cycles});
  return figures;
}

constexpr Method C = Method::Classic, K = Method::Karatsuba, T = Method::Toom3, S = Method::Ssa;

TEST(Overtakings, MarkEveryLastingChangeOfLeader) {
  struct Case {
    const char* what;
    std::vector<CycleFigure> figures;
    std::vector<Overtaking> expected;
  } cases[] = {
      {"a clean crossing",
       Figures({{C, 100, 10},
                {K, 100, 15},
                {C, 200, 20},
                {K, 200, 25},
                {C, 400, 40},
                {K, 400, 35},
                {C, 800, 80},
                {K, 800, 60}}),
       {{K, C, 200, 400}}},
      {"a lead of one size is jitter",
       Figures({{C, 100, 10},
                {K, 100, 15},
                {C, 200, 20},
                {K, 200, 19},
                {C, 400, 40},
                {K, 400, 45},
                {C, 800, 80},
                {K, 800, 85}}),
       {}},
      {"jitter before a lasting crossing",
       Figures({{C, 1, 10},
                {K, 1, 11},
                {C, 2, 10},
                {K, 2, 11},
                {C, 3, 10},
                {K, 3, 9},
                {C, 4, 10},
                {K, 4, 11},
                {C, 5, 10},
                {K, 5, 9},
                {C, 6, 10},
                {K, 6, 9}}),
       {{K, C, 4, 5}}},
      {"a change at the last common size has nothing to confirm it",
       Figures({{C, 100, 10}, {K, 100, 15}, {C, 200, 20}, {K, 200, 25}, {C, 400, 40}, {K, 400, 35}}),
       {}},
      {"the fastest of repeated runs counts",
       Figures({{C, 64, 10},
                {K, 64, 12},
                {C, 64, 90},
                {C, 128, 20},
                {K, 128, 22},
                {C, 256, 40},
                {K, 256, 30},
                {C, 256, 41},
                {K, 512, 50},
                {C, 512, 70}}),
       {{K, C, 128, 256}}},
      {"equal counts do not change the leader",
       Figures(
           {{T, 1, 10}, {S, 1, 20}, {T, 2, 20}, {S, 2, 20}, {T, 3, 30}, {S, 3, 25}, {T, 4, 40}, {S, 4, 30}}),
       {{S, T, 1, 3}}},
      {"sizes logged by one method only are not compared",
       Figures({{K, 100, 10}, {S, 150, 5}, {K, 200, 20}, {S, 250, 5}, {K, 400, 40}, {S, 500, 5}}),
       {}},
      {"a lead lost and won back, in size order over all pairs",
       Figures({{C, 1, 10},
                {K, 1, 20},
                {T, 1, 30},
                {C, 2, 30},
                {K, 2, 20},
                {T, 2, 25},
                {C, 3, 40},
                {K, 3, 30},
                {T, 3, 35},
                {C, 4, 50},
                {K, 4, 60},
                {T, 4, 55},
                {C, 5, 60},
                {K, 5, 70},
                {T, 5, 65}}),
       {{K, C, 1, 2}, {T, C, 1, 2}, {C, K, 3, 4}, {C, T, 3, 4}, {T, K, 3, 4}}},
  };
  for (const Case& c : cases) {
    std::vector<Overtaking> found = FindOvertakings(c.figures);
    ASSERT_EQ(found.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].faster, c.expected[i].faster) << c.what << ", mark " << i;
      EXPECT_EQ(found[i].slower, c.expected[i].slower) << c.what << ", mark " << i;
      EXPECT_EQ(found[i].previousBits, c.expected[i].previousBits) << c.what << ", mark " << i;
      EXPECT_EQ(found[i].bits, c.expected[i].bits) << c.what << ", mark " << i;
    }
  }
}

}  // namespace
