// The table: one row per cycle line, in the order of the files and of the lines in each.
//   action,bits,method,cycles,suspect
//   4,101,classic,2314,1
// The action is empty for a cycle line that no action header precedes in its file; suspect is 1
// for a figure the plot draws hollow and leaves out of its lines and crossovers.
#include <algorithm>

#include "report/report.h"

void WriteCsv(const std::vector<LogFigures>& sources, const std::vector<uint32_t>& actions, const Put& put) {
  std::string out = "action,bits,method,cycles,suspect\n";
  for (const LogFigures& log : sources) {
    for (const CycleFigure& f : log.figures) {
      if (!actions.empty() && std::find(actions.begin(), actions.end(), f.action) == actions.end()) continue;
      if (f.action != 0) out += std::to_string(f.action);
      out += ',';
      out += std::to_string(f.bits);
      out += ',';
      out += SeriesName(f.series);
      out += ',';
      out += std::to_string(f.cycles);
      out += f.suspect ? ",1\n" : ",0\n";
      if (out.size() >= 1 << 16) {
        put(out);
        out.clear();
      }
    }
  }
  put(out);
}

std::string CsvText(const std::vector<LogFigures>& sources, const std::vector<uint32_t>& actions) {
  std::string text;
  WriteCsv(sources, actions, [&](std::string_view piece) { text += piece; });
  return text;
}
