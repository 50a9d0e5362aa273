/*
 * Builds log lines in the byte layout the report reader expects, runs programs under resource
 * limits, and turns an SVG picture back into plain structures for comparison. The line builders
 * all rest on one fixed-width routine, so column arithmetic lives in a single place. The plot
 * reader is driven by expat callbacks that share one state object: start tags open groups and
 * text, character data fills the text, and end tags compute boxes and close groups. A last helper
 * takes logs in memory through reading, marking and report making, in that order.
 */
#include "report/report_fixture.h"

#include <expat.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Each replace swaps equal lengths, so the line stays 80 bytes plus CR LF, provided `time` has 8
// characters and the texts fit their columns. A `right` of 5 characters starts at 76 - 5 = 71 and
// ends in column 75.
std::string LogLine(const std::string& text, const std::string& right, const char* time) {
  std::string line(80, ' ');
  line.replace(0, 8, time);
  line.replace(9, text.size(), text);
  if (!right.empty()) line.replace(76 - right.size(), right.size(), right);
  return line + "\r\n";
}

std::string GroupedDigits(uint64_t v, char separator) {
  std::string digits = std::to_string(v), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in wherever a multiple of three digits remains: 1048576 has 7 digits, so it
    // falls before indexes 1 and 4, giving 1,048,576. The i > 0 test keeps a six-digit number from
    // starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string CycleLine(uint32_t bits, Method method, uint64_t cycles, char separator) {
  // Indexed by the numeric value of Method, so the order here must follow the enum. Each label is
  // padded to 14 characters.
  static const char* const labels[] = {
      "ClassicCycles:", "  KaratCycles:", "   ToomCycles:", "    SSACycles:"};
  // The largest 32-bit size, 4,294,967,295, takes exactly 13 characters, so the padding below
  // cannot go negative. The text is then always 5 + 13 + 6 + 14 = 38 characters.
  std::string size = GroupedDigits(bits, separator);
  std::string text =
      "Input" + std::string(13 - size.size(), ' ') + size + " bits " + labels[static_cast<int>(method)];
  return LogLine(text, GroupedDigits(cycles, separator));
}

std::string SeparatorLine() {
  // The left dashes fill columns 9-46 and the right ones 47-75, which makes one unbroken rule.
  return LogLine(std::string(38, '-'), std::string(29, '-'));
}

std::string ActionHeader(const std::string& text) {
  return SeparatorLine() + LogLine(text);
}

std::string MarkerRecord() {
  // 24 + 29 + 29 = 82 bytes, the length of a line with its CR LF, so the records after it stay
  // aligned.
  return std::string(24, ' ') + "W R A P P E D     A R O U N D" + std::string(29, ' ');
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quadrel-report-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so the path is taken from the buffer only after the call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away its own rights to the directory; without them the removal below
  // would fail. Both calls report through the error code, because a destructor must not throw.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path, ignored);
}

// A file that cannot be opened reads as an empty string; RunProgram relies on this when the child
// ends before creating its output files.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

