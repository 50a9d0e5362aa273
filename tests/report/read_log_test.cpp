// Reading log files: the cycle line's columns, the grouped numbers, SSA's thread line, and a whole
// log with action headers in three languages, the processor block, lines of other kinds and the
// ring's marker, read whole and in pieces of any size.
#include <gtest/gtest.h>

#include <cstring>

#include "report/report.h"
#include "report/report_fixture.h"

namespace {

std::string Columns80(const std::string& line) {
  return line.substr(0, 80);
}

// Puts `text` into the line from column `column` on.
std::string Patched(std::string line, size_t column, const std::string& text) {
  line.replace(column, text.size(), text);
  return line;
}

TEST(GroupedNumber, ReadsEitherSeparatorAndRejectsBadGrouping) {
  struct Case {
    const char* text;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"0", true, 0},
      {"999", true, 999},
      {"1,000", true, 1000},
      {"1.000", true, 1000},
      {"4,294,967,296", true, 4294967296u},
      {"18,446,744,073,709,551,615", true, UINT64_MAX},
      {"18.446.744.073.709.551.615", true, UINT64_MAX},
      {"18,446,744,073,709,551,616", false, 0},   // one above the 64-bit count
      {"100,000,000,000,000,000,000", false, 0},  // 21 digits
      {"", false, 0},
      {",123", false, 0},
      {"1,23", false, 0},
      {"1,2345", false, 0},
      {"1234", false, 0},  // four digits without a separator
      {"1,234.567", false, 0},
      {"1;234", false, 0},
      {"0,123", false, 0},
      {"01", false, 0},
      {"1,234,", false, 0},
  };
  for (const Case& c : cases) {
    uint64_t value = 12345;
    bool ok = ParseGroupedNumber(c.text, std::strlen(c.text), &value);
    EXPECT_EQ(ok, c.ok) << "\"" << c.text << "\"";
    if (c.ok && ok) {
      EXPECT_EQ(value, c.value) << "\"" << c.text << "\"";
    }
  }
}

TEST(CycleLine, ReadsSizeMethodAndCountFromTheirColumns) {
  struct Case {
    uint32_t bits;
    Method method;
    uint64_t cycles;
    char separator;
  } cases[] = {
      {1234, Method::Classic, 56789, ','},
      {1048576, Method::Karatsuba, 12345678901u, '.'},
      {0, Method::Toom3, 0, ','},                   // twelve blanks and the digit 0
      {4294967295u, Method::Ssa, UINT64_MAX, '.'},  // the widest count reaches column 50
      {14001, Method::Ssa, 4294967296u, ','},       // 2^32 fills columns 63-75 exactly
  };
  for (const Case& c : cases) {
    std::string line = Columns80(CycleLine(c.bits, c.method, c.cycles, c.separator));
    uint32_t bits = 1;
    Method method = Method::Classic;
    uint64_t cycles = 1;
    ASSERT_TRUE(ParseCycleLine(line.data(), &bits, &method, &cycles)) << line;
    EXPECT_EQ(bits, c.bits) << line;
    EXPECT_EQ(method, c.method) << line;
    EXPECT_EQ(cycles, c.cycles) << line;
  }
}

TEST(CycleLine, RejectsLinesThatOnlyLookLikeOne) {
  std::string good = Columns80(CycleLine(2048, Method::Karatsuba, 1234567, ','));
  struct Case {
    const char* what;
    std::string line;
  } cases[] = {
      {"no time stamp", Patched(good, 0, "        ")},
      {"a broken time", Patched(good, 0, "12:3x:56")},
      {"another label", Patched(good, 33, "  FoolCycles:")},
      {"count one column short of 75", Patched(good, 66, "1,234,567 ")},
      {"a sign after the count", Patched(good, 76, "-")},
      {"text before the count", Patched(good, 50, "x")},
      {"size beyond 32 bits", Patched(good, 14, "9,999,999,999")},
      {"size badly grouped", Patched(good, 14, "     20,48")},
      {"size blank", Patched(good, 14, "             ")},
      {"count blank", Patched(good, 47, std::string(29, ' '))},
      {"count beyond 64 bits", Patched(good, 50, "18,446,744,073,709,551,616")},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.line.size(), 80u) << c.what;
    uint32_t bits;
    Method method;
    uint64_t cycles;
    EXPECT_FALSE(ParseCycleLine(c.line.data(), &bits, &method, &cycles)) << c.what << ": " << c.line;
  }
}

