// Reading a large log file: 100,000 lines as action 4 writes them (a separator and four cycle lines
// a size, the sizes of its schedule over and over, in English and Dutch), in pieces of 64 KiB as
// the program reads a file, then the CSV table, the SVG plot and the summary made from them.
// Prints the time per file; there is no GMP counterpart to compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "report/report.h"

namespace {

constexpr size_t LogLines = 100000;

std::string Line(const std::string& text, const std::string& right) {
  std::string line(80, ' ');
  line.replace(0, 8, "14:02:11");
  line.replace(9, text.size(), text);
  line.replace(76 - right.size(), right.size(), right);
  return line + "\r\n";
}

std::string Grouped(uint64_t v, char separator) {
  std::string digits = std::to_string(v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

const std::string& LargeLog() {
  static const std::string log = [] {
    static const char* const labels[] = {
        "ClassicCycles:", "  KaratCycles:", "   ToomCycles:", "    SSACycles:"};
    std::string text;
    text.reserve(LogLines * 82);
    size_t lines = 0;
    uint64_t seed = 12345;
    for (uint32_t run = 0; lines < LogLines; ++run) {
      char separator = run % 2 ? '.' : ',';
      text += Line(std::string(38, '-'), std::string(29, '-'));
      text += Line(run % 2 ? "Actie 4:" : "Action 4:", "");
      lines += 2;
      for (uint32_t j = 1; j <= 140 && lines < LogLines; ++j) {
        uint32_t bits = j == 99 ? 9900 : 100 * j + 1;
        text += Line(std::string(38, '-'), std::string(29, '-'));
        ++lines;
        for (int m = 0; m < 4 && lines < LogLines; ++m, ++lines) {
          seed = seed * 6364136223846793005u + 1442695040888963407u;
          std::string size = Grouped(bits, separator);
          std::string label = "Input" + std::string(13 - size.size(), ' ') + size + " bits " + labels[m];
          text += Line(label, Grouped(20000 + (seed >> 44), separator));
        }
      }
    }
    return text;
  }();
  return log;
}

// As the program reads a file: in pieces of 64 KiB.
void ReadPieces(const std::string& log, LogFigures* figures) {
  LogReader reader(figures);
  constexpr size_t Piece = 1 << 16;
  for (size_t at = 0; at < log.size(); at += Piece)
    reader.Feed(log.data() + at, std::min(Piece, log.size() - at));
  reader.Finish();
}

void ReadLargeLog(benchmark::State& state) {
  const std::string& log = LargeLog();
  LogFigures figures;
  for (auto _ : state) {
    ReadPieces(log, &figures);
    benchmark::DoNotOptimize(figures.figures.data());
  }
  state.counters["lines"] = static_cast<double>(figures.lines);
  state.counters["cycle_lines"] = static_cast<double>(figures.figures.size());
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(figures.lines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ReadLargeLog)->Unit(benchmark::kMillisecond);

// Read, marked and laid out, then written by `write` into a counted sink.
template <typename Write>
void ReadAndWrite(benchmark::State& state, Write write) {
  const std::string& log = LargeLog();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<LogFigures> sources(1);
    ReadPieces(log, &sources[0]);
    MarkSuspects(&sources);
    Report report = MakeReport(sources, {});
    bytes = 0;
    write(sources, report, [&](std::string_view piece) { bytes += piece.size(); });
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
}

void ReadLargeLogToCsv(benchmark::State& state) {
  ReadAndWrite(state, [](const std::vector<LogFigures>& sources, const Report&, const Put& put) {
    WriteCsv(sources, {}, put);
  });
}
BENCHMARK(ReadLargeLogToCsv)->Unit(benchmark::kMillisecond);

void ReadLargeLogToSvg(benchmark::State& state) {
  ReadAndWrite(state, [](const std::vector<LogFigures>&, const Report& report, const Put& put) {
    WriteSvg(report, put);
  });
}
BENCHMARK(ReadLargeLogToSvg)->Unit(benchmark::kMillisecond);

void ReadLargeLogToSummary(benchmark::State& state) {
  ReadAndWrite(state, [](const std::vector<LogFigures>&, const Report& report, const Put& put) {
    WriteSummary(report, put);
  });
}
BENCHMARK(ReadLargeLogToSummary)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("A log of %zu lines (%zu bytes), read by the cycle report:\n", LogLines, LargeLog().size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
