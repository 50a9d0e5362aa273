// Where the fastest method changes, and which figures are suspect: clean changes, jitter that
// reverses at once or stays within 10 %, a dense schedule's spikes, repeated runs of one size,
// sizes that only one method logged, a plot of one series; cold first runs and spikes; and the
// summary line of a small log whose crossovers are known.
#include <gtest/gtest.h>

#include "report/report.h"
#include "report/report_fixture.h"

namespace {

struct Run {
  Method method;
  uint32_t bits;
  uint64_t cycles;
  uint32_t threads = 0;
  bool suspect = false;
};

std::vector<CycleFigure> Figures(std::initializer_list<Run> runs) {
  std::vector<CycleFigure> figures;
  for (const Run& r : runs) figures.push_back({4, r.bits, {r.method, r.threads}, r.cycles, false, r.suspect});
  return figures;
}

std::vector<const CycleFigure*> Pointers(const std::vector<CycleFigure>& figures) {
  std::vector<const CycleFigure*> p;
  for (const CycleFigure& f : figures) p.push_back(&f);
  return p;
}

constexpr Method C = Method::Classic, K = Method::Karatsuba, T = Method::Toom3, S = Method::Ssa;

struct Change {
  Series fastest;
  uint32_t bits;
};

TEST(Crossovers, NameTheFastestFromTheFirstSizeAndEveryLastingChange) {
  struct Case {
    const char* what;
    std::vector<CycleFigure> figures;
    std::vector<Change> expected;
  } cases[] = {
      {"a clean change",
       Figures({{C, 100, 10},
                {K, 100, 15},
                {C, 200, 20},
                {K, 200, 25},
                {C, 400, 40},
                {K, 400, 30},
                {C, 800, 80},
                {K, 800, 60}}),
       {{{C, 0}, 100}, {{K, 0}, 400}}},
      {"a lead of one size is jitter",
       Figures({{C, 100, 10},
                {K, 100, 15},
                {C, 200, 20},
                {K, 200, 15},
                {C, 400, 40},
                {K, 400, 60},
                {C, 800, 80},
                {K, 800, 120}}),
       {{{C, 0}, 100}}},
      {"a lead of less than 10 % is a tie, which changes nothing",
       Figures({{C, 100, 100},
                {K, 100, 120},
                {C, 200, 200},
                {K, 200, 195},
                {C, 400, 400},
                {K, 400, 380},
                {C, 800, 800},
                {K, 800, 900}}),
       {{{C, 0}, 100}}},
      {"a change at the last size has nothing to confirm it",
       Figures({{C, 100, 10}, {K, 100, 15}, {C, 200, 20}, {K, 200, 25}, {C, 400, 40}, {K, 400, 30}}),
       {{{C, 0}, 100}}},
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
       {{{C, 0}, 64}, {{K, 0}, 512}}},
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
       {{{C, 0}, 1000}}},
      {"only the fastest of three counts, not a change between the slower two",
       Figures({{C, 1, 10},
                {K, 1, 40},
                {T, 1, 20},
                {C, 2, 20},
                {K, 2, 40},
                {T, 2, 60},
                {C, 3, 30},
                {K, 3, 20},
                {T, 3, 60},
                {C, 4, 40},
                {K, 4, 20},
                {T, 4, 80},
                {C, 5, 50},
                {K, 5, 40},
                {T, 5, 20},
                {C, 6, 60},
                {K, 6, 50},
                {T, 6, 30}}),
       {{{C, 0}, 1}, {{K, 0}, 3}, {{T, 0}, 5}}},
      {"the first size shows a lead the next does not confirm",
       Figures({{C, 1, 20}, {K, 1, 10}, {C, 2, 10}, {K, 2, 20}, {C, 3, 10}, {K, 3, 20}}),
       {{{C, 0}, 2}}},
      {"sizes that only one of the methods logged are not compared",
       Figures({{K, 100, 10}, {S, 150, 5}, {K, 200, 20}, {S, 250, 5}, {K, 400, 40}, {S, 500, 5}}),
       {}},
      {"a plot of one series: it is the fastest",
       Figures({{S, 64, 5000}, {S, 128, 6000}, {S, 256, 7000}}),
       {{{S, 0}, 64}}},
      {"suspect figures are left out",
       Figures({{C, 100, 10},
                {K, 100, 15},
                {C, 200, 20},
                {K, 200, 5, 0, true},
                {C, 300, 30},
                {K, 300, 35},
                {C, 400, 40},
                {K, 400, 1, 0, true},
                {C, 500, 50},
                {K, 500, 55}}),
       {{{C, 0}, 100}}},
      {"SSA on several threads is a series of its own",
       Figures({{S, 1000, 100},
                {S, 1000, 300, 4},
                {S, 2000, 200},
                {S, 2000, 300, 4},
                {S, 4000, 400},
                {S, 4000, 300, 4},
                {S, 8000, 800},
                {S, 8000, 400, 4}}),
       {{{S, 0}, 1000}, {{S, 4}, 4000}}},
  };
  for (const Case& c : cases) {
    std::vector<Crossover> found = FindCrossovers(Pointers(c.figures));
    ASSERT_EQ(found.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(SeriesName(found[i].fastest), SeriesName(c.expected[i].fastest))
          << c.what << ", change " << i;
      EXPECT_EQ(found[i].bits, c.expected[i].bits) << c.what << ", change " << i;
    }
  }
}