// A log as the program writes it: the start-up lines with the processor block, then runs of
// actions in English, Dutch and German with lines of other kinds between the cycle lines.
std::string SampleLog() {
  std::string log;
  log += LogLine("Storage logging enabeled");
  log += LogLine("Disk logging enabeled");
  log += LogLine("Set language to English");
  log += SeparatorLine();
  log += LogLine("Processor information:");
  log += LogLine("   Vendor ID =   GenuineIntel");
  log += LogLine("   Processor Type = Original processor");
  log += LogLine("   Processor Family =  06H");
  log += LogLine("   Processor Model  =  55H");
  log += LogLine("   Stepping ID =   07H");
  log += LogLine("Number_of_cycles_per_second =", "2,992,503,021");
  log += SeparatorLine();
  log += LogLine("Quadrel Program Version 3.0");

  log += ActionHeader("Action 4:");
  log += LogLine("Test 4 algorithms midsize input random");
  log += SeparatorLine() + SeparatorLine();
  log += CycleLine(101, Method::Classic, 2314);
  log += CycleLine(101, Method::Karatsuba, 2456);
  log += LogLine("Product Karat NOT EQUAL Classic");
  log += SeparatorLine();
  log += CycleLine(201, Method::Toom3, 12345678901u);
  log += LogLine("Product Stoom NOT EQUAL Classic", "4,110");
  log += CycleLine(201, Method::Ssa, 99999);
  log += LogLine("Action 2:");  // not after a rule: a stray text, not a header
  log += CycleLine(301, Method::Ssa, 1000);
  log += SeparatorLine();

  log += LogLine("Wijzig taal in Nederlands");
  log += ActionHeader("Actie 3:");
  log += LogLine("Test 4 algoritmes random input");
  log += SeparatorLine() + SeparatorLine();
  log += CycleLine(1048576, Method::Karatsuba, 4294967296u, '.');
  log += MarkerRecord();  // a copy of the ring: the marker glued to the next line
  log += CycleLine(1048576, Method::Toom3, 1234567, '.');
  log += SeparatorLine();

  log += ActionHeader("Actie 6:");  // a demonstration: field dumps, no cycle lines
  log += LogLine("Aantal bits input:", "432");
  log += LogLine("input =", "1.234");
  log += "    " + std::string(72, '9') + "    \r\n";  // a dump continuation line
  log += SeparatorLine();

  log += LogLine("Sprache \xE4ndert in Deutsch");
  log += ActionHeader("Aktion 5:");
  log += SeparatorLine();
  log += LogLine("Aktion 6:");  // the element arithmetic's internal-error pair
  log += LogLine("Aktion 6:");
  log += CycleLine(64, Method::Ssa, 5000, '.');
  log += std::string(24, ' ') + "W R A P P E D     A R O U N D" + std::string(27, ' ') + "\r\n";
  log += CycleLine(128, Method::Ssa, 6000, '.');
  log += LogLine("Logging geended");
  return log;
}

TEST(ReadLog, FindsCycleLinesActionsAndProcessorAcrossLanguages) {
  std::string log = SampleLog();
  LogFigures read;
  ASSERT_EQ(ReadLog(log.data(), log.size(), &read), ReadResult::Ok);

  struct Expected {
    uint32_t action, bits;
    Method method;
    uint64_t cycles;
  } expected[] = {
      {4, 101, Method::Classic, 2314},       {4, 101, Method::Karatsuba, 2456},
      {4, 201, Method::Toom3, 12345678901u}, {4, 201, Method::Ssa, 99999},
      {4, 301, Method::Ssa, 1000},           {3, 1048576, Method::Karatsuba, 4294967296u},
      {3, 1048576, Method::Toom3, 1234567},  {5, 64, Method::Ssa, 5000},
      {5, 128, Method::Ssa, 6000},
  };
  ASSERT_EQ(read.figures.size(), std::size(expected));
  for (size_t i = 0; i < read.figures.size(); ++i) {
    const CycleFigure& f = read.figures[i];
    EXPECT_EQ(f.action, expected[i].action) << "figure " << i;
    EXPECT_EQ(f.bits, expected[i].bits) << "figure " << i;
    EXPECT_EQ(f.series.method, expected[i].method) << "figure " << i;
    EXPECT_EQ(f.cycles, expected[i].cycles) << "figure " << i;
  }
  EXPECT_EQ(read.actions, (std::vector<uint32_t>{3, 4, 5}));
  EXPECT_EQ(read.malformedCycleLines.count, 0u);
  EXPECT_EQ(read.processor.vendor, "GenuineIntel");
  EXPECT_EQ(read.processor.type, "Original processor");
  EXPECT_EQ(read.processor.family, "06H");
  EXPECT_EQ(read.processor.model, "55H");
  EXPECT_EQ(read.processor.stepping, "07H");
  EXPECT_EQ(read.processor.cyclesPerSecond, "2,992,503,021");
  EXPECT_FALSE(read.processor.noCpuid);
}

