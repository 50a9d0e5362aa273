// The report on a real cancelled action 3: the program runs in-process on the script "113", and a
// "poll 1 117" line given as the classic run of a size of some 700,000 bits ends delivers Cancel
// calculation at the first poll of the Karatsuba run after it. That run logs the cycles it spent up
// to the cancel, a fraction of a whole run: the report draws it hollow and leaves it out of the
// Karatsuba line, which therefore has no sudden drop at its right end.
#include <gtest/gtest.h>

#include "platform/script.h"
#include "report/report.h"
#include "report/report_fixture.h"
#include "shell/program_fixture.h"

namespace {

constexpr uint32_t kCutFrom = 500000;     // the first size of schedule A from here is cut
constexpr uint32_t kSteadyFrom = 100000;  // Karatsuba runs of some hundred microseconds and more

void CancelTheNextKaratsubaRun(uint8_t cycleMessage) {
  if (cycleMessage == MsgClassicCycles && InputBits >= kCutFrom) {
    PlatformScriptLine("poll 1 117", 1);
    SetRunObserver(nullptr);
  }
}

class CutRunTest : public shelltest::ProgramTest {};

TEST_F(CutRunTest, AKaratsubaRunCutByCancelIsLeftOutOfTheLines) {
  SetRunObserver(CancelTheNextKaratsubaRun);
  const shelltest::ProgramRun run = Run("113\n");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string bytes = LogFile();
  std::vector<LogFigures> sources(1);
  ASSERT_EQ(ReadLog(bytes.data(), bytes.size(), &sources[0]), ReadResult::Ok);
  MarkSuspects(&sources);
  const std::vector<CycleFigure>& figures = sources[0].figures;
  ASSERT_FALSE(figures.empty());

  // The log ends with the cut Karatsuba line and the closing separator.
  const CycleFigure& cut = figures.back();
  ASSERT_EQ(cut.series.method, Method::Karatsuba);
  ASSERT_GE(cut.bits, kCutFrom);
  EXPECT_TRUE(cut.cut);
  EXPECT_TRUE(cut.suspect);
  for (size_t i = 0; i + 1 < figures.size(); ++i) EXPECT_FALSE(figures[i].cut) << "figure " << i;
  const std::string csv = CsvText(sources);
  EXPECT_NE(csv.find("\n3," + std::to_string(cut.bits) + ",Karatsuba," + std::to_string(cut.cycles) + ",1\n"),
            std::string::npos)
      << csv;

  // The cut run spent a fraction of what the whole run before it did: trusted, it would end the
  // Karatsuba line with a drop. Left out, the line ends at the size before and rises from the sizes
  // on whose runs are long enough to be steady (below them a run of some microseconds can take
  // twice as long as the next, under the sanitizers most of all).
  Report report = MakeReport(sources, {});
  ASSERT_EQ(report.plots.size(), 1u);
  const std::vector<SeriesPoint> line = FastestPerSize(report.plots[0].figures, {Method::Karatsuba, 0});
  ASSERT_GE(line.size(), 3u);
  EXPECT_LT(line.back().bits, cut.bits);
  EXPECT_LT(2 * cut.cycles, line.back().cycles) << "the cancel did not cut the run short";
  for (size_t i = 1; i < line.size(); ++i)
    if (line[i - 1].bits >= kSteadyFrom) {
      EXPECT_GT(2 * line[i].cycles, line[i - 1].cycles) << "a drop at " << line[i].bits << " bits";
    }

  // The plot draws it hollow.
  PlotContent plot = ReadPlot(SvgText(report));
  ASSERT_TRUE(plot.wellFormed) << plot.error;
  ASSERT_EQ(plot.plots.size(), 1u);
  const std::vector<PlotPoint>& points = plot.plots[0].series.at("Karatsuba");
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.back().bits, cut.bits);
  EXPECT_TRUE(points.back().suspect);
}

}  // namespace
