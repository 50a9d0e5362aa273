// The plots: processor cycles against input size in bits, both axes logarithmic, one series per
// method, one plot per processor and action, stacked in one picture. Every logged figure is a
// point of its series (a circle carrying its action, size and cycles as data attributes and as a
// tooltip); suspect figures are hollow. The series' line joins its fastest trusted run at each
// size. Dashed vertical lines mark the sizes where the fastest method changes, numbered in rows
// above the plot (a number moves up a row rather than touch another); a strip under the size axis
// takes the colour of the fastest method between them, from the first judged size to the largest
// size of the plot; the panel on the right names the series and lists the fastest method from each
// of those sizes on.
//
// Text boxes are reckoned as 0.6 em per character, from 0.8 em above the baseline to 0.2 em below
// it; no two of them meet. Each plot is 1180 wide: plot area x 90-750, 480 high, below the title,
// the processor line and the rows of numbers; each axis runs from a little below the least to a
// little above the greatest figure, half a decade at least.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/report.h"

namespace {

constexpr double Width = 1180;
constexpr double PlotLeft = 90, PlotRight = 750, PlotHeight = 480;
constexpr double BelowPlot = 70;  // tick labels and the axis title
constexpr double PanelLeft = 780;
constexpr double TitleHeight = 64, RowHeight = 13, MarkFont = 11;
constexpr double StripGap = 2, StripHeight = 6;  // the strip under the plot area, above the tick labels
constexpr const char* Colours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                   "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
constexpr size_t ColourCount = sizeof Colours / sizeof Colours[0];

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
  double low = 0, high = 1;  // log10 of the ends
  double from = 0, to = 1;   // their canvas coordinates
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

// The box a text takes on the canvas.
struct Box {
  double left, top, right, bottom;
  bool Meets(const Box& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

size_t Characters(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

enum class Anchor { Start, Middle, End };

Box TextBox(double x, double y, const std::string& text, double font, Anchor anchor) {
  double width = 0.6 * font * static_cast<double>(Characters(text));
  double left = anchor == Anchor::Start ? x : anchor == Anchor::Middle ? x - width / 2 : x - width;
  return {left, y - 0.8 * font, left + width, y + 0.2 * font};
}

// One plot's text, each placed only where it meets no other.
struct Canvas {
  std::string* out;
  std::vector<Box> taken;

  bool Free(const Box& box) const {
    return std::none_of(taken.begin(), taken.end(), [&](const Box& t) { return t.Meets(box); });
  }
  // Writes the text unless `optional` and its place is taken; returns whether it was written.
  bool Text(double x, double y, const std::string& text, double font, Anchor anchor,
            const std::string& attributes, bool optional = false) {
    Box box = TextBox(x, y, text, font, anchor);
    if (optional && !Free(box)) return false;
    taken.push_back(box);
    static const char* const anchors[] = {"", " text-anchor=\"middle\"", " text-anchor=\"end\""};
    *out += "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" font-size=\"" + Number(font) + "\"" +
            anchors[static_cast<int>(anchor)] + attributes + ">" + Escaped(text) + "</text>\n";
    return true;
  }
};

void Line(std::string* out, double x1, double y1, double x2, double y2, const std::string& attributes) {
  *out += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" +
          Number(y2) + "\"" + attributes + "/>\n";
}

void Grid(Canvas* canvas, const Axis& x, const Axis& y, double top, double bottom) {
  std::string* out = canvas->out;
  *out += "<g class=\"grid\" fill=\"#333\">\n";
  // Lines at 2..9 times a power of ten while the axis spans few decades; labels at the powers of
  // ten, and at 2 and 5 times them on a short axis, where they have room.
  auto lines = [&](const Axis& axis, bool vertical) {
    double decades = axis.high - axis.low;
    ForEachTick(axis, [&](double v, int m, int e) {
      bool major = m == 1;
      if (!major && decades > 6) return;
      double at = axis.At(v);
      std::string stroke = major ? " stroke=\"#ccc\"" : " stroke=\"#eee\"";
      if (vertical)
        Line(out, at, top, at, bottom, stroke);
      else
        Line(out, PlotLeft, at, PlotRight, at, stroke);
      if (major || (decades < 2.5 && (m == 2 || m == 5))) {
        if (vertical)
          canvas->Text(at, bottom + 18, TickLabel(m, e), 12, Anchor::Middle, "", true);
        else
          canvas->Text(PlotLeft - 8, at + 4, TickLabel(m, e), 12, Anchor::End, "", true);
      }
    });
  };
  lines(x, true);
  lines(y, false);
  *out += "<rect x=\"" + Number(PlotLeft) + "\" y=\"" + Number(top) + "\" width=\"" +
          Number(PlotRight - PlotLeft) + "\" height=\"" + Number(bottom - top) +
          "\" fill=\"none\" stroke=\"#333\"/>\n";
  canvas->Text((PlotLeft + PlotRight) / 2, bottom + 42, "Input size (bits)", 14, Anchor::Middle, "");
  *out += "<text transform=\"translate(24 " + Number((top + bottom) / 2) +
          ") rotate(-90)\" text-anchor=\"middle\" font-size=\"14\">Processor cycles</text>\n";
  *out += "</g>\n";
}

std::string PlotTitle(uint32_t action) {
  constexpr uint32_t Titled = sizeof ActionTitles / sizeof ActionTitles[0];
  if (action == 0) return "Squaring cycles: a run without its action header";
  return "Squaring cycles: Action " + std::to_string(action) +
         (action < Titled ? std::string(": ") + ActionTitles[action] : std::string());
}

std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + Escaped(value) + "\"";
}

// What a plot's height depends on: its crossovers and where their numbers go.
struct Mark {
  double at;
  size_t row;
  std::string label;
};
struct PlotLayout {
  std::vector<Series> series;
  std::vector<Crossover> crossovers;
  double minCycles = 0, maxCycles = 1;
  double maxBits = 1;
  Axis x;
  std::vector<Mark> marks;  // for every crossover after the first
  size_t rows = 1;
  double Height() const {
    return TitleHeight + RowHeight * static_cast<double>(rows) + PlotHeight + BelowPlot;
  }
};

PlotLayout Lay(const Plot& plot) {
  PlotLayout layout;
  layout.series = SeriesIn(plot.figures);
  layout.crossovers = FindCrossovers(plot.figures);
  double minBits = 0, maxBits = 1;
  for (size_t i = 0; i < plot.figures.size(); ++i) {
    double b = plot.figures[i]->bits, c = static_cast<double>(plot.figures[i]->cycles);
    if (i == 0 || b < minBits) minBits = b;
    if (i == 0 || b > maxBits) maxBits = b;
    if (i == 0 || c < layout.minCycles) layout.minCycles = c;
    if (i == 0 || c > layout.maxCycles) layout.maxCycles = c;
  }
  layout.x = MakeAxis(minBits, maxBits, PlotLeft, PlotRight);
  layout.maxBits = maxBits;
  // The numbers of the changes (every crossover after the first, which names the fastest method
  // of the smallest sizes), each in the lowest row where it meets no other.
  std::vector<std::vector<Box>> rows;
  for (size_t i = 1; i < layout.crossovers.size(); ++i) {
    double at = layout.x.At(layout.crossovers[i].bits);
    std::string label = std::to_string(i);
    Box box = TextBox(at, 0, label, MarkFont, Anchor::Middle);
    box.left -= 2, box.right += 2;
    size_t row = 0;
    while (row < rows.size() &&
           std::any_of(rows[row].begin(), rows[row].end(), [&](const Box& b) { return b.Meets(box); }))
      ++row;
    if (row == rows.size()) rows.emplace_back();
    rows[row].push_back(box);
    layout.marks.push_back({at, row, label});
  }
  layout.rows = std::max<size_t>(rows.size(), 1);
  return layout;
}

// One plot with its top at `y0`.
void WritePlot(const Report& report, const Plot& plot, const PlotLayout& layout, double y0, const Put& put) {
  std::string out;
  Canvas canvas{&out, {}};
  const std::vector<Series>& series = layout.series;
  const std::vector<Crossover>& crossovers = layout.crossovers;
  const std::vector<Mark>& marks = layout.marks;
  const Axis& x = layout.x;
  auto colour = [&](Series s) {
    size_t i = std::find(series.begin(), series.end(), s) - series.begin();
    return std::string(Colours[i % ColourCount]);
  };
  const double top = y0 + TitleHeight + RowHeight * static_cast<double>(layout.rows);
  const double bottom = top + PlotHeight;
  Axis y = MakeAxis(layout.minCycles, layout.maxCycles, bottom, top);

  out += "<g class=\"plot\" data-action=\"" + std::to_string(plot.action) + "\">\n";
  const ProcessorBlock& cpu = report.processors[plot.processor];
  canvas.Text(PlotLeft, y0 + 30, PlotTitle(plot.action), 18, Anchor::Start,
              " class=\"title\" font-weight=\"bold\"");
  canvas.Text(PlotLeft, y0 + 52, Windows1252ToUtf8(ProcessorText(cpu, true)), 13, Anchor::Start,
              " class=\"subtitle\" fill=\"#444\"");
  Grid(&canvas, x, y, top, bottom);

  // The changes under the series, so that the points stay on top.
  out += "<g class=\"crossovers\">\n";
  for (size_t i = 1; i < crossovers.size(); ++i) {
    const Crossover& c = crossovers[i];
    const Mark& mark = marks[i - 1];
    Line(&out, mark.at, top, mark.at, bottom,
         Attr("stroke", colour(c.fastest)) + " stroke-dasharray=\"5 4\"" +
             Attr("data-bits", std::to_string(c.bits)) + Attr("data-fastest", SeriesName(c.fastest)));
    canvas.Text(mark.at, top - 4 - RowHeight * static_cast<double>(mark.row), mark.label, MarkFont,
                Anchor::Middle, " class=\"mark\"" + Attr("fill", colour(c.fastest)));
  }
  out += "</g>\n";

  // The strip: the fastest method from each change to the next, the last up to the largest size.
  out += "<g class=\"fastest-strip\">\n";
  for (size_t i = 0; i < crossovers.size(); ++i) {
    const Crossover& c = crossovers[i];
    const uint32_t to =
        i + 1 < crossovers.size() ? crossovers[i + 1].bits : static_cast<uint32_t>(layout.maxBits);
    const double left = x.At(c.bits), right = std::max(x.At(to), left + 1);
    out += "<rect x=\"" + Number(left) + "\" y=\"" + Number(bottom + StripGap) + "\" width=\"" +
           Number(right - left) + "\" height=\"" + Number(StripHeight) + "\"" +
           Attr("fill", colour(c.fastest)) + Attr("data-fastest", SeriesName(c.fastest)) +
           Attr("data-from", std::to_string(c.bits)) + Attr("data-to", std::to_string(to)) + "><title>" +
           Escaped(SeriesName(c.fastest)) + " fastest from " + Grouped(c.bits) + " bits</title></rect>\n";
  }
  out += "</g>\n";

  for (Series s : series) {
    std::string name = SeriesName(s), hue = colour(s);
    out +=
        "<g class=\"series\"" + Attr("data-method", name) + Attr("stroke", hue) + Attr("fill", hue) + ">\n";
    std::vector<SeriesPoint> line = FastestPerSize(plot.figures, s);
    if (line.size() > 1) {
      out += "<polyline fill=\"none\" stroke-width=\"1.5\" points=\"";
      for (const SeriesPoint& p : line)
        out += Number(x.At(p.bits)) + "," + Number(y.At(static_cast<double>(p.cycles))) + " ";
      out += "\"/>\n";
    }
    for (const CycleFigure* f : plot.figures) {
      if (f->series != s) continue;
      out += "<circle cx=\"" + Number(x.At(f->bits)) + "\" cy=\"" +
             Number(y.At(static_cast<double>(f->cycles))) +
             (f->suspect ? "\" r=\"3\" fill=\"white\" data-suspect=\"1\"" : "\" r=\"2.5\" stroke=\"none\"") +
             " data-action=\"" + std::to_string(f->action) + "\" data-bits=\"" + std::to_string(f->bits) +
             "\" data-cycles=\"" + std::to_string(f->cycles) + "\"><title>" + Escaped(name) +
             (f->action ? ", action " + std::to_string(f->action) : std::string()) + ": " + Grouped(f->bits) +
             " bits, " + Grouped(f->cycles) + " cycles" +
             (!f->suspect ? ""
              : f->cut    ? " (cut short: left out)"
              : f->cold   ? " (first run: left out)"
                          : " (spike: left out)") +
             "</title></circle>\n";
      if (out.size() >= 1 << 16) {
        put(out);
        out.clear();
      }
    }
    out += "</g>\n";
  }

  // The panel: legend, the hollow points, then the fastest method from each change on.
  out += "<g class=\"legend\">\n";
  double at = top + 10;
  for (Series s : series) {
    size_t runs = 0, suspect = 0;
    for (const CycleFigure* f : plot.figures)
      if (f->series == s) ++runs, suspect += f->suspect;
    std::string hue = colour(s);
    Line(&out, PanelLeft, at, PanelLeft + 24, at, Attr("stroke", hue) + " stroke-width=\"1.5\"");
    out += "<circle cx=\"" + Number(PanelLeft + 12) + "\" cy=\"" + Number(at) + "\" r=\"2.5\"" +
           Attr("fill", hue) + "/>\n";
    canvas.Text(PanelLeft + 32, at + 4,
                SeriesName(s) + " (" + Grouped(runs) + (runs == 1 ? " run" : " runs") +
                    (suspect ? ", " + Grouped(suspect) + " hollow)" : ")"),
                13, Anchor::Start, "");
    at += 20;
  }
  out += "<circle cx=\"" + Number(PanelLeft + 12) + "\" cy=\"" + Number(at) +
         "\" r=\"3\" fill=\"white\" stroke=\"#333\"/>\n";
  canvas.Text(PanelLeft + 32, at + 4, "hollow: a first run, a run cut short", 12, Anchor::Start, "");
  canvas.Text(PanelLeft + 32, at + 19, "or a spike: left out of lines and changes", 12, Anchor::Start, "");
  at += 34;
  // The strip's key: a piece in each colour that the strip uses.
  if (!crossovers.empty()) {
    std::vector<Series> used;
    for (const Crossover& c : crossovers)
      if (std::find(used.begin(), used.end(), c.fastest) == used.end()) used.push_back(c.fastest);
    const double piece = 24.0 / static_cast<double>(used.size());
    for (size_t i = 0; i < used.size(); ++i)
      out += "<rect x=\"" + Number(PanelLeft + piece * static_cast<double>(i)) + "\" y=\"" + Number(at - 3) +
             "\" width=\"" + Number(piece) + "\" height=\"" + Number(StripHeight) + "\"" +
             Attr("fill", colour(used[i])) + "/>\n";
    canvas.Text(PanelLeft + 32, at + 4, "strip under the sizes: the fastest method", 12, Anchor::Start, "");
    at += 20;
  }
  at += 10;
  canvas.Text(PanelLeft, at, crossovers.empty() ? "No method is fastest." : "Fastest method:", 13,
              Anchor::Start, " font-weight=\"bold\"");
  at += 18;
  const double panelEnd = bottom + BelowPlot - 4;
  for (size_t i = 0; i < crossovers.size(); ++i) {
    const Crossover& c = crossovers[i];
    if (at + 16 > panelEnd && i + 1 < crossovers.size()) {
      canvas.Text(PanelLeft, at, "and " + std::to_string(crossovers.size() - i) + " more changes", 12,
                  Anchor::Start, "");
      break;
    }
    canvas.Text(PanelLeft, at,
                (i ? std::to_string(i) + ". " : std::string()) + SeriesName(c.fastest) + " fastest from " +
                    Grouped(c.bits) + " bits",
                12, Anchor::Start, " class=\"crossover\"" + Attr("fill", colour(c.fastest)));
    at += 16;
  }
  out += "</g>\n</g>\n";
  put(out);
}

}  // namespace

// 1234567 -> "1,234,567"
std::string Grouped(uint64_t v) {
  std::string digits = std::to_string(v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string ProcessorText(const ProcessorBlock& cpu, bool withCyclesPerSecond) {
  if (cpu.noCpuid) return "processor without CPUID";
  if (cpu.vendor.empty()) return "processor not named in the log";
  std::string text = cpu.vendor;
  if (!cpu.type.empty() && cpu.type != "Original processor") text += " " + cpu.type;
  if (!cpu.family.empty()) text += ", family " + cpu.family;
  if (!cpu.model.empty()) text += ", model " + cpu.model;
  if (!cpu.stepping.empty()) text += ", stepping " + cpu.stepping;
  if (withCyclesPerSecond && !cpu.cyclesPerSecond.empty())
    text += ", " + cpu.cyclesPerSecond + " cycles per second";
  return text;
}

void WriteSvg(const Report& report, const Put& put) {
  double height = 0;
  std::string title;
  std::vector<PlotLayout> layouts;
  for (const Plot& plot : report.plots) {
    layouts.push_back(Lay(plot));
    height += layouts.back().Height();
    title += (title.empty() ? "" : "; ") + PlotTitle(plot.action) + " (" +
             Windows1252ToUtf8(ProcessorText(report.processors[plot.processor], true)) + ")";
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(Width) + "\" height=\"" +
         Number(height) + "\" viewBox=\"0 0 " + Number(Width) + " " + Number(height) +
         "\" font-family=\"sans-serif\">\n";
  out += "<title>" + Escaped(title) + "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  put(out);
  double y0 = 0;
  for (size_t i = 0; i < report.plots.size(); ++i) {
    WritePlot(report, report.plots[i], layouts[i], y0, put);
    y0 += layouts[i].Height();
  }
  put("</svg>\n");
}

std::string SvgText(const Report& report) {
  std::string text;
  WriteSvg(report, [&](std::string_view piece) { text += piece; });
  return text;
}