TEST(ReadLog, TellsEmptyForeignAndCycleLessFilesApart) {
  std::string startUp = LogLine("Storage logging enabeled") + LogLine("Disk logging enabeled") +
                        SeparatorLine() + LogLine("CPUID instruction not supported");
  std::string cycle = CycleLine(101, Method::Classic, 2314);
  std::string unixLineEnds = startUp + cycle;
  for (size_t at; (at = unixLineEnds.find("\r\n")) != std::string::npos;) unixLineEnds.erase(at, 1);
  struct Case {
    const char* what;
    std::string bytes;
    ReadResult result;
    size_t figures;
  } cases[] = {
      {"empty", "", ReadResult::Empty, 0},
      {"a text file", "Hello, world\n", ReadResult::NotALog, 0},
      {"NUL bytes", std::string(4096, '\0'), ReadResult::NotALog, 0},
      {"a line without a time first", Patched(cycle, 0, "        ") + cycle, ReadResult::NotALog, 0},
      {"a line of 79 columns first", cycle.substr(1), ReadResult::NotALog, 0},
      {"only start-up lines", startUp, ReadResult::NoCycleLine, 0},
      {"only the marker", MarkerRecord(), ReadResult::NotALog, 0},
      {"the marker first", MarkerRecord() + cycle, ReadResult::Ok, 1},
      {"the marker as a text line first", MarkerRecord().substr(0, 80) + "\r\n" + cycle, ReadResult::Ok, 1},
      {"LF line ends", unixLineEnds, ReadResult::Ok, 1},
      {"no line end at the end", startUp + cycle.substr(0, 80), ReadResult::Ok, 1},
      {"a last line cut short", startUp + cycle + cycle.substr(0, 40), ReadResult::Ok, 1},
  };
  for (const Case& c : cases) {
    LogFigures read;
    EXPECT_EQ(ReadLog(c.bytes.data(), c.bytes.size(), &read), c.result) << c.what;
    EXPECT_EQ(read.figures.size(), c.figures) << c.what;
  }
  LogFigures read;
  ReadLog(startUp.data(), startUp.size(), &read);
  EXPECT_TRUE(read.processor.noCpuid);
}

TEST(ReadLog, CountsDamagedCycleLinesAndKeepsTheRest) {
  std::string log = LogLine("Storage logging enabeled") + CycleLine(101, Method::Classic, 2314) +
                    Patched(CycleLine(201, Method::Classic, 5000), 70, "#") +
                    Patched(CycleLine(301, Method::Classic, 7000), 33, "  FoolCycles:") +
                    CycleLine(401, Method::Classic, 9000);
  LogFigures read;
  ASSERT_EQ(ReadLog(log.data(), log.size(), &read), ReadResult::Ok);
  ASSERT_EQ(read.figures.size(), 2u);
  EXPECT_EQ(read.figures[1].bits, 401u);
  EXPECT_EQ(read.malformedCycleLines.count, 2u);
  EXPECT_EQ(read.malformedCycleLines.first, 3u);
}

TEST(ReadLog, ReadsTheSameInPiecesOfAnySize) {
  std::string log = SampleLog();
  LogFigures whole;
  ASSERT_EQ(ReadLog(log.data(), log.size(), &whole), ReadResult::Ok);
  for (size_t piece : {size_t{1}, size_t{7}, size_t{81}, size_t{82}, size_t{83}, size_t{4096}}) {
    LogFigures read;
    LogReader reader(&read);
    for (size_t at = 0; at < log.size(); at += piece)
      ASSERT_TRUE(reader.Feed(log.data() + at, std::min(piece, log.size() - at))) << piece;
    ASSERT_EQ(reader.Finish(), ReadResult::Ok) << piece;
    ASSERT_EQ(read.figures.size(), whole.figures.size()) << piece;
    for (size_t i = 0; i < read.figures.size(); ++i) {
      EXPECT_EQ(read.figures[i].bits, whole.figures[i].bits) << piece << ", figure " << i;
      EXPECT_EQ(read.figures[i].cycles, whole.figures[i].cycles) << piece << ", figure " << i;
      EXPECT_EQ(read.figures[i].action, whole.figures[i].action) << piece << ", figure " << i;
    }
    EXPECT_EQ(read.lines, whole.lines) << piece;
    EXPECT_EQ(read.processor.cyclesPerSecond, "2,992,503,021") << piece;
  }
}