// A log of one action whose figures are known: classic leads from the first warm size, Karatsuba
// from 2,401 bits (the two sizes before are ties). Counted, the cold first runs at 101 bits would
// make classic the fastest from there, and the spike of Karatsuba at 3,401 bits would leave its
// lead at 2,401 unconfirmed.
std::string KnownLog(const char* header = "Action 4:") {
  std::string log = LogLine("Storage logging enabeled") + ActionHeader(header);
  auto size = [&](uint32_t bits, uint64_t c, uint64_t k, uint64_t t, uint64_t s) {
    log += SeparatorLine() + CycleLine(bits, Method::Classic, c) + CycleLine(bits, Method::Karatsuba, k) +
           CycleLine(bits, Method::Toom3, t) + CycleLine(bits, Method::Ssa, s);
  };
  size(101, 900, 9000, 9000, 9000);
  size(201, 1000, 2000, 3000, 9000);
  size(401, 2000, 3000, 4000, 10000);
  size(801, 4000, 5000, 6000, 12000);
  size(1201, 6000, 6300, 8000, 15000);
  size(1801, 9000, 8800, 11000, 20000);
  size(2401, 12000, 9000, 13000, 25000);
  size(3401, 15000, 70000, 20000, 30000);
  size(4801, 30000, 16000, 25000, 40000);
  size(6801, 60000, 25000, 35000, 50000);
  return log + SeparatorLine();
}

TEST(Suspects, ColdFirstRunsAndSpikesButNotTheWarmRepeat) {
  // Each method's first run of a run is cold, once per action header; an opening size squared
  // twice keeps its warm repeat; a spike needs more than 3 times both neighbours.
  std::string log = LogLine("Storage logging enabeled") + ActionHeader("Action 1:") +
                    CycleLine(64, Method::Classic, 900) + CycleLine(64, Method::Karatsuba, 950) +
                    CycleLine(64, Method::Classic, 100) + CycleLine(128, Method::Classic, 200) +
                    CycleLine(256, Method::Classic, 1300) + CycleLine(512, Method::Classic, 400) +
                    CycleLine(1024, Method::Classic, 3600) + CycleLine(2048, Method::Classic, 1200) +
                    CycleLine(4096, Method::Classic, 99999) + ActionHeader("Action 2:") +
                    CycleLine(64, Method::Classic, 900) + CycleLine(128, Method::Classic, 200);
  MadeReport made = MakeReportOf({log});
  const std::vector<CycleFigure>& f = made.sources[0].figures;
  ASSERT_EQ(f.size(), 11u);
  const bool expected[] = {true,  true,    // cold
                           false, false,   // the warm repeat and its neighbour
                           true,           // 1,300: more than 3 x 200 and 400
                           false,          // 3,600: 3 x 1,200 exactly is no spike
                           false, false,   // the last size has one neighbour only
                           false,          //
                           true,  false};  // the second action's first run is cold again
  for (size_t i = 0; i < f.size(); ++i)
    EXPECT_EQ(f[i].suspect, expected[i]) << "figure " << i << ": " << f[i].bits;
  EXPECT_EQ(CsvText(made.sources, {2}),
            "action,bits,method,cycles,suspect\n"
            "2,64,classic,900,1\n"
            "2,128,classic,200,0\n");
}

TEST(Summary, OneLinePerActionInTheGivenForm) {
  MadeReport one = MakeReportOf({KnownLog()});
  EXPECT_EQ(
      SummaryText(one.report),
      "action 4: classic fastest from 201 bits; Karatsuba fastest from 2,401 bits; Toom-3 never fastest; "
      "SSA never fastest\n");

  // Two actions in one log, one of them asked for; the same log again adds no plot.
  std::string both = KnownLog("Action 3:") + KnownLog("Action 4:").substr(82);
  MadeReport two = MakeReportOf({both, both});
  ASSERT_EQ(two.report.plots.size(), 2u);
  EXPECT_EQ(
      SummaryText(two.report),
      "action 3: classic fastest from 201 bits; Karatsuba fastest from 2,401 bits; Toom-3 never fastest; "
      "SSA never fastest\n"
      "action 4: classic fastest from 201 bits; Karatsuba fastest from 2,401 bits; Toom-3 never fastest; "
      "SSA never fastest\n");
  MadeReport asked = MakeReportOf({both}, {4});
  ASSERT_EQ(asked.report.plots.size(), 1u);
  EXPECT_EQ(asked.report.plots[0].action, 4u);
}

}  // namespace
