// Which method is fastest, and where that changes; which figures are not to be trusted; how the
// figures fall into plots.
//
// Plots: one per processor and action. Logs of the same processor (vendor, type, family, model and
// stepping agree) share their plots; the measured cycles per second do not count.
//
// Suspect figures: the first cycle line of each method in each action's run paid for cold caches
// and fresh pages (a schedule that squares its opening size twice keeps the warm repeat), a run
// that did not finish logged only the cycles up to its stop, and a figure more than 3 times both
// its neighbours in its series (the least cycles at the next smaller and the next larger size, cold
// and cut figures not counted) was disturbed. Both stay in the table and are drawn
// hollow, and are left out of the lines and the crossovers.
//
// Crossovers: each series' curve is its fastest trusted run at each logged size (a schedule may
// square one size several times, and the fastest run is the least disturbed one). For every pair
// of series the sizes both curves have are compared through the logarithm of the ratio of their
// cycles. Random inputs and a busy machine make neighbouring sizes jitter by tens of per cent, so
// the ratio at a size is the median over the common sizes within 20 % of it (at most 7 on either
// side): a dense schedule such as action 4's is smoothed, a sparse one (sizes a factor of the
// square root of 2 apart) is read as logged. At a size where at least two series have a figure
// (or the plot has one series only) and none of those is suspect, a series is the fastest when it needs at
// least 10 % fewer cycles than every other series there; closer figures are a tie, which changes nothing. The
// fastest series of the smallest sizes is the one of the first judged size, unless the next size
// at once begins a lasting change; a later change is a crossover when the next size shows the same fastest
// series again, so a change at the last size has nothing to confirm it and is not reported.
#include <algorithm>
#include <cmath>
#include <map>

#include "report/report.h"

namespace {

constexpr double SmoothingSpan = 1.2;  // sizes within 20 % of each other
constexpr size_t SmoothingReach = 7;   // common sizes on either side at most
constexpr double LeadMargin = 0.0953;  // ln 1.1: a lead of less than 10 % is a tie
constexpr uint64_t SpikeFactor = 3;    // a spike needs more than 3 times both neighbours

double LogCycles(uint64_t cycles) {
  return std::log(cycles == 0 ? 1.0 : static_cast<double>(cycles));
}

size_t ProcessorIndex(std::vector<ProcessorBlock>* processors, const ProcessorBlock& cpu) {
  for (size_t i = 0; i < processors->size(); ++i)
    if (SameProcessor((*processors)[i], cpu)) return i;
  processors->push_back(cpu);
  return processors->size() - 1;
}

// The smoothed log ratio of a's cycles to b's at each size both have.
struct Ratio {
  uint32_t bits;
  double logRatio;
};
std::vector<Ratio> SmoothedRatios(const std::vector<SeriesPoint>& ca, const std::vector<SeriesPoint>& cb) {
  std::vector<Ratio> common;
  for (size_t i = 0, j = 0; i < ca.size() && j < cb.size();) {
    if (ca[i].bits < cb[j].bits) {
      ++i;
    } else if (cb[j].bits < ca[i].bits) {
      ++j;
    } else {
      common.push_back({ca[i].bits, LogCycles(ca[i].cycles) - LogCycles(cb[j].cycles)});
      ++i, ++j;
    }
  }
  std::vector<Ratio> smoothed;
  std::vector<double> window;
  for (size_t k = 0; k < common.size(); ++k) {
    double bits = common[k].bits;
    size_t first = k, last = k;
    while (first > 0 && k - first < SmoothingReach && common[first - 1].bits >= bits / SmoothingSpan) --first;
    while (last + 1 < common.size() && last - k < SmoothingReach &&
           common[last + 1].bits <= bits * SmoothingSpan)
      ++last;
    window.clear();
    for (size_t w = first; w <= last; ++w) window.push_back(common[w].logRatio);
    size_t middle = window.size() / 2;
    std::nth_element(window.begin(), window.begin() + middle, window.end());
    double median = window[middle];
    if (window.size() % 2 == 0)
      median = (median + *std::max_element(window.begin(), window.begin() + middle)) / 2;
    smoothed.push_back({common[k].bits, median});
  }
  return smoothed;
}

}  // namespace

std::string SeriesName(Series series) {
  if (series.method != Method::Ssa || series.threads == 0) return MethodName(series.method);
  return "SSA (" + std::to_string(series.threads) + " threads)";
}

void MarkSuspects(std::vector<LogFigures>* sources) {
  std::vector<ProcessorBlock> processors;
  struct Key {
    size_t processor;
    uint32_t action;
    Series series;
    auto operator<=>(const Key&) const = default;
  };
  std::map<Key, std::vector<CycleFigure*>> groups;
  for (LogFigures& log : *sources) {
    size_t processor = ProcessorIndex(&processors, log.processor);
    for (CycleFigure& f : log.figures) {
      f.suspect = f.cold || f.cut;
      if (!f.suspect) groups[{processor, f.action, f.series}].push_back(&f);
    }
  }
  for (auto& [key, figures] : groups) {
    std::stable_sort(figures.begin(), figures.end(),
                     [](const CycleFigure* a, const CycleFigure* b) { return a->bits < b->bits; });
    auto spike = [](uint64_t c, uint64_t neighbour) {
      return neighbour <= UINT64_MAX / SpikeFactor && c > SpikeFactor * neighbour;
    };
    // The least cycles at each size: a size logged twice (two logs, or a repeat) is one neighbour.
    std::vector<std::pair<uint32_t, uint64_t>> least;
    for (const CycleFigure* f : figures) {
      if (least.empty() || least.back().first != f->bits)
        least.push_back({f->bits, f->cycles});
      else
        least.back().second = std::min(least.back().second, f->cycles);
    }
    size_t at = 0;
    for (CycleFigure* f : figures) {
      while (least[at].first != f->bits) ++at;
      if (at > 0 && at + 1 < least.size() && spike(f->cycles, least[at - 1].second) &&
          spike(f->cycles, least[at + 1].second))
        f->suspect = true;
    }
  }
}

