// The portable program on an emulated processor without ADX and BMI2 (QUADREL_EMULATOR, the portable
// step of `make test`) beside the same program on this processor, both headless on a script:
// action 4 logs no mismatch and the same lines as here (times, cycle figures and the processor's
// own lines masked); action 6 logs the same lines, and its classic and SSA squares both equal GMP's
// square of the input it logged (the input is random in every run).
#include <gmp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::vector<std::string> lines;  // the echoed log, one entry a line
};

// Runs the program (under the emulator or not) on a one-line script in a folder of its own.
ProgramRun RunProgram(const std::string& name, const std::string& command, bool emulated) {
  const fs::path dir =
      fs::temp_directory_path() / ("quadrel-emulated-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string prefix = emulated ? std::string(QUADREL_EMULATOR_COMMAND) + " " : "";
  const std::string shell = "cd '" + dir.string() + "' && printf '" + command + "\\n' | " + prefix + "'" +
                            QUADREL_BINARY "' > out 2> err";
  ProgramRun run;
  run.status = std::system(shell.c_str());
  std::ifstream out(dir / "out");
  for (std::string line; std::getline(out, line);) run.lines.push_back(line);
  fs::remove_all(dir);
  return run;
}

bool HasTime(const std::string& line) {
  return line.size() > 9 && line[2] == ':' && line[5] == ':' && line[8] == ' ';
}

// The lines with a time stamp, the stamp cut off and every figure that differs between runs or
// processors masked: cycle counts, the processor's report, the clock rate and the date; with
// maskLabelledValues also every value after a label's "=" (the dumps of a random input).
std::vector<std::string> Masked(const std::vector<std::string>& lines, bool maskLabelledValues) {
  std::vector<std::string> masked;
  bool processorBlock = false;
  for (const std::string& line : lines) {
    if (!HasTime(line)) continue;
    std::string text = line.substr(9);
    if (text.find("Processor information:") != std::string::npos) processorBlock = true;
    const size_t cycles = text.find("Cycles:");
    const size_t equals = text.find('=');
    if (cycles != std::string::npos) {
      text = text.substr(0, cycles + 7);
    } else if ((processorBlock || text.find("Number_of_cycles_per_second") != std::string::npos) &&
               equals != std::string::npos) {
      text = text.substr(0, equals + 1);
    } else if (text.rfind("Date", 0) == 0) {
      text = "Date";
    }
    if (text.find("Number_of_cycles_per_second") != std::string::npos) processorBlock = false;
    if (maskLabelledValues && text.find('=') != std::string::npos) text = text.substr(0, text.find('=') + 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    masked.push_back(text);
  }
  return masked;
}

// The decimal value of a dump: the digits after "label =" on its line and on the continuation
// lines below it (those without a time stamp).
std::string DumpDigits(const std::vector<std::string>& lines, const std::string& label) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!HasTime(lines[i]) || lines[i].find(label) == std::string::npos) continue;
    std::string digits;
    auto take = [&](const std::string& s) {
      for (char c : s)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    };
    take(lines[i].substr(lines[i].find(label) + label.size()));
    for (size_t j = i + 1; j < lines.size() && !HasTime(lines[j]); ++j) take(lines[j]);
    return digits;
  }
  return "";
}

std::string Joined(const std::vector<std::string>& lines) {
  std::ostringstream s;
  for (const std::string& line : lines) s << line << "\n";
  return s.str();
}

TEST(EmulatedProgram, ActionFourLogsNoMismatchAndTheSameLinesAsHere) {
  const ProgramRun here = RunProgram("4-here", "114", false);
  const ProgramRun emulated = RunProgram("4-emulated", "114", true);
  ASSERT_EQ(here.status, 0);
  ASSERT_EQ(emulated.status, 0) << Joined(emulated.lines);
  for (const std::string& line : emulated.lines) EXPECT_EQ(line.find("NOT EQUAL"), std::string::npos) << line;
  const std::vector<std::string> a = Masked(here.lines, false), b = Masked(emulated.lines, false);
  EXPECT_EQ(Joined(a), Joined(b));
  EXPECT_GT(a.size(), 100u);
}

TEST(EmulatedProgram, ActionSixSquaresTheLoggedInputAsGmpDoes) {
  const ProgramRun here = RunProgram("6-here", "116", false);
  const ProgramRun emulated = RunProgram("6-emulated", "116", true);
  ASSERT_EQ(here.status, 0);
  ASSERT_EQ(emulated.status, 0) << Joined(emulated.lines);
  EXPECT_EQ(Joined(Masked(here.lines, true)), Joined(Masked(emulated.lines, true)));
  for (const ProgramRun* run : {&here, &emulated}) {
    const std::string input = DumpDigits(run->lines, "input ="),
                      classic = DumpDigits(run->lines, "SquareClassic ="),
                      ssa = DumpDigits(run->lines, "SquareSSA =");
    ASSERT_FALSE(input.empty()) << Joined(run->lines);
    mpz_t v;
    mpz_init_set_str(v, input.c_str(), 10);
    mpz_mul(v, v, v);
    char* square = mpz_get_str(nullptr, 10, v);
    EXPECT_EQ(classic, square) << (run == &here ? "here" : "emulated");
    EXPECT_EQ(ssa, square) << (run == &here ? "here" : "emulated");
    std::free(square);
    mpz_clear(v);
  }
}

}  // namespace
