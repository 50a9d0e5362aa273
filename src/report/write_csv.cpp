// The table: one row per cycle line, in the order of the files and of the lines in each.
//   action,bits,method,cycles
//   4,101,classic,2314
// The action is empty for a cycle line that no action header precedes in its file.
#include "report/report.h"

std::string WriteCsv(const std::vector<LogFigures>& sources) {
  std::string out = "action,bits,method,cycles\n";
  for (const LogFigures& log : sources) {
    for (const CycleFigure& f : log.figures) {
      if (f.action != 0) out += std::to_string(f.action);
      out += ',';
      out += std::to_string(f.bits);
      out += ',';
      out += MethodName(f.method);
      out += ',';
      out += std::to_string(f.cycles);
      out += '\n';
    }
  }
  return out;
}