TEST(ReadLog, AFirstLineThatIsNoLogLineStopsTheReading) {
  // The reader says so after the first 256 bytes without a line end, and after a short first line.
  for (const std::string& start :
       {std::string(300, '\0'), std::string("Dear diary,\n") + std::string(300, 'x')}) {
    LogFigures read;
    LogReader reader(&read);
    EXPECT_FALSE(reader.Feed(start.data(), start.size()));
    EXPECT_EQ(reader.Finish(), ReadResult::NotALog);
  }
  // Later lines of any length are skipped, not held.
  std::string log = LogLine("Storage logging enabeled") + std::string(1 << 20, 'x') + "\n" +
                    CycleLine(101, Method::Classic, 2314);
  LogFigures read;
  EXPECT_EQ(ReadLog(log.data(), log.size(), &read), ReadResult::Ok);
  EXPECT_EQ(read.figures.size(), 1u);
}

// The program's echo on standard output of a log file's lines: UTF-8, trailing blanks cut, LF (or
// CR LF, as the Windows program may write), the ring's marker never in it.
std::string EchoOf(const std::string& log, const char* lineEnd = "\n") {
  std::string echo;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    at = end + 2;
    if (line.size() == 82 + 80) line = line.substr(82);  // the marker glued to the next line
    if (line.find("W R A P P E D") != std::string::npos) continue;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    echo += Windows1252ToUtf8(line) + lineEnd;
  }
  return echo;
}

TEST(ReadLog, ReadsTheEchoAsTheLogFileAndSkipsPrintedScreens) {
  const std::string log = SampleLog();
  LogFigures file;
  ASSERT_EQ(ReadLog(log.data(), log.size(), &file), ReadResult::Ok);
  ASSERT_FALSE(file.echo);
  const std::string screen =
      "--- screen 128x48 ---\n 12:34:56 Input      101 bits ClassicCycles:   1\n"
      "F10 Men\xC3\xBC \xE2\x94\x82" +
      std::string(400, 'x') + "\n--- end of screen ---\n";
  const std::string echo = EchoOf(log);
  ASSERT_NE(echo.find("Sprache \xC3\xA4ndert in Deutsch\n"), std::string::npos);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"LF", echo},
      {"CR LF", EchoOf(log, "\r\n")},
      {"with screens", screen + echo.substr(0, 500) + screen + echo.substr(500) + screen},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{83}, c.bytes.size()}) {
      LogFigures read;
      LogReader reader(&read);
      for (size_t at = 0; at < c.bytes.size(); at += piece)
        reader.Feed(c.bytes.data() + at, std::min(piece, c.bytes.size() - at));
      ASSERT_EQ(reader.Finish(), ReadResult::Ok) << c.what << ", pieces of " << piece;
      EXPECT_TRUE(read.echo) << c.what;
      EXPECT_EQ(CsvText({read}), CsvText({file})) << c.what << ", pieces of " << piece;
      EXPECT_EQ(read.processor.cyclesPerSecond, file.processor.cyclesPerSecond) << c.what;
      EXPECT_EQ(read.malformedCycleLines.count, 0u) << c.what;
    }
  }
  // Neither form: a first line with a time and trailing blanks (a log line cut short), a line that
  // is no UTF-8.
  for (const std::string& bytes : {std::string("12:34:56 Storage logging enabeled \n"),
                                   std::string("12:34:56 Sprache \xE4ndert in Deutsch\n")}) {
    LogFigures read;
    EXPECT_EQ(ReadLog(bytes.data(), bytes.size(), &read), ReadResult::NotALog) << bytes;
  }
}

