// The crossovers as text, one line per plot:
//   action 4: classic fastest from 201 bits; Karatsuba fastest from 2,401 bits; Toom-3 never fastest
// each change as "<method> fastest from <size> bits" in size order, then the series of the plot
// that are never fastest. With more than one processor the line names its processor after the
// action: "action 4 (GenuineIntel, family 06H, model 55H, stepping 07H): ...".
#include <algorithm>

#include "report/report.h"

void WriteSummary(const Report& report, const Put& put) {
  for (const Plot& plot : report.plots) {
    std::string line =
        plot.action ? "action " + std::to_string(plot.action) : std::string("no action header");
    if (report.processors.size() > 1)
      line += " (" + Windows1252ToUtf8(ProcessorText(report.processors[plot.processor], false)) + ")";
    line += ": ";
    std::vector<Crossover> crossovers = FindCrossovers(plot.figures);
    std::string parts;
    for (const Crossover& c : crossovers)
      parts +=
          (parts.empty() ? "" : "; ") + SeriesName(c.fastest) + " fastest from " + Grouped(c.bits) + " bits";
    for (Series s : SeriesIn(plot.figures)) {
      bool fastest = std::any_of(crossovers.begin(), crossovers.end(),
                                 [&](const Crossover& c) { return c.fastest == s; });
      if (!fastest) parts += (parts.empty() ? "" : "; ") + SeriesName(s) + " never fastest";
    }
    put(line + parts + "\n");
  }
}

std::string SummaryText(const Report& report) {
  std::string text;
  WriteSummary(report, [&](std::string_view piece) { text += piece; });
  return text;
}