// `directory` should be absolute, because the child opens its stream files after changing into it.
// argv[0] must be a path, as execv does not search PATH. Failures before the program starts give
// 126 for the directory or streams, 125 for a limit and 127 for execv.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& directory,
                     const std::string& input, const std::vector<Limit>& limits) {
  // The child's standard streams are files in the directory, so nothing can block on a pipe.
  std::string in = directory + "/.stdin", out = directory + "/.stdout", err = directory + "/.stderr";
  WriteFileBytes(in, input);
  pid_t pid = fork();
  if (pid == 0) {
    // _exit leaves the parent's exit handlers and buffered output, copied by fork, untouched.
    if (chdir(directory.c_str()) != 0) _exit(126);
    int fd0 = open(in.c_str(), O_RDONLY), fd1 = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
        fd2 = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd0 < 0 || fd1 < 0 || fd2 < 0) _exit(126);
    dup2(fd0, 0), dup2(fd1, 1), dup2(fd2, 2);
    for (const Limit& l : limits) {
      // Soft and hard limit are both set, so an unprivileged program cannot raise them again. The
      // streams are already open, so a low limit cannot stop them from opening.
      struct rlimit r = {static_cast<rlim_t>(l.value), static_cast<rlim_t>(l.value)};
      if (setrlimit(l.resource, &r) != 0) _exit(125);
    }
    // An ignored signal would stay ignored across execv, hence the explicit reset.
    signal(SIGXFSZ, SIG_DFL);  // a file size limit as the system has it: the program must take it
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // A program that hangs is stopped after two minutes, so that a fault shows as a failure rather
  // than as the whole test run's timeout.
  RunResult result;
  int status = 0;
  bool exited = false;
  for (int waited = 0; pid > 0 && waited < 120000; waited += 10) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      exited = true;
      break;
    }
    if (done < 0) break;
    usleep(10000);
  }
  // A failed fork leaves pid at -1, and kill with -1 would signal every process it may reach. The
  // blocking wait then reaps the child, so its output is complete before it is read.
  if (pid > 0 && !exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (exited && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = ReadFileBytes(out);
  result.err = ReadFileBytes(err);
  std::remove(in.c_str()), std::remove(out.c_str()), std::remove(err.c_str());
  return result;
}

namespace {

// State shared by the expat callbacks. A depth of -1 means that no such group is open; the root
// element has depth 1, so -1 never matches.
struct PlotParse {
  PlotContent* content = nullptr;
  PlotView* plot = nullptr;
  std::string series;  // method of the open series group, if any
  int seriesDepth = -1;
  int stripDepth = -1;
  int plotDepth = -1;
  int depth = 0;
  std::string* text = nullptr;  // the text being read
  TextBox box;                  // its box, before the width is known
  double font = 0;
  std::string anchor;
  bool collect = false;
  std::string cls;  // the text's class
};

const char* Attribute(const XML_Char** attributes, const char* name) {
  for (int i = 0; attributes[i]; i += 2)
    if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
  return nullptr;
}

double NumberAttribute(const XML_Char** attributes, const char* name) {
  const char* v = Attribute(attributes, name);
  return v ? std::strtod(v, nullptr) : 0;
}

void StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* p = static_cast<PlotParse*>(data);
  // Counted before anything is recorded, and EndElement compares before counting down, so a
  // group's start and end tags see the same depth.
  ++p->depth;
  const char* cls = Attribute(attributes, "class");
  bool isG = std::strcmp(name, "g") == 0;
  if (isG && cls && std::strcmp(cls, "plot") == 0) {
    p->content->plots.emplace_back();
    p->plot = &p->content->plots.back();
    p->plotDepth = p->depth;
    return;
  }
  if (!p->plot) return;
  if (isG && cls && std::strcmp(cls, "series") == 0) {
    const char* method = Attribute(attributes, "data-method");
    p->series = method ? method : "";
    p->seriesDepth = p->depth;
    // Creates the entry even when the group holds no circles, so an empty series still shows up.
    p->plot->series[p->series];
    const char* stroke = Attribute(attributes, "stroke");
    p->plot->colours[p->series] = stroke ? stroke : "";
  } else if (isG && cls && std::strcmp(cls, "fastest-strip") == 0) {
    p->stripDepth = p->depth;
  } else if (std::strcmp(name, "rect") == 0 && p->stripDepth > 0) {
    const char* fastest = Attribute(attributes, "data-fastest");
    const char* fill = Attribute(attributes, "fill");
    const double left = NumberAttribute(attributes, "x");
    p->plot->strip.push_back({fastest ? fastest : "", fill ? fill : "",
                              static_cast<uint32_t>(NumberAttribute(attributes, "data-from")),
                              static_cast<uint32_t>(NumberAttribute(attributes, "data-to")), left,
                              left + NumberAttribute(attributes, "width")});
  } else if (std::strcmp(name, "circle") == 0 && p->seriesDepth > 0) {
    const char* action = Attribute(attributes, "data-action");
    const char* bits = Attribute(attributes, "data-bits");
    const char* cycles = Attribute(attributes, "data-cycles");
    const char* suspect = Attribute(attributes, "data-suspect");
    const char* fill = Attribute(attributes, "fill");
    // A circle lacking any of the three figures is skipped. Cycles are parsed as an integer
    // because a double loses exactness above 2^53. A point is suspect only with both the attribute
    // and a white fill.
    if (action && bits && cycles)
      p->plot->series[p->series].push_back({static_cast<uint32_t>(std::strtoul(action, nullptr, 10)),
                                            static_cast<uint32_t>(std::strtoul(bits, nullptr, 10)),
                                            std::strtoull(cycles, nullptr, 10),
                                            suspect && fill && std::strcmp(fill, "white") == 0});
  } else if (std::strcmp(name, "text") == 0) {
    p->collect = !Attribute(attributes, "transform");
    // Until the end tag, left and top hold the anchor point and the baseline.
    p->box = {NumberAttribute(attributes, "x"), NumberAttribute(attributes, "y"), 0, 0, ""};
    p->font = NumberAttribute(attributes, "font-size");
    const char* anchor = Attribute(attributes, "text-anchor");
    p->anchor = anchor ? anchor : "start";
    p->text = &p->box.text;
    p->box.text.clear();
    p->cls = cls ? cls : "";
    if (cls && std::strcmp(cls, "crossover") == 0) p->plot->crossoverTexts.emplace_back();
  } else if (std::strcmp(name, "line") == 0 && Attribute(attributes, "data-fastest")) {
    // The three crossover vectors grow together, so one index describes one line.
    p->plot->crossoverBits.push_back(
        static_cast<uint32_t>(std::strtoul(Attribute(attributes, "data-bits"), nullptr, 10)));
    p->plot->crossoverFastest.push_back(Attribute(attributes, "data-fastest"));
    p->plot->crossoverX.push_back(NumberAttribute(attributes, "x1"));
  }
}

size_t Characters(const std::string& utf8) {
  size_t n = 0;
  // Counts the bytes that do not continue a UTF-8 sequence: a letter stored as C3 A9 counts once.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

void EndElement(void* data, const XML_Char* name) {
  auto* p = static_cast<PlotParse*>(data);
  if (p->depth == p->seriesDepth) p->seriesDepth = -1;
  if (p->depth == p->stripDepth) p->stripDepth = -1;
  if (p->depth == p->plotDepth) p->plot = nullptr, p->plotDepth = -1;
  if (p->plot && p->text && std::strcmp(name, "text") == 0) {
    TextBox b = p->box;
    // With font size 10 and 5 characters the width is 30. At x = 100, "middle" gives 85 to 115 and
    // "end" gives 70 to 100; a baseline at y = 50 gives 42 to 52, as y grows downwards.
    double width = 0.6 * p->font * static_cast<double>(Characters(b.text));
    double x = b.left, y = b.top;
    b.left = p->anchor == "middle" ? x - width / 2 : p->anchor == "end" ? x - width : x;
    b.right = b.left + width;
    b.top = y - 0.8 * p->font;
    b.bottom = y + 0.2 * p->font;
    if (p->collect) p->plot->texts.push_back(b);
    if (p->cls == "title") p->plot->title = b.text;
    if (p->cls == "subtitle") p->plot->subtitle = b.text;
    if (p->cls == "crossover") p->plot->crossoverTexts.back() = b.text;
  }
  if (std::strcmp(name, "text") == 0) p->text = nullptr;
  --p->depth;
}

void CharacterData(void* data, const XML_Char* s, int n) {
  auto* p = static_cast<PlotParse*>(data);
  // Expat may deliver one text in several pieces, not null-terminated, so each is appended by its
  // length.
  if (p->text) p->text->append(s, static_cast<size_t>(n));
}

}  // namespace

PlotContent ReadPlot(const std::string& svg) {
  PlotContent content;
  PlotParse parse;
  parse.content = &content;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &parse);
  XML_SetElementHandler(parser, StartElement, EndElement);
  XML_SetCharacterDataHandler(parser, CharacterData);
  // The final 1 marks the end of input, so a truncated picture counts as an error. Plots gathered
  // before an error stay in the result.
  content.wellFormed = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
  if (!content.wellFormed)
    content.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                    std::to_string(XML_GetCurrentLineNumber(parser));
  XML_ParserFree(parser);
  return content;
}