// Every line that begins like a cycle line and does not read as one is counted, whatever made it
// unreadable; lines of sizes the program never logs and thread lines with counts it never writes
// are counted apart.
TEST(ReadLog, CountsEveryDamagedLineByKind) {
  const std::string start = LogLine("Storage logging enabeled");
  const std::string cycle = CycleLine(101, Method::Classic, 2314);
  const std::string next = CycleLine(201, Method::Classic, 5000);
  struct Case {
    const char* what;
    std::string bytes;
    size_t figures, damaged, huge, badThreads;
  } cases[] = {
      {"79 columns", start + cycle.substr(0, 40) + cycle.substr(41) + next, 1, 1, 0, 0},
      {"81 columns", start + cycle.substr(0, 40) + " " + cycle.substr(40) + next, 1, 1, 0, 0},
      {"glued to the next by a CR", start + cycle.substr(0, 81) + next, 0, 2, 0, 0},
      {"a CR inside", start + cycle.substr(0, 30) + "\r" + cycle.substr(30) + next, 1, 1, 0, 0},
      {"a damaged column", start + Patched(cycle, 70, "#") + next, 1, 1, 0, 0},
      {"a size of 2^32 bits", start + Patched(cycle, 14, "4,294,967,296") + next, 1, 0, 1, 0},
      {"an echo line of 81 columns", EchoOf(start) + EchoOf(cycle).substr(0, 76) + "    x\n" + EchoOf(next),
       1, 1, 0, 0},
      {"an echo line cut short", EchoOf(start) + EchoOf(cycle).substr(0, 60) + "\n" + EchoOf(next), 1, 1, 0,
       0},
      {"a thread count above 256", start + LogLine("SSA runs on 257 threads") + cycle, 1, 0, 0, 1},
      {"a demonstration's input line", start + LogLine("Input (# bits)", "432") + cycle, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{81}, c.bytes.size()}) {
      LogFigures read;
      LogReader reader(&read);
      for (size_t at = 0; at < c.bytes.size(); at += piece)
        reader.Feed(c.bytes.data() + at, std::min(piece, c.bytes.size() - at));
      reader.Finish();
      EXPECT_EQ(read.figures.size(), c.figures) << c.what << ", pieces of " << piece;
      EXPECT_EQ(read.malformedCycleLines.count, c.damaged) << c.what << ", pieces of " << piece;
      EXPECT_EQ(read.hugeCycleLines.count, c.huge) << c.what;
      EXPECT_EQ(read.badThreadLines.count, c.badThreads) << c.what;
      if (c.damaged > 0) {
        EXPECT_EQ(read.malformedCycleLines.first, 2u) << c.what;
      }
    }
  }
  // A log of nothing but sizes of 2^32 bits or more has no cycle line to report.
  const std::string huge = start + Patched(cycle, 14, "9,999,999,999");
  LogFigures read;
  EXPECT_EQ(ReadLog(huge.data(), huge.size(), &read), ReadResult::NoCycleLine);
  EXPECT_EQ(read.hugeCycleLines.count, 1u);
}

// A Karatsuba run stopped by a cancel or a refused block, and a Toom-3 run whose block was
// refused, log the cycles spent up to there: the line is followed by the closing separator,
// "Calculation cancelled" or "Insufficient storage" (in each language), with nothing between that
// says the run went on.
TEST(ReadLog, MarksTheRunsThatDidNotFinish) {
  const std::string karatsuba = CycleLine(1048576, Method::Karatsuba, 123456);
  const std::string toom = CycleLine(1048576, Method::Toom3, 654321);
  struct Case {
    const char* what;
    std::string lines;  // after a classic line of the same size
    bool cut;           // the Karatsuba or Toom-3 figure, the last before the closing separator
  } cases[] = {
      {"Karatsuba, then the closing separator", karatsuba + SeparatorLine(), true},
      {"Karatsuba, Calculation cancelled", karatsuba + LogLine("Calculation cancelled"), true},
      {"Karatsuba, Berechnung abgebrochen", karatsuba + LogLine("Berechnung abgebrochen"), true},
      {"Karatsuba, Insufficient storage", karatsuba + LogLine("Insufficient storage, calculation end"), true},
      {"Karatsuba, Trace 01 (Dutch)", karatsuba + LogLine("Trace 01"), true},
      {"Karatsuba, a disk note, the separator",
       karatsuba + LogLine("Write to disk fails", "28") + SeparatorLine(), true},
      {"Karatsuba, NOT EQUAL", karatsuba + LogLine("Product Karat NOT EQUAL Classic") + SeparatorLine(),
       false},
      {"Karatsuba, NIET GELIJK",
       karatsuba + LogLine("Produkt Karat NIET GELIJK AAN Classic") + SeparatorLine(), false},
      {"Karatsuba, then Toom-3", karatsuba + toom + CycleLine(1048576, Method::Ssa, 1) + SeparatorLine(),
       false},
      {"Toom-3, Insufficient storage", karatsuba + toom + LogLine("Speichergrosse unzureichend, exit"), true},
      // Toom-3 never polls: a cancel stops the SSA run after it, which logs nothing.
      {"Toom-3, then the closing separator", karatsuba + toom + SeparatorLine(), false},
  };
  for (const Case& c : cases) {
    const std::string log = LogLine("Storage logging enabeled") + ActionHeader("Action 3:") +
                            CycleLine(1048576, Method::Classic, 9) + c.lines + SeparatorLine();
    LogFigures read;
    ASSERT_EQ(ReadLog(log.data(), log.size(), &read), ReadResult::Ok) << c.what;
    for (size_t i = 0; i < read.figures.size(); ++i) {
      const bool last = i + 1 == read.figures.size() && read.figures[i].series.method != Method::Ssa;
      EXPECT_EQ(read.figures[i].cut, c.cut && last) << c.what << ", figure " << i;
    }
  }
}

