// Where one method overtakes another.
//
// Each method's curve is its fastest run at each logged size (a schedule may square one size
// several times, and the fastest run is the least disturbed one). For every pair of methods the
// sizes that both curves have are walked upward, comparing the logarithm of the ratio of their
// cycles. Random inputs and a busy machine make neighbouring sizes jitter by tens of per cent, so
// the ratio at a size is the median over the common sizes within 20 % of it (at most 7 on either
// side): a dense schedule such as action 4's is smoothed, a sparse one (sizes a factor of the
// square root of 2 apart) is read as logged. The leader is the method that needs at least 10 % fewer
// cycles there; closer figures are a tie, which changes nothing. A change of leader is an overtaking when the
// next common size shows the same leader again; a change at the last common size has nothing to confirm it
// and is not reported.
#include <algorithm>
#include <cmath>

#include "report/report.h"

namespace {

constexpr double SmoothingSpan = 1.2;  // sizes within 20 % of each other
constexpr size_t SmoothingReach = 7;   // common sizes on either side at most
constexpr double LeadMargin = 0.0953;  // ln 1.1: a lead of less than 10 % is a tie

double LogCycles(uint64_t cycles) {
  return std::log(cycles == 0 ? 1.0 : static_cast<double>(cycles));
}

}  // namespace

std::vector<SeriesPoint> FastestPerSize(const std::vector<CycleFigure>& figures, Method method) {
  std::vector<SeriesPoint> points;
  for (const CycleFigure& f : figures)
    if (f.method == method) points.push_back({f.bits, f.cycles});
  std::sort(points.begin(), points.end(), [](const SeriesPoint& a, const SeriesPoint& b) {
    return a.bits != b.bits ? a.bits < b.bits : a.cycles < b.cycles;
  });
  // After the sort the first point of each size is its fastest run.
  auto last = std::unique(points.begin(), points.end(),
                          [](const SeriesPoint& a, const SeriesPoint& b) { return a.bits == b.bits; });
  points.erase(last, points.end());
  return points;
}

std::vector<Overtaking> FindOvertakings(const std::vector<CycleFigure>& figures) {
  std::vector<SeriesPoint> curves[MethodCount];
  for (int m = 0; m < MethodCount; ++m) curves[m] = FastestPerSize(figures, static_cast<Method>(m));

  std::vector<Overtaking> found;
  for (int a = 0; a < MethodCount; ++a) {
    for (int b = a + 1; b < MethodCount; ++b) {
      // Common sizes and the logarithm of the ratio of a's cycles to b's.
      struct Common {
        uint32_t bits;
        double logRatio;
      };
      std::vector<Common> common;
      const auto& ca = curves[a];
      const auto& cb = curves[b];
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
      // The smoothed leader at each common size: +1 when a is faster, -1 when b is.
      struct Lead {
        uint32_t bits;
        int sign;
      };
      std::vector<Lead> leads;
      std::vector<double> window;
      for (size_t k = 0; k < common.size(); ++k) {
        double bits = common[k].bits;
        size_t first = k, last = k;
        while (first > 0 && k - first < SmoothingReach && common[first - 1].bits >= bits / SmoothingSpan)
          --first;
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
        if (std::fabs(median) > LeadMargin) leads.push_back({common[k].bits, median < 0 ? 1 : -1});
      }
      if (leads.empty()) continue;
      int leader = leads[0].sign;
      for (size_t k = 1; k + 1 < leads.size(); ++k) {
        if (leads[k].sign == leader || leads[k + 1].sign != leads[k].sign) continue;
        leader = leads[k].sign;
        Method fa = static_cast<Method>(a), fb = static_cast<Method>(b);
        found.push_back({leader > 0 ? fa : fb, leader > 0 ? fb : fa, leads[k - 1].bits, leads[k].bits});
      }
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Overtaking& x, const Overtaking& y) { return x.bits < y.bits; });
  return found;
}
