// The table and the plot written from read figures: the CSV rows, and an SVG that an XML parser
// accepts, whose four series hold exactly the logged figures and whose title names the actions
// and the processor.
#include <gtest/gtest.h>

#include "report/report.h"
#include "report/report_fixture.h"

namespace {

LogFigures Figures(std::vector<CycleFigure> figures, ProcessorBlock cpu = {}) {
  LogFigures log;
  log.figures = std::move(figures);
  for (const CycleFigure& f : log.figures)
    if (std::find(log.actions.begin(), log.actions.end(), f.action) == log.actions.end())
      log.actions.push_back(f.action);
  std::sort(log.actions.begin(), log.actions.end());
  log.processor = std::move(cpu);
  return log;
}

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

TEST(Csv, OneRowPerCycleLineInFileOrder) {
  std::vector<LogFigures> sources = {
      Figures({{4, 101, Method::Classic, 2314}, {4, 101, Method::Ssa, UINT64_MAX}}),
      Figures({{0, 4294967295u, Method::Karatsuba, 0}, {5, 64, Method::Toom3, 77}}),
  };
  EXPECT_EQ(WriteCsv(sources),
            "action,bits,method,cycles\n"
            "4,101,classic,2314\n"
            "4,101,SSA,18446744073709551615\n"
            ",4294967295,Karatsuba,0\n"
            "5,64,Toom-3,77\n");
}

TEST(Svg, FourSeriesHoldingTheLoggedFigures) {
  // Karatsuba overtakes classic at 300 bits; SSA has repeated sizes; Toom-3 is not logged.
  std::vector<CycleFigure> figures = {
      {4, 100, Method::Classic, 1000},    {4, 100, Method::Karatsuba, 1500},
      {4, 100, Method::Ssa, 90000},       {4, 200, Method::Classic, 4000},
      {4, 200, Method::Karatsuba, 4500},  {4, 300, Method::Classic, 9000},
      {4, 300, Method::Karatsuba, 8000},  {4, 400, Method::Classic, 16000},
      {4, 400, Method::Karatsuba, 12000}, {4, 100, Method::Ssa, 85000},
      {4, 14001, Method::Ssa, 0},         {4, 0, Method::Classic, 1},
  };
  std::string svg = WriteSvg({Figures(figures, Intel())});
  PlotContent plot = ReadPlot(svg);
  ASSERT_TRUE(plot.wellFormed) << plot.error;
  ASSERT_EQ(plot.series.size(), 4u);
  for (int m = 0; m < MethodCount; ++m) {
    Method method = static_cast<Method>(m);
    EXPECT_EQ(plot.series[MethodName(method)], PointsOf(figures, method)) << MethodName(method);
  }
  EXPECT_EQ(plot.title, "Squaring cycles: Action 4: Test 4 algorithms midsize input random");
  EXPECT_EQ(plot.subtitle,
            "GenuineIntel, family 06H, model 55H, stepping 07H, 2,992,503,021 cycles per second");
  EXPECT_EQ(plot.overtakingBits, (std::vector<uint32_t>{300}));
}

TEST(Svg, TitleTextIsEscapedAndDecoded) {
  // Action 5's title holds "&"; a vendor string may hold any byte, Windows-1252 included.
  ProcessorBlock odd;
  odd.vendor = "<Cyr&x> \xE9\x80\x01";
  odd.family = "05H";
  std::string svg = WriteSvg({Figures({{5, 64, Method::Ssa, 5000}, {5, 128, Method::Ssa, 6000}}, odd)});
  PlotContent plot = ReadPlot(svg);
  ASSERT_TRUE(plot.wellFormed) << plot.error;
  EXPECT_EQ(plot.title, "Squaring cycles: Action 5: Test SSA with optimal value of k & Sel");
  EXPECT_EQ(plot.subtitle, "<Cyr&x> \u00E9\u20AC, family 05H");
}

TEST(Svg, SeveralLogsJoinTheirActionsAndProcessors) {
  ProcessorBlock amd = Intel();
  amd.vendor = "AuthenticAMD";
  ProcessorBlock none;
  none.noCpuid = true;
  std::vector<LogFigures> sources = {
      Figures({{1, 64, Method::Classic, 100}, {3, 64, Method::Classic, 120}}, Intel()),
      Figures({{4, 101, Method::Classic, 200}}, amd),
      Figures({{4, 201, Method::Classic, 300}}, Intel()),
      Figures({{0, 301, Method::Classic, 400}}, none),
  };
  PlotContent plot = ReadPlot(WriteSvg(sources));
  ASSERT_TRUE(plot.wellFormed) << plot.error;
  EXPECT_EQ(plot.title, "Squaring cycles: Actions 1, 3 and 4 and a run without its header");
  EXPECT_EQ(plot.subtitle,
            "GenuineIntel, family 06H, model 55H, stepping 07H, 2,992,503,021 cycles per second; "
            "AuthenticAMD, family 06H, model 55H, stepping 07H, 2,992,503,021 cycles per second; "
            "processor without CPUID");
  EXPECT_EQ(plot.series["classic"].size(), 5u);
}

}  // namespace
