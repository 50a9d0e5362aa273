// The table and the plots written from read figures: the CSV rows with their suspect column, and an
// SVG that an XML parser accepts, with one plot per processor and action whose series hold exactly
// the logged figures (suspect ones hollow), whose titles name the action and the processor, and
// whose texts never meet.
#include <gtest/gtest.h>

#include "report/report.h"
#include "report/report_fixture.h"

namespace {

// Stands in for a log that was read: it fills the figures, the processor block and the list of
// actions, and leaves the other fields at their defaults. The suspect flags stay as the caller
// gave them, so a test that wants them worked out calls MarkSuspects itself.
LogFigures Figures(std::vector<CycleFigure> figures, ProcessorBlock cpu = {}) {
  LogFigures log;
  log.figures = std::move(figures);
  for (const CycleFigure& f : log.figures)
    if (std::find(log.actions.begin(), log.actions.end(), f.action) == log.actions.end())
      log.actions.push_back(f.action);
  // Runs may come in any order, so the distinct actions are sorted here. ReadLog gives the same
  // form: a log with runs of actions 4, 3 and 5 lists them as 3, 4, 5.
  std::sort(log.actions.begin(), log.actions.end());
  log.processor = std::move(cpu);
  return log;
}

// A complete processor block that tests copy and change in one field. The type is set although the
// expected subtitles do not show it.
ProcessorBlock Intel() {
  ProcessorBlock cpu;
  cpu.vendor = "GenuineIntel";
  cpu.type = "Original processor";
  cpu.family = "06H";
  cpu.model = "55H";
  cpu.stepping = "07H";
  cpu.cyclesPerSecond = "2,992,503,021";
  return cpu;
}

// The second value is the thread count. With 0 the series goes by the bare method name, while
// {Method::Ssa, 8} is a series of its own called "SSA (8 threads)".
constexpr Series C{Method::Classic, 0}, K{Method::Karatsuba, 0}, T{Method::Toom3, 0}, S{Method::Ssa, 0};

TEST(Csv, OneRowPerCycleLineInFileOrder) {
  // Two sources, whose rows must follow each other in the order given. The figures hold the edge
  // values: action 0 (no header seen) prints as an empty column, and the largest 32-bit size and
  // 64-bit count must print in full. The first figure has both its flags set, yet the row ends in
  // a single 1.
  std::vector<LogFigures> sources = {
      Figures({{4, 101, C, 2314, true, true}, {4, 101, S, UINT64_MAX}}),
      Figures({{0, 4294967295u, K, 0}, {5, 64, T, 77}, {5, 64, {Method::Ssa, 8}, 70}}),
  };
  EXPECT_EQ(CsvText(sources),
            "action,bits,method,cycles,suspect\n"
            "4,101,classic,2314,1\n"
            "4,101,SSA,18446744073709551615,0\n"
            ",4294967295,Karatsuba,0,0\n"
            "5,64,Toom-3,77,0\n"
            "5,64,SSA (8 threads),70,0\n");
  // The list {5, 0} chooses actions but does not order the rows: the row of action 0 still comes
  // first, as in the source.
  EXPECT_EQ(CsvText(sources, {5, 0}),
            "action,bits,method,cycles,suspect\n"
            ",4294967295,Karatsuba,0,0\n"
            "5,64,Toom-3,77,0\n"
            "5,64,SSA (8 threads),70,0\n");
}

TEST(Svg, SeriesHoldTheLoggedFiguresAndSuspectOnesAreHollow) {
  // Karatsuba becomes the fastest at 300 bits; SSA has repeated sizes; Toom-3 is not logged.
  std::vector<CycleFigure> figures = {
      {4, 100, C, 1000, true},  {4, 100, K, 1500, true},
      {4, 100, S, 90000, true}, {4, 200, C, 4000},
      {4, 200, K, 4500},        {4, 150, C, 2000},
      {4, 150, K, 2500},        {4, 300, C, 9000},
      {4, 300, K, 8000},        {4, 400, C, 16000},
      {4, 400, K, 12000},       {4, 100, S, 85000},
      {4, 14001, S, 0},         {4, 0, C, 1},
  };
  std::vector<LogFigures> sources = {Figures(figures, Intel())};
  // Must run before MakeReport, because the drawn points are compared below with the flags in
  // `sources`.
  MarkSuspects(&sources);
  std::string svg = SvgText(MakeReport(sources, {}));
  PlotContent content = ReadPlot(svg);
  ASSERT_TRUE(content.wellFormed) << content.error;
  ASSERT_EQ(content.plots.size(), 1u);
  const PlotView& plot = content.plots[0];
  // Three series, not four: a method without figures gets no entry in the plot.
  ASSERT_EQ(plot.series.size(), 3u);
  for (Method method : {Method::Classic, Method::Karatsuba, Method::Ssa})
    EXPECT_EQ(plot.series.at(MethodName(method)), PointsOf(sources[0].figures, method)) << MethodName(method);
  EXPECT_TRUE(plot.series.at("classic")[0].suspect);
  EXPECT_FALSE(plot.series.at("classic")[1].suspect);
  EXPECT_EQ(plot.title, "Squaring cycles: Action 4: Test 4 algorithms midsize input random");
  EXPECT_EQ(plot.subtitle,
            "GenuineIntel, family 06H, model 55H, stepping 07H, 2,992,503,021 cycles per second");
  // At 200 bits classic still leads with 4,000 cycles to 4,500; at 300 Karatsuba leads with 8,000
  // to 9,000 and at 400 it stays ahead. The method that leads at the start gets no mark, so there
  // is one mark here but two texts below.
  EXPECT_EQ(plot.crossoverBits, (std::vector<uint32_t>{300}));
  EXPECT_EQ(plot.crossoverFastest, (std::vector<std::string>{"Karatsuba"}));
  // The first text begins at 150 bits and not at 100, since the classic and Karatsuba figures of
  // 100 bits are suspect and do not count for the lead.
  EXPECT_EQ(plot.crossoverTexts, (std::vector<std::string>{"classic fastest from 150 bits",
                                                           "1. Karatsuba fastest from 300 bits"}));
  // An empty string means that no two texts meet; anything else shows up in the failure message.
  EXPECT_EQ(MeetingTexts(plot), "");
}

// The strip under the size axis: one piece per change of the fastest method, in its colour, from
// the change's dashed line to the next one (the last to the largest size).
TEST(Svg, TheStripTakesTheColourOfTheFastestMethodBetweenTheChanges) {
  std::vector<CycleFigure> figures;
  // Sizes run from 1,000 to 16,600 bits in steps of 400. The lead passes to Karatsuba at i = 10
  // (5,000 bits), to SSA at i = 25 (11,000) and back to classic at i = 33 (14,200). The leader is
  // three times as fast as the others, so no change is a near tie.
  for (uint32_t i = 0; i < 40; ++i) {
    const uint32_t bits = 1000 + 400 * i;
    const uint32_t fastest = i < 10 ? 0 : i < 25 ? 1 : i < 33 ? 2 : 0;  // classic, Karatsuba, SSA, classic
    figures.push_back({4, bits, C, fastest == 0 ? 1000u : 3000u});
    figures.push_back({4, bits, K, fastest == 1 ? 1000u : 3000u});
    figures.push_back({4, bits, S, fastest == 2 ? 1000u : 3000u});
  }
  std::vector<LogFigures> sources = {Figures(figures, Intel())};
  MarkSuspects(&sources);
  Report report = MakeReport(sources, {});
  // Taken from the same report that is drawn, so the strip is checked against the changes the
  // report itself finds.
  const std::vector<Crossover> crossovers = FindCrossovers(report.plots[0].figures);
  // Three changes make four entries, because the first entry is the method that leads from the
  // smallest size.
  ASSERT_EQ(crossovers.size(), 4u);
  PlotContent content = ReadPlot(SvgText(report));
  ASSERT_TRUE(content.wellFormed) << content.error;
  ASSERT_EQ(content.plots.size(), 1u);
  const PlotView& plot = content.plots[0];
  ASSERT_EQ(plot.strip.size(), crossovers.size());
  // The first piece starts at the left end and not at a change, so there is one dashed line fewer
  // than pieces. That is why piece i is compared with line i - 1 below.
  ASSERT_EQ(plot.crossoverX.size(), crossovers.size() - 1);
  for (size_t i = 0; i < plot.strip.size(); ++i) {
    const StripPiece& piece = plot.strip[i];
    EXPECT_EQ(piece.fastest, SeriesName(crossovers[i].fastest)) << "piece " << i;
    EXPECT_EQ(piece.fill, plot.colours.at(piece.fastest)) << "piece " << i;
    EXPECT_EQ(piece.from, crossovers[i].bits) << "piece " << i;
    if (i > 0) {
      EXPECT_NEAR(piece.left, plot.crossoverX[i - 1], 0.05) << "piece " << i;
    }
    if (i + 1 < plot.strip.size()) {
      EXPECT_NEAR(piece.right, plot.strip[i + 1].left, 0.15) << "piece " << i;
    }
  }
  EXPECT_EQ(plot.strip.back().to, 1000u + 400 * 39);
  EXPECT_EQ(MeetingTexts(plot), "");
}

TEST(Svg, TitleTextIsEscapedAndDecoded) {
  // Action 5's title holds "&"; a vendor string may hold any byte, Windows-1252 included.
  ProcessorBlock odd;
  // The bytes E9 and 80 must come out as the two characters expected below. The byte 01 must
  // vanish, as XML 1.0 cannot hold that character even as a reference.
  odd.vendor = "<Cyr&x> \xE9\x80\x01";
  odd.family = "05H";
  std::vector<LogFigures> sources = {Figures({{5, 64, S, 5000}, {5, 128, S, 6000}}, odd)};
  PlotContent content = ReadPlot(SvgText(MakeReport(sources, {})));
  ASSERT_TRUE(content.wellFormed) << content.error;
  ASSERT_EQ(content.plots.size(), 1u);
  EXPECT_EQ(content.plots[0].title, "Squaring cycles: Action 5: Test SSA with optimal value of k & Sel");
  // Model, stepping and cycles per second are empty in this block, and the subtitle drops them
  // without leaving stray commas.
  EXPECT_EQ(content.plots[0].subtitle, "<Cyr&x> \u00E9\u20AC, family 05H");
}

TEST(Svg, OnePlotPerProcessorAndActionStackedInOrder) {
  ProcessorBlock amd = Intel();
  amd.vendor = "AuthenticAMD";
  ProcessorBlock faster = Intel();
  faster.cyclesPerSecond = "3,000,000,000";  // the same processor, measured again
  ProcessorBlock none;
  none.noCpuid = true;
  // The third source joins the first, since a different cycles-per-second figure does not make
  // another processor. Action 1 therefore gets two points, 64 bits from one log and 128 from the
  // other, and the subtitle keeps the figure of the first log.
  std::vector<LogFigures> sources = {
      Figures({{1, 64, C, 100}, {3, 64, C, 120}}, Intel()),
      Figures({{4, 101, C, 200}}, amd),
      Figures({{4, 201, C, 300}, {1, 128, C, 140}}, faster),
      Figures({{0, 301, C, 400}}, none),
  };
  Report report = MakeReport(sources, {});
  PlotContent content = ReadPlot(SvgText(report));
  ASSERT_TRUE(content.wellFormed) << content.error;
  const std::string intel =
      "GenuineIntel, family 06H, model 55H, stepping 07H, 2,992,503,021 cycles per second";
  // Processors come in the order they first appear, and their actions in rising order. Intel's
  // action 4 thus stands before AMD's, although AMD's log was given earlier.
  struct Expected {
    const char* title;
    std::string subtitle;
    size_t points;
  } const expected[] = {
      {"Squaring cycles: Action 1: Test 4 algorithms with one 1 rest zero", intel, 2},
      {"Squaring cycles: Action 3: Test 4 algorithms with random input", intel, 1},
      {"Squaring cycles: Action 4: Test 4 algorithms midsize input random", intel, 1},
      {"Squaring cycles: Action 4: Test 4 algorithms midsize input random",
       "AuthenticAMD, family 06H, model 55H, stepping 07H, 2,992,503,021 cycles per second", 1},
      {"Squaring cycles: a run without its action header", "processor without CPUID", 1},
  };
  ASSERT_EQ(content.plots.size(), std::size(expected));
  double lastTop = -1;
  for (size_t i = 0; i < content.plots.size(); ++i) {
    const PlotView& plot = content.plots[i];
    EXPECT_EQ(plot.title, expected[i].title) << "plot " << i;
    EXPECT_EQ(plot.subtitle, expected[i].subtitle) << "plot " << i;
    EXPECT_EQ(plot.series.at("classic").size(), expected[i].points) << "plot " << i;
    EXPECT_EQ(MeetingTexts(plot), "") << "plot " << i;
    // Guards texts[0] and texts.back(), which are undefined on an empty vector.
    ASSERT_FALSE(plot.texts.empty());
    EXPECT_GT(plot.texts[0].top, lastTop) << "plot " << i << " is not below the one before";
    // Keeps the bottom of this plot's last text, so the next plot's first text has to start below
    // it and not just below this plot's title.
    lastTop = plot.texts.back().bottom;
  }
  // With more than one processor the summary names it.
  EXPECT_EQ(SummaryText(report).substr(0, 65),
            "action 1 (GenuineIntel, family 06H, model 55H, stepping 07H): cla");
}

TEST(Svg, NumbersOfCrowdedChangesGoUpRowsAndNoTextsMeet) {
  // Classic and Karatsuba take turns at every second size of a dense schedule: many changes,
  // close together, each named in the panel or counted in its last line.
  std::vector<CycleFigure> figures;
  for (uint32_t i = 0; i < 80; ++i) {
    uint32_t bits = 9000 + 400 * i;
    // Sizes i = 0 and 1 go to classic, 2 and 3 to Karatsuba, 4 and 5 to classic again. SSA at
    // 4,000 cycles is slower than both throughout, so it is drawn but takes no part in the
    // changes.
    bool classic = (i / 2) % 2 == 0;
    figures.push_back({4, bits, C, classic ? 1000u : 3000u});
    figures.push_back({4, bits, K, classic ? 3000u : 1000u});
    figures.push_back({4, bits, {Method::Ssa, 16}, 4000});
  }
  std::vector<LogFigures> sources = {Figures(figures, Intel())};
  Report report = MakeReport(sources, {});
  std::vector<Crossover> crossovers = FindCrossovers(report.plots[0].figures);
  // Makes sure the data really is crowded; with few changes the check for meeting texts would
  // prove little.
  ASSERT_GT(crossovers.size(), 10u);
  PlotContent content = ReadPlot(SvgText(report));
  ASSERT_TRUE(content.wellFormed) << content.error;
  ASSERT_EQ(content.plots.size(), 1u);
  const PlotView& plot = content.plots[0];
  // Each change keeps its mark in the plot, even where the panel counts it instead of naming it.
  EXPECT_EQ(plot.crossoverBits.size(), crossovers.size() - 1);
  EXPECT_EQ(MeetingTexts(plot), "");
  EXPECT_EQ(plot.series.count("SSA (16 threads)"), 1u);
}

}  // namespace