Report MakeReport(const std::vector<LogFigures>& sources, const std::vector<uint32_t>& actions) {
  Report report;
  std::map<std::pair<size_t, uint32_t>, Plot> plots;
  for (const LogFigures& log : sources) {
    size_t processor = ProcessorIndex(&report.processors, log.processor);
    for (const CycleFigure& f : log.figures) {
      if (!actions.empty() && std::find(actions.begin(), actions.end(), f.action) == actions.end()) continue;
      Plot& plot = plots[{processor, f.action}];
      plot.processor = processor;
      plot.action = f.action;
      plot.figures.push_back(&f);
    }
  }
  for (auto& [key, plot] : plots) report.plots.push_back(std::move(plot));
  return report;
}

std::vector<SeriesPoint> FastestPerSize(const std::vector<const CycleFigure*>& figures, Series series) {
  std::vector<SeriesPoint> points;
  for (const CycleFigure* f : figures)
    if (f->series == series && !f->suspect) points.push_back({f->bits, f->cycles});
  std::sort(points.begin(), points.end(), [](const SeriesPoint& a, const SeriesPoint& b) {
    return a.bits != b.bits ? a.bits < b.bits : a.cycles < b.cycles;
  });
  // After the sort the first point of each size is its fastest run.
  auto last = std::unique(points.begin(), points.end(),
                          [](const SeriesPoint& a, const SeriesPoint& b) { return a.bits == b.bits; });
  points.erase(last, points.end());
  return points;
}

std::vector<Series> SeriesIn(const std::vector<const CycleFigure*>& figures) {
  std::vector<Series> series;
  for (const CycleFigure* f : figures)
    if (std::find(series.begin(), series.end(), f->series) == series.end()) series.push_back(f->series);
  std::sort(series.begin(), series.end());
  return series;
}

std::vector<Crossover> FindCrossovers(const std::vector<const CycleFigure*>& figures) {
  std::vector<Series> series = SeriesIn(figures);
  const size_t n = series.size();
  std::vector<std::vector<SeriesPoint>> curves;
  for (Series s : series) curves.push_back(FastestPerSize(figures, s));
  // Every logged size with the number of series logged there, suspect figures included: a size
  // where a series has only a suspect figure is not judged.
  std::vector<std::pair<uint32_t, Series>> logged;
  for (const CycleFigure* f : figures) logged.push_back({f->bits, f->series});
  std::sort(logged.begin(), logged.end());
  logged.erase(std::unique(logged.begin(), logged.end()), logged.end());
  std::vector<std::pair<uint32_t, size_t>> sizes;  // (bits, series logged)
  for (const auto& [bits, s] : logged) {
    if (sizes.empty() || sizes.back().first != bits) sizes.push_back({bits, 0});
    ++sizes.back().second;
  }

  // ratios[a * n + b]: the smoothed ratio of a to b, for a < b.
  std::vector<std::vector<Ratio>> ratios(n * n);
  for (size_t a = 0; a < n; ++a)
    for (size_t b = a + 1; b < n; ++b) ratios[a * n + b] = SmoothedRatios(curves[a], curves[b]);
  auto ratioAt = [&](size_t a, size_t b, uint32_t bits) {
    const std::vector<Ratio>& r = ratios[std::min(a, b) * n + std::max(a, b)];
    auto it =
        std::lower_bound(r.begin(), r.end(), bits, [](const Ratio& x, uint32_t v) { return x.bits < v; });
    return a < b ? it->logRatio : -it->logRatio;  // both have a figure at `bits`
  };

  // The fastest series at each size that has one.
  struct Lead {
    uint32_t bits;
    size_t series;
  };
  std::vector<Lead> leads;
  std::vector<size_t> cursor(n, 0);
  std::vector<size_t> present;
  for (const auto& [bits, loggedSeries] : sizes) {
    present.clear();
    for (size_t s = 0; s < n; ++s) {
      while (cursor[s] < curves[s].size() && curves[s][cursor[s]].bits < bits) ++cursor[s];
      if (cursor[s] < curves[s].size() && curves[s][cursor[s]].bits == bits) present.push_back(s);
    }
    if (present.size() < loggedSeries) continue;  // a suspect figure: the size is not judged
    if (present.size() < 2 && n > 1) continue;    // nothing to compare with
    for (size_t m : present) {
      bool leads_all = true;
      for (size_t o : present)
        if (o != m && ratioAt(m, o, bits) >= -LeadMargin) leads_all = false;
      if (leads_all) {
        leads.push_back({bits, m});
        break;
      }
    }
  }

  std::vector<Crossover> found;
  if (leads.empty()) return found;
  // The first size's leader, unless the next size at once starts a lasting change.
  size_t first = 0;
  if (leads.size() > 2 && leads[1].series != leads[0].series && leads[2].series == leads[1].series) first = 1;
  size_t leader = leads[first].series;
  found.push_back({series[leader], first > 0 ? leads[first - 1].bits : 0, leads[first].bits});
  for (size_t k = first + 1; k + 1 < leads.size(); ++k) {
    if (leads[k].series == leader || leads[k + 1].series != leads[k].series) continue;
    leader = leads[k].series;
    found.push_back({series[leader], leads[k - 1].bits, leads[k].bits});
  }
  return found;
}
