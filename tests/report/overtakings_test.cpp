// Where one method overtakes another: clean crossings, jitter that reverses at once or stays within
// 10 %, a dense schedule's spikes, repeated runs of one size, and sizes only one method logged.
#include <gtest/gtest.h>

#include "report/report.h"

namespace {

// One logged run in short form, method first, so that the tables below read as pairs of methods
// per size.
struct Run {
  Method method;
  uint32_t bits;
  uint64_t cycles;
};

// Puts the runs under action 4 in the order given and sets no suspect flag, so each of them counts
// in the comparison.
std::vector<CycleFigure> Figures(std::initializer_list<Run> runs) {
  std::vector<CycleFigure> figures;
  for (const Run& r : runs) figures.push_back({4, r.bits, r.method, r.cycles});
  return figures;
}

// Plain methods, as overtakings are expected between methods here and not between series with
// thread counts.
constexpr Method C = Method::Classic, K = Method::Karatsuba, T = Method::Toom3, S = Method::Ssa;

// A mark needs a clear lead that lasts. In the clean crossing classic leads at 200 bits (20 to
// 25), Karatsuba leads at 400 (30 to 40) and 800 confirms it. In the tie case Karatsuba's leads
// are 2.5 % and 5 %, too small to count.
TEST(Overtakings, MarkEveryLastingChangeOfLeader) {
  struct Case {
    const char* what;
    // Repeated runs count by their fastest: at 256 bits classic's 20 beats Karatsuba's 30 despite
    // its other run of 45, so the change falls at 512. In the dense case Karatsuba leads at two
    // sizes in a row, 1,040 and 1,050, and still gets no mark.
    std::vector<CycleFigure> figures;
    // Each entry gives the faster method, the slower one, the last size at which the slower one
    // led and the size of the change. With a tie at size 2 the expected entry is 1 and 3, not 2
    // and 3. Marks at the same size stand in the order of the methods, as in the last case.
    std::vector<Overtaking> expected;
  } cases[] = {
      {"a clean crossing",
       Figures({{C, 100, 10},
                {K, 100, 15},
                {C, 200, 20},
                {K, 200, 25},
                {C, 400, 40},
                {K, 400, 30},
                {C, 800, 80},
                {K, 800, 60}}),
       {{K, C, 200, 400}}},
      {"a lead of one size is jitter",
       Figures({{C, 100, 10},
                {K, 100, 15},
                {C, 200, 20},
                {K, 200, 15},
                {C, 400, 40},
                {K, 400, 60},
                {C, 800, 80},
                {K, 800, 120}}),
       {}},
      {"a lead of less than 10 % is a tie",
       Figures({{C, 100, 100},
                {K, 100, 120},
                {C, 200, 200},
                {K, 200, 195},
                {C, 400, 400},
                {K, 400, 380},
                {C, 800, 800},
                {K, 800, 900}}),
       {}},
      {"a change at the last common size has nothing to confirm it",
       Figures({{C, 100, 10}, {K, 100, 15}, {C, 200, 20}, {K, 200, 25}, {C, 400, 40}, {K, 400, 30}}),
       {}},
      {"the fastest of repeated runs counts",
       Figures({{C, 64, 10},
                {K, 64, 15},
                {C, 64, 90},
                {C, 128, 20},
                {K, 128, 30},
                {C, 256, 45},
                {K, 256, 30},
                {C, 256, 20},
                {K, 512, 50},
                {C, 512, 70},
                {C, 1024, 200},
                {K, 1024, 100}}),
       {{K, C, 256, 512}}},
      {"a dense schedule is smoothed over neighbouring sizes",
       Figures({{C, 1000, 100},
                {K, 1000, 120},
                {C, 1010, 100},
                {K, 1010, 120},
                {C, 1020, 100},
                {K, 1020, 120},
                {C, 1030, 100},
                {K, 1030, 120},
                {C, 1040, 100},
                {K, 1040, 80},
                {C, 1050, 100},
                {K, 1050, 80},
                {C, 1060, 100},
                {K, 1060, 120},
                {C, 1070, 100},
                {K, 1070, 120},
                {C, 1080, 100},
                {K, 1080, 120}}),
       {}},
      {"ties do not change the leader",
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
                {T, 3, 34},
                {C, 4, 50},
                {K, 4, 60},
                {T, 4, 60},
                {C, 5, 60},
                {K, 5, 70},
                {T, 5, 70}}),
       {{K, C, 1, 2}, {T, C, 1, 2}, {C, K, 3, 4}, {C, T, 3, 4}}},
  };
  for (const Case& c : cases) {
    std::vector<Overtaking> found = FindOvertakings(c.figures);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    // The remaining cases are then not run.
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