TEST(ThreadLine, GivesSsaItsOwnSeriesInItsRunOnly) {
  struct Case {
    std::string text, right;
    uint32_t threads;
  } cases[] = {
      {"SSA runs on 4 threads", "", 4},
      {"SSA l\xE4uft auf 8 Threads", "", 8},
      {"SSA draait op 16 threads", "", 16},
      {"SSA runs on threads:", "12", 12},  // the count as the line's value
      {"SSA runs on 1.024 threads", "", 1024},
      {"SSA runs on four threads", "", 0},
      {"SSA runs on 4 threads now", "", 0},
      {"SSACycles: 4 threads", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseThreadLine(Columns80(LogLine(c.text, c.right)).data()), c.threads) << c.text;

  // The count holds for the SSA lines of its action's run; one thread is SSA as usual.
  std::string log = LogLine("Storage logging enabeled") + ActionHeader("Action 4:") +
                    LogLine("SSA runs on 4 threads") + CycleLine(101, Method::Ssa, 1000) +
                    CycleLine(101, Method::Karatsuba, 1000) + ActionHeader("Aktion 4:") +
                    CycleLine(101, Method::Ssa, 1000) + ActionHeader("Actie 5:") +
                    LogLine("SSA draait op 1 threads") + CycleLine(64, Method::Ssa, 1000);
  LogFigures read;
  ASSERT_EQ(ReadLog(log.data(), log.size(), &read), ReadResult::Ok);
  ASSERT_EQ(read.figures.size(), 4u);
  EXPECT_EQ(SeriesName(read.figures[0].series), "SSA (4 threads)");
  EXPECT_EQ(SeriesName(read.figures[1].series), "Karatsuba");
  EXPECT_EQ(SeriesName(read.figures[2].series), "SSA");
  EXPECT_EQ(SeriesName(read.figures[3].series), "SSA");
}

// The line after the thread count names the smallest size on those threads: the sizes below are
// plain SSA (one thread), those from it on "SSA (N threads)", in that run only.
TEST(ThreadLine, CountsFromTheSizeTheLineAfterItGives) {
  for (const char* text : {"SSA on threads from 2,097,152 bits", "SSA auf Threads ab 2.097.152 Bits",
                           "SSA op threads vanaf 2.097.152 bits"})
    EXPECT_EQ(ParseTeamFromLine(Columns80(LogLine(text, "")).data()), 2'097'152u) << text;
  EXPECT_EQ(ParseTeamFromLine(Columns80(LogLine("SSA runs on 4 threads", "")).data()), 0u);

  std::string log = LogLine("Storage logging enabeled") + ActionHeader("Action 1:") +
                    LogLine("SSA runs on 12 threads") + LogLine("SSA on threads from 2,097,152 bits") +
                    CycleLine(1'482'880, Method::Ssa, 1000) + CycleLine(2'097'152, Method::Ssa, 1000) +
                    CycleLine(2'965'792, Method::Ssa, 1000) + ActionHeader("Action 1:") +
                    LogLine("SSA runs on 12 threads") + CycleLine(1'482'880, Method::Ssa, 1000);
  LogFigures read;
  ASSERT_EQ(ReadLog(log.data(), log.size(), &read), ReadResult::Ok);
  ASSERT_EQ(read.figures.size(), 4u);
  EXPECT_EQ(SeriesName(read.figures[0].series), "SSA");
  EXPECT_EQ(SeriesName(read.figures[1].series), "SSA (12 threads)");
  EXPECT_EQ(SeriesName(read.figures[2].series), "SSA (12 threads)");
  EXPECT_EQ(SeriesName(read.figures[3].series), "SSA (12 threads)");  // an older log: every size
}

}  // namespace
