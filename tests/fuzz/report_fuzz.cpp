// Fuzz target: quadrel-report's log reader on any bytes, read whole and again in pieces of sizes
// taken from the input (one byte, a line and a bit, a block), which must give the same figures; a
// log that reads is then put through everything behind the reader: the suspect marks, the plots
// and their crossovers, the summary, the CSV table and the SVG picture, of the log alone and beside
// a copy of itself, for every action and for the first action alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "report/report.h"

namespace {

bool SameFigures(const LogFigures& a, const LogFigures& b) {
  if (a.figures.size() != b.figures.size()) return false;
  for (size_t i = 0; i < a.figures.size(); ++i) {
    const CycleFigure &x = a.figures[i], &y = b.figures[i];
    if (x.action != y.action || x.bits != y.bits || x.series != y.series || x.cycles != y.cycles ||
        x.cold != y.cold || x.cut != y.cut)
      return false;
  }
  auto same = [](const SkippedLines& s, const SkippedLines& t) {
    return s.count == t.count && s.first == t.first;
  };
  return a.actions == b.actions && SameProcessor(a.processor, b.processor) &&
         a.processor.cyclesPerSecond == b.processor.cyclesPerSecond && a.lines == b.lines &&
         a.echo == b.echo && same(a.malformedCycleLines, b.malformedCycleLines) &&
         same(a.hugeCycleLines, b.hugeCycleLines) && same(a.badThreadLines, b.badThreadLines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const char* data = reinterpret_cast<const char*>(bytes);
  LogFigures whole;
  const ReadResult result = ReadLog(data, size, &whole);

  const size_t pieces[] = {1, 83, 4096, size ? size_t{1} + bytes[0] % 97 : 1};
  LogFigures split;
  LogReader reader(&split);
  for (size_t at = 0, turn = 0; at < size; ++turn) {
    const size_t take = std::min(pieces[turn % 4], size - at);
    if (!reader.Feed(data + at, take)) break;
    at += take;
  }
  if (reader.Finish() != result) std::abort();
  if (result != ReadResult::Ok) return 0;
  if (!SameFigures(whole, split)) std::abort();

  size_t written = 0;
  const Put put = [&](std::string_view piece) { written += piece.size(); };
  for (size_t copies : {1, 2}) {
    std::vector<LogFigures> sources(copies, whole);
    MarkSuspects(&sources);
    for (const std::vector<uint32_t>& actions :
         {std::vector<uint32_t>{}, std::vector<uint32_t>{whole.actions[0]}}) {
      const Report report = MakeReport(sources, actions);
      WriteSummary(report, put);
      WriteSvg(report, put);
      WriteCsv(sources, actions, put);
    }
  }
  if (written == 0) std::abort();  // something is always written for a log that reads
  return 0;
}
