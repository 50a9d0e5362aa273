// The plot: processor cycles against input size in bits, both axes logarithmic, one series per
// method. Every logged figure is a point of its method's series (a circle carrying its action,
// size and cycles as data attributes and as a tooltip); the series' line joins the fastest run at
// each size. Dashed vertical lines, numbered above the plot, mark the sizes where one method
// overtakes another; the panel on the right names the series and lists those sizes.
//
// Canvas 1100 x 656: plot area x 90-740, y 96-576; each axis runs from a little below the least to
// a little above the greatest figure, half a decade at least.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "report/report.h"

namespace {

constexpr double Width = 1100, Height = 656;
constexpr double PlotLeft = 90, PlotRight = 740, PlotTop = 96, PlotBottom = 576;
constexpr double PanelLeft = 770;
constexpr const char* Colours[MethodCount] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728"};

const char* const ActionTitles[] = {
    "",
    "Test 4 algorithms with one 1 rest zero",
    "Test 4 algorithms with all ones input",
    "Test 4 algorithms with random input",
    "Test 4 algorithms midsize input random",
    "Test SSA with optimal value of k & Sel",
};

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// 1234567 -> "1,234,567"
std::string Grouped(uint64_t v) {
  std::string digits = std::to_string(v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// Axis label of m * 10^e: 1, 20, 500, 1 k, 2 k, ..., 10 E.
std::string TickLabel(int m, int e) {
  static const char* const prefixes[] = {"", " k", " M", " G", " T", " P", " E"};
  int group = e / 3;
  if (group > 6) group = 6;
  std::string label = std::to_string(m);
  for (int i = 0; i < e - 3 * group; ++i) label += '0';
  return label + prefixes[group];
}

// A logarithmic axis from a little below the smallest to a little above the largest value.
struct Axis {
  double low, high;  // log10 of the ends
  double from, to;   // their canvas coordinates
  double At(double v) const {
    double l = std::log10(v < 1 ? 1 : v);
    return from + (l - low) / (high - low) * (to - from);
  }
};

Axis MakeAxis(double minimum, double maximum, double from, double to) {
  double low = std::log10(minimum < 1 ? 1 : minimum);
  double high = std::log10(maximum < 1 ? 1 : maximum);
  if (high < low) high = low;
  double pad = high - low < 0.5 ? (0.5 - (high - low)) / 2 + 0.05 : 0.04 * (high - low);
  return {low - pad, high + pad, from, to};
}

// Calls tick(value, m, e, major) for every m * 10^e (m = 1..9) inside the axis.
template <typename Tick>
void ForEachTick(const Axis& axis, Tick tick) {
  for (int e = std::max(0, static_cast<int>(std::floor(axis.low)));
       e <= static_cast<int>(std::ceil(axis.high)); ++e)
    for (int m = 1; m <= 9; ++m) {
      double l = std::log10(m) + e;
      if (l >= axis.low && l <= axis.high) tick(m * std::pow(10.0, e), m, e);
    }
}

std::string ActionsText(const std::set<uint32_t>& actions) {
  std::vector<uint32_t> numbered;
  for (uint32_t a : actions)
    if (a != 0) numbered.push_back(a);
  bool unnamed = actions.count(0) != 0;
  constexpr uint32_t Titled = sizeof ActionTitles / sizeof ActionTitles[0];
  if (numbered.size() == 1 && !unnamed)
    return "Action " + std::to_string(numbered[0]) +
           (numbered[0] < Titled ? std::string(": ") + ActionTitles[numbered[0]] : std::string());
  std::string text;
  if (!numbered.empty()) text = numbered.size() == 1 ? "Action " : "Actions ";
  for (size_t i = 0; i < numbered.size(); ++i) {
    if (i > 0) text += i + 1 == numbered.size() ? " and " : ", ";
    text += std::to_string(numbered[i]);
  }
  if (unnamed) text += text.empty() ? "a run without its action header" : " and a run without its header";
  return text;
}

std::string ProcessorText(const ProcessorBlock& cpu) {
  if (cpu.noCpuid) return "processor without CPUID";
  if (cpu.vendor.empty()) return "processor not named in the log";
  std::string text = Windows1252ToUtf8(cpu.vendor);
  if (!cpu.type.empty() && cpu.type != "Original processor") text += " " + Windows1252ToUtf8(cpu.type);
  if (!cpu.family.empty()) text += ", family " + Windows1252ToUtf8(cpu.family);
  if (!cpu.model.empty()) text += ", model " + Windows1252ToUtf8(cpu.model);
  if (!cpu.stepping.empty()) text += ", stepping " + Windows1252ToUtf8(cpu.stepping);
  if (!cpu.cyclesPerSecond.empty())
    text += ", " + Windows1252ToUtf8(cpu.cyclesPerSecond) + " cycles per second";
  return text;
}

void Text(std::string* out, double x, double y, const std::string& text, const char* attributes = "") {
  *out += "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\"" + attributes + ">" + Escaped(text) +
          "</text>\n";
}

void Line(std::string* out, double x1, double y1, double x2, double y2, const char* attributes) {
  *out += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" +
          Number(y2) + "\"" + attributes + "/>\n";
}

void Grid(std::string* out, const Axis& x, const Axis& y) {
  *out += "<g class=\"grid\" font-size=\"12\" fill=\"#333\">\n";
  // Lines at 2..9 times a power of ten while the axis spans few decades; labels at the powers of
  // ten, and at 2 and 5 times them on a short axis.
  auto lines = [&](const Axis& axis, bool vertical) {
    double decades = axis.high - axis.low;
    ForEachTick(axis, [&](double v, int m, int e) {
      bool major = m == 1;
      if (!major && decades > 6) return;
      double at = axis.At(v);
      const char* stroke = major ? " stroke=\"#ccc\"" : " stroke=\"#eee\"";
      if (vertical)
        Line(out, at, PlotTop, at, PlotBottom, stroke);
      else
        Line(out, PlotLeft, at, PlotRight, at, stroke);
      if (major || (decades < 2.5 && (m == 2 || m == 5))) {
        if (vertical)
          Text(out, at, PlotBottom + 18, TickLabel(m, e), " text-anchor=\"middle\"");
        else
          Text(out, PlotLeft - 8, at + 4, TickLabel(m, e), " text-anchor=\"end\"");
      }
    });
  };
  lines(x, true);
  lines(y, false);
  *out += "<rect x=\"" + Number(PlotLeft) + "\" y=\"" + Number(PlotTop) + "\" width=\"" +
          Number(PlotRight - PlotLeft) + "\" height=\"" + Number(PlotBottom - PlotTop) +
          "\" fill=\"none\" stroke=\"#333\"/>\n";
  Text(out, (PlotLeft + PlotRight) / 2, PlotBottom + 42, "Input size (bits)",
       " text-anchor=\"middle\" font-size=\"14\"");
  *out += "<text transform=\"translate(24 " + Number((PlotTop + PlotBottom) / 2) +
          ") rotate(-90)\" text-anchor=\"middle\" font-size=\"14\">Processor cycles</text>\n";
  *out += "</g>\n";
}

}  // namespace

std::string WriteSvg(const std::vector<LogFigures>& sources) {
  std::vector<CycleFigure> all;
  std::set<uint32_t> actions;
  std::vector<std::string> processors;
  for (const LogFigures& log : sources) {
    all.insert(all.end(), log.figures.begin(), log.figures.end());
    actions.insert(log.actions.begin(), log.actions.end());
    std::string cpu = ProcessorText(log.processor);
    bool known = false;
    for (const std::string& p : processors) known = known || p == cpu;
    if (!known) processors.push_back(cpu);
  }
  double minBits = 0, maxBits = 1, minCycles = 0, maxCycles = 1;
  for (size_t i = 0; i < all.size(); ++i) {
    double b = all[i].bits, c = static_cast<double>(all[i].cycles);
    if (i == 0 || b < minBits) minBits = b;
    if (i == 0 || b > maxBits) maxBits = b;
    if (i == 0 || c < minCycles) minCycles = c;
    if (i == 0 || c > maxCycles) maxCycles = c;
  }
  Axis x = MakeAxis(minBits, maxBits, PlotLeft, PlotRight);
  Axis y = MakeAxis(minCycles, maxCycles, PlotBottom, PlotTop);

  std::string title = "Squaring cycles: " + ActionsText(actions);
  std::string subtitle;
  for (size_t i = 0; i < processors.size(); ++i) subtitle += (i ? "; " : "") + processors[i];

  std::string out;
  out.reserve(256 * all.size() + 16384);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(Width) + "\" height=\"" +
         Number(Height) + "\" viewBox=\"0 0 " + Number(Width) + " " + Number(Height) +
         "\" font-family=\"sans-serif\">\n";
  out += "<title>" + Escaped(title + " (" + subtitle + ")") + "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  Text(&out, PlotLeft, 30, title, " class=\"title\" font-size=\"18\" font-weight=\"bold\"");
  Text(&out, PlotLeft, 52, subtitle, " class=\"subtitle\" font-size=\"13\" fill=\"#444\"");
  Grid(&out, x, y);

  // Overtakings under the series, so that the points stay on top.
  std::vector<Overtaking> overtakings = FindOvertakings(all);
  out += "<g class=\"overtakings\" font-size=\"11\">\n";
  double lastTagX = -1e9;
  int row = 0;
  for (size_t i = 0; i < overtakings.size(); ++i) {
    const Overtaking& o = overtakings[i];
    double at = x.At(o.bits);
    std::string colour = Colours[static_cast<int>(o.faster)];
    out += "<line x1=\"" + Number(at) + "\" y1=\"" + Number(PlotTop) + "\" x2=\"" + Number(at) + "\" y2=\"" +
           Number(PlotBottom) + "\" stroke=\"" + colour + "\" stroke-dasharray=\"5 4\" data-bits=\"" +
           std::to_string(o.bits) + "\" data-faster=\"" + MethodName(o.faster) + "\" data-slower=\"" +
           MethodName(o.slower) + "\"/>\n";
    row = at - lastTagX < 16 ? (row + 1) % 2 : 0;
    lastTagX = at;
    std::string attributes = " text-anchor=\"middle\" fill=\"" + colour + "\"";
    Text(&out, at, PlotTop - 6 - 12 * row, std::to_string(i + 1), attributes.c_str());
  }
  out += "</g>\n";

  for (int m = 0; m < MethodCount; ++m) {
    Method method = static_cast<Method>(m);
    out += "<g class=\"series\" data-method=\"" + std::string(MethodName(method)) + "\" stroke=\"" +
           Colours[m] + "\" fill=\"" + Colours[m] + "\">\n";
    std::vector<SeriesPoint> line = FastestPerSize(all, method);
    if (line.size() > 1) {
      out += "<polyline fill=\"none\" stroke-width=\"1.5\" points=\"";
      for (const SeriesPoint& p : line)
        out += Number(x.At(p.bits)) + "," + Number(y.At(static_cast<double>(p.cycles))) + " ";
      out += "\"/>\n";
    }
    for (const CycleFigure& f : all) {
      if (f.method != method) continue;
      out += "<circle cx=\"" + Number(x.At(f.bits)) + "\" cy=\"" +
             Number(y.At(static_cast<double>(f.cycles))) + "\" r=\"2.5\" stroke=\"none\" data-action=\"" +
             std::to_string(f.action) + "\" data-bits=\"" + std::to_string(f.bits) + "\" data-cycles=\"" +
             std::to_string(f.cycles) + "\"><title>" + MethodName(method) +
             (f.action ? ", action " + std::to_string(f.action) : std::string()) + ": " + Grouped(f.bits) +
             " bits, " + Grouped(f.cycles) + " cycles</title></circle>\n";
    }
    out += "</g>\n";
  }

  // The panel: legend, then the numbered overtakings.
  out += "<g class=\"legend\" font-size=\"13\">\n";
  double at = PlotTop + 10;
  for (int m = 0; m < MethodCount; ++m) {
    Method method = static_cast<Method>(m);
    size_t runs = 0;
    for (const CycleFigure& f : all) runs += f.method == method;
    std::string stroke = std::string(" stroke=\"") + Colours[m] + "\" stroke-width=\"1.5\"";
    Line(&out, PanelLeft, at, PanelLeft + 24, at, stroke.c_str());
    out += "<circle cx=\"" + Number(PanelLeft + 12) + "\" cy=\"" + Number(at) + "\" r=\"2.5\" fill=\"" +
           Colours[m] + "\"/>\n";
    std::string label = std::string(MethodName(method)) +
                        (runs ? " (" + Grouped(runs) + (runs == 1 ? " run)" : " runs)") : " (not logged)");
    Text(&out, PanelLeft + 32, at + 4, label);
    at += 20;
  }
  at += 16;
  Text(&out, PanelLeft, at,
       overtakings.empty() ? "No method overtakes another." : "Where one method overtakes another:",
       " font-weight=\"bold\"");
  at += 18;
  constexpr size_t Listed = 20;
  for (size_t i = 0; i < overtakings.size() && i < Listed; ++i) {
    const Overtaking& o = overtakings[i];
    Text(&out, PanelLeft, at,
         std::to_string(i + 1) + ". " + MethodName(o.faster) + " overtakes " + MethodName(o.slower) + " at " +
             Grouped(o.bits) + " bits",
         " font-size=\"12\"");
    at += 16;
  }
  if (overtakings.size() > Listed)
    Text(&out, PanelLeft, at, "and " + std::to_string(overtakings.size() - Listed) + " more",
         " font-size=\"12\"");
  out += "</g>\n</svg>\n";
  return out;
}
