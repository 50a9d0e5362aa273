// Where one method overtakes another.
//
// Each method's curve is its fastest run at each logged size (a schedule may square one size
// several times, and the fastest run is the least disturbed one). For every pair of methods the
// sizes that both curves have are walked upward; the leader is the method with fewer cycles (an
// equal count changes nothing). A change of leader is an overtaking when the next common size
// shows the same leader again: random inputs make neighbouring sizes jitter by a few per cent,
// and a lead that holds for one size only is that jitter, not a crossing. A change at the last
// common size has nothing to confirm it and is not reported.
#include <algorithm>

#include "report/report.h"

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
      // Common sizes with a leader: +1 when a is faster, -1 when b is.
      struct Lead {
        uint32_t bits;
        int sign;
      };
      std::vector<Lead> leads;
      const auto& ca = curves[a];
      const auto& cb = curves[b];
      for (size_t i = 0, j = 0; i < ca.size() && j < cb.size();) {
        if (ca[i].bits < cb[j].bits) {
          ++i;
        } else if (cb[j].bits < ca[i].bits) {
          ++j;
        } else {
          if (ca[i].cycles != cb[j].cycles)
            leads.push_back({ca[i].bits, ca[i].cycles < cb[j].cycles ? 1 : -1});
          ++i, ++j;
        }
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