std::string MeetingTexts(const PlotView& plot) {
  const auto& t = plot.texts;
  // Strict comparisons let boxes share an edge: 10 to 20 and 20 to 30 do not meet.
  for (size_t i = 0; i < t.size(); ++i)
    for (size_t j = i + 1; j < t.size(); ++j)
      if (t[i].left < t[j].right && t[j].left < t[i].right && t[i].top < t[j].bottom &&
          t[j].top < t[i].bottom)
        return "'" + t[i].text + "' and '" + t[j].text + "'";
  return "";
}

std::vector<PlotPoint> PointsOf(const std::vector<CycleFigure>& figures, Method method) {
  std::vector<PlotPoint> points;
  for (const CycleFigure& f : figures)
    if (f.series.method == method) points.push_back({f.action, f.bits, f.cycles, f.suspect});
  return points;
}

MadeReport MakeReportOf(const std::vector<std::string>& logs, const std::vector<uint32_t>& actions) {
  MadeReport made;
  made.sources.resize(logs.size());
  for (size_t i = 0; i < logs.size(); ++i)
    if (ReadLog(logs[i].data(), logs[i].size(), &made.sources[i]) != ReadResult::Ok)
      throw std::runtime_error("log " + std::to_string(i) + " does not read");
  // Marking takes all logs at once, so it follows the loop, and precedes MakeReport so that the
  // report is made from marked figures.
  MarkSuspects(&made.sources);
  made.report = MakeReport(made.sources, actions);
  return made;
}
