// quadrel-report: the cycle lines of Quadrel log files as SVG plots, a CSV table, or one line of
// text per plot naming where the fastest method changes.
//
// Every input is read and checked before anything is written, so a bad input leaves no output
// file behind. Inputs are read in pieces and must be regular files (a device or a FIFO may never
// end); a file whose first line is not a log line is refused without reading on. The output file
// is written under a temporary name in its own directory and then renamed to its name, so a
// failed write (a full disk) leaves an existing file as it was; it is created only if no file of
// that name exists (a dangling symbolic link counts as one), unless --force is given, and it is
// never one of the inputs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "quadrel_texts.h"
#include "report/report.h"
#if defined(_WIN32)
#include "report/posix_win32.h"
#else
#include <signal.h>
// A file size limit (ulimit -f) is met as a full disk: the write fails with EFBIG, the temporary
// file goes and an existing output stays, instead of SIGXFSZ ending the program with the temporary
// file left behind.
inline void TakeFileSizeLimitAsWriteError() {
  signal(SIGXFSZ, SIG_IGN);
}
#endif

namespace {

constexpr int StatusOk = 0;
constexpr int StatusOutputFailed = 1;
constexpr int StatusBadInput = 2;
constexpr int StatusUsage = 64;

const char HelpText[] =
    "Usage: quadrel-report [--csv] [--action N]... [--summary] [-o FILE [--force]] LOGFILE...\n"
    "\n"
    "Reads the cycle lines of one or more Quadrel log files (MMDDhhmm.LOG, as the program writes\n"
    "them in its current directory, or what a headless run echoed to standard output, as in\n"
    "  printf '114\\n' | quadrel > a4.txt; quadrel-report --summary a4.txt\n"
    ") and writes them as plots, a table or a summary. A file named twice is read once.\n"
    "\n"
    "Without --csv the output is an SVG picture with one plot for each action and processor (logs\n"
    "of the same processor share their plots; one of another vendor, type, family, model or\n"
    "stepping gets plots of its own), stacked one below the other: processor cycles against input\n"
    "size in bits, both axes logarithmic, one series per method (classic, Karatsuba, Toom-3, SSA,\n"
    "and \"SSA (N threads)\" when the run says SSA ran on several threads) whose points are the\n"
    "logged figures, the line joining the fastest run at each size. Dashed numbered lines mark the\n"
    "crossovers, the sizes where the fastest method changes, and the panel lists them; a strip under\n"
    "the size axis takes the colour of the fastest method at each size. Figures within\n"
    "10 % of each other are a tie, a dense schedule is smoothed over the sizes within 20 % of each\n"
    "other, and a change that the next size does not confirm is taken for noise. The first run of\n"
    "each method in each action (cold caches) and a run more than 3 times both its neighbours are\n"
    "suspect: drawn hollow and left out of the lines and the crossovers; so is a run that did not\n"
    "finish (a Karatsuba run stopped by a cancel or by refused storage, a Toom-3 run whose storage\n"
    "was refused), whose line is followed by the action's closing separator, \"Calculation\n"
    "cancelled\" or \"Insufficient storage\". A finished Toom-3 run just before \"Insufficient\n"
    "storage\" (the SSA run after it found none) reads the same and is left out too.\n"
    "\n"
    "With --csv the output is a table with the header line\n"
    "  action,bits,method,cycles,suspect\n"
    "and one row per cycle line, in the order of the files and lines: the action number (1-5;\n"
    "empty when no action header precedes the line), the input size in bits, the method, the cycle\n"
    "count without digit grouping, and 1 for a suspect figure, else 0.\n"
    "\n"
    "With --summary one line per plot goes to standard output, for instance\n"
    "  action 4: classic fastest from 201 bits; Karatsuba fastest from 2,401 bits; Toom-3 never\n"
    "  fastest; SSA never fastest\n"
    "(on one line; the processor follows the action in parentheses when the logs come from more\n"
    "than one). The plot or table is then written only with -o FILE.\n"
    "\n"
    "Cycle lines are read in any of the three languages and with either digit-group separator\n"
    "(\",\" or \".\"); a file may hold several actions. Lines of other kinds are skipped, and so is\n"
    "the marker of a log ring that wrapped around (\"W R A P P E D     A R O U N D\").\n"
    "A line that begins like a cycle line but does not read as one (a wrong width, a CR without\n"
    "LF, a damaged column, a size of 2^32 bits or more) is skipped with a warning, and so is a\n"
    "line giving SSA more than 256 threads.\n"
    "\n"
    "Options:\n"
    "  --csv          write the CSV table instead of the SVG plots\n"
    "  -a, --action N keep only the cycle lines of action N (1 to 7; only actions 1 to 5 log\n"
    "                 cycles); may be given more than once\n"
    "  -s, --summary  print the crossovers as text, one line per plot\n"
    "  -o, --output FILE\n"
    "                 write to FILE instead of standard output; FILE must not exist yet\n"
    "  -f, --force    with -o, replace FILE if it exists (a symbolic link is replaced itself)\n"
    "  -h, --help     show this text and exit\n"
    "  --version      show the version and exit\n"
    "  --             end of options (for a log file whose name begins with '-')\n"
    "\n"
    "Nothing but the output is written. Exit status:\n"
    "  0   the output was written\n"
    "  1   the output could not be written (FILE exists without --force, is one of the inputs, is\n"
    "      a directory, cannot be created, or a write failed; an existing FILE is then unchanged)\n"
    "  2   an input file is missing, unreadable, not a regular file, empty, not a Quadrel log, or\n"
    "      holds no cycle line (of an action asked for); one message names the first such file\n"
    "      or action, and no output is written\n"
    "  64  wrong usage: an unknown option, -o without FILE, a bad action number, --csv with\n"
    "      --summary but without -o, or no log file\n";

int UsageError(const std::string& what) {
  std::fprintf(stderr, "quadrel-report: %s (see quadrel-report --help)\n", what.c_str());
  return StatusUsage;
}

bool WriteAll(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

struct FileId {
  dev_t device;
  ino_t inode;
};

// Reads one log in pieces, unless it is one of the files in `earlier` (then *sameAs is its index and
// nothing is read). On failure: the message for it.
bool ReadInput(const char* path, LogFigures* figures, FileId* id, const std::vector<FileId>& earlier,
               size_t* sameAs, std::string* problem) {
  // Without O_NONBLOCK a FIFO with no writer would block the open itself.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *problem = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *problem = std::string("cannot read: ") + std::strerror(errno);
    close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *problem = S_ISDIR(st.st_mode) ? "is a directory, not a log file"
                                   : "not a regular file (a device, FIFO or socket), not a log file";
    close(fd);
    return false;
  }
  *id = {st.st_dev, st.st_ino};
  for (*sameAs = 0; *sameAs < earlier.size(); ++*sameAs) {
    if (earlier[*sameAs].device == id->device && earlier[*sameAs].inode == id->inode) {
      close(fd);
      return true;
    }
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  LogReader reader(figures);
  static char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *problem = std::string("cannot read: ") + std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0 || !reader.Feed(buffer, static_cast<size_t>(n))) break;
  }
  close(fd);
  switch (reader.Finish()) {
    case ReadResult::Ok:
      return true;
    case ReadResult::Empty:
      *problem = "the file is empty, not a Quadrel log";
      break;
    case ReadResult::NotALog:
      *problem = "not a Quadrel log (it does not begin with an 80-column log line with a time)";
      break;
    case ReadResult::NoCycleLine:
      if (figures->hugeCycleLines.count > 0)
        *problem = "its cycle lines are all of inputs of 2^32 bits or more, which Quadrel never logs";
      else
        *problem = "a Quadrel log without cycle lines (only actions 1 to 5 log cycles)";
      break;
  }
  return false;
}

// One warning for each kind of line that was skipped although it looked like one to read.
void WarnOfSkippedLines(const char* path, const LogFigures& f) {
  auto warn = [&](const SkippedLines& lines, const char* one, const char* many) {
    if (lines.count == 0) return;
    std::fprintf(stderr, "quadrel-report: %s: %zu %s skipped (the first is line %zu)\n", path, lines.count,
                 lines.count == 1 ? one : many, lines.first);
  };
  warn(f.malformedCycleLines, "damaged cycle line", "damaged cycle lines");
  warn(f.hugeCycleLines, "cycle line of an input of 2^32 bits or more (no size Quadrel logs)",
       "cycle lines of inputs of 2^32 bits or more (no size Quadrel logs)");
  warn(f.badThreadLines, "damaged thread line (a count above 256)",
       "damaged thread lines (counts above 256)");
}

bool SameFile(const struct stat& st, const std::vector<FileId>& ids) {
  return std::any_of(ids.begin(), ids.end(),
                     [&](const FileId& id) { return id.device == st.st_dev && id.inode == st.st_ino; });
}

int CannotWrite(const char* output, int error) {
  std::fprintf(stderr, "quadrel-report: cannot write %s: %s\n", output, std::strerror(error));
  return StatusOutputFailed;
}

// The temporary file beside the output: ".quadrel-report-<output's name>-XXXXXX", held locked while
// it is written. An end signal (SIGINT, SIGTERM, SIGHUP) meanwhile removes it before the program
// dies of the signal; one that SIGKILL left behind is removed by the next run for the same output:
// a file of that pattern, ours, older than the run and locked by no one (so no run is writing it).
char g_temporary[4096];                    // its name, for the signal handler
volatile sig_atomic_t g_temporarySet = 0;  // g_temporary holds the name (or the template)

extern "C" void RemoveTemporaryAndEnd(int signal) {
  if (g_temporarySet) unlink(g_temporary);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

constexpr int EndSignals[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

void CatchEndSignals(bool on) {
  for (int signal : EndSignals) std::signal(signal, on ? RemoveTemporaryAndEnd : SIG_DFL);
}

// The temporary file is gone (renamed or removed): a signal from now on is the default death.
void ForgetTemporary() {
  CatchEndSignals(false);
  g_temporarySet = 0;
}

constexpr size_t TemporaryNameMost = 200;  // bytes of the output's name in the pattern
constexpr size_t TemporaryRandom = 6;      // the XXXXXX

std::string TemporaryPrefix(const std::string& name) {
  return ".quadrel-report-" + name.substr(0, TemporaryNameMost) + "-";
}

void RemoveStaleTemporaries(const std::string& directory, const std::string& prefix, time_t started) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  while (const struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + TemporaryRandom || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    const std::string path = directory + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st;
    const bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       st.st_uid == static_cast<decltype(st.st_uid)>(geteuid()) && st.st_mtime < started &&
                       flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale) unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

// Writes what `produce` puts to `output`: into a temporary file beside it that then takes its
// name, or straight into an existing device or FIFO (with --force).
int WriteOutput(const char* output, bool force, const std::vector<FileId>& inputs,
                const std::function<void(const Put&)>& produce) {
  struct stat entry, target;
  bool exists = lstat(output, &entry) == 0;
  bool resolves = exists && stat(output, &target) == 0;
  if ((exists && SameFile(entry, inputs)) || (resolves && SameFile(target, inputs))) {
    std::fprintf(stderr, "quadrel-report: %s is one of the inputs; give another output file\n", output);
    return StatusOutputFailed;
  }
  if (exists && !force) {
    std::fprintf(stderr, "quadrel-report: %s exists; give --force to replace it\n", output);
    return StatusOutputFailed;
  }
  if (resolves && S_ISDIR(target.st_mode)) {
    std::fprintf(stderr, "quadrel-report: cannot create %s: it is a directory\n", output);
    return StatusOutputFailed;
  }

  bool direct = resolves && !S_ISREG(target.st_mode);  // /dev/null, a FIFO, a terminal
  std::string temporary;
  int fd;
  if (direct) {
    fd = open(output, O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } else {
    const time_t started = std::time(nullptr);
    std::string name = output;
    size_t slash = name.rfind('/');
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string prefix = TemporaryPrefix(slash == std::string::npos ? name : name.substr(slash + 1));
    RemoveStaleTemporaries(directory, prefix, started);
    temporary = directory + "/" + prefix + std::string(TemporaryRandom, 'X');
    if (temporary.size() >= sizeof g_temporary) {
      std::fprintf(stderr, "quadrel-report: cannot create %s: %s\n", output, std::strerror(ENAMETOOLONG));
      return StatusOutputFailed;
    }
    // The handler may remove the file from the moment it exists: the name is in place before.
    std::memcpy(g_temporary, temporary.c_str(), temporary.size() + 1);
    g_temporarySet = 1;
    CatchEndSignals(true);
    fd = mkostemp(g_temporary, O_CLOEXEC);
    temporary = g_temporary;
    if (fd >= 0) {
      flock(fd, LOCK_EX | LOCK_NB);  // new and ours: no one else holds it
      mode_t mask = umask(0);
      umask(mask);
      fchmod(fd, 0666 & ~mask);
    }
  }
  if (fd < 0) {
    const int e = errno;
    ForgetTemporary();
    std::fprintf(stderr, "quadrel-report: cannot create %s: %s\n", output, std::strerror(e));
    return StatusOutputFailed;
  }
  int error = 0;
  produce([&](std::string_view piece) {
    if (error == 0 && !WriteAll(fd, piece)) error = errno;
  });
  if (error == 0 && !direct && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    if (!direct) unlink(temporary.c_str());
    ForgetTemporary();
    return CannotWrite(output, error);
  }
  if (direct) return StatusOk;
  // Without --force the name is taken only if it is still free (link does not replace).
  if (force ? rename(temporary.c_str(), output) != 0 : link(temporary.c_str(), output) != 0) {
    int e = errno;
    unlink(temporary.c_str());
    ForgetTemporary();
    if (e == EEXIST) {
      std::fprintf(stderr, "quadrel-report: %s exists; give --force to replace it\n", output);
      return StatusOutputFailed;
    }
    return CannotWrite(output, e);
  }
  if (!force) unlink(temporary.c_str());
  ForgetTemporary();
  return StatusOk;
}

// "4" -> 4; actions are 1-7 (only 1-5 log cycles).
bool ParseAction(const std::string& text, uint32_t* action) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '7') return false;
  *action = static_cast<uint32_t>(text[0] - '0');
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TakeFileSizeLimitAsWriteError();
  bool csv = false, force = false, summary = false;
  const char* output = nullptr;
  std::vector<const char*> inputs;
  std::vector<uint32_t> actions;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      std::fputs(HelpText, stdout);
      return StatusOk;
    } else if (options && arg == "--version") {
      std::fputs("Quadrel Report Version " QUADREL_VERSION "\n", stdout);
      return StatusOk;
    } else if (options && arg == "--csv") {
      csv = true;
    } else if (options && (arg == "-s" || arg == "--summary")) {
      summary = true;
    } else if (options && (arg == "-f" || arg == "--force")) {
      force = true;
    } else if (options && (arg == "-a" || arg == "--action" || arg.rfind("--action=", 0) == 0)) {
      std::string value;
      if (arg.size() > 9 && arg[8] == '=') {
        value = arg.substr(9);
      } else if (arg == "--action=") {
        return UsageError("--action= needs an action number");
      } else {
        if (i + 1 >= argc) return UsageError(arg + " needs an action number");
        value = argv[++i];
      }
      uint32_t action;
      if (!ParseAction(value, &action)) return UsageError("'" + value + "' is not an action number (1 to 7)");
      if (std::find(actions.begin(), actions.end(), action) == actions.end()) actions.push_back(action);
    } else if (options && (arg == "-o" || arg == "--output")) {
      if (i + 1 >= argc) return UsageError(arg + " needs a file name");
      if (output) return UsageError("only one output file can be given");
      output = argv[++i];
    } else if (options && arg.rfind("--output=", 0) == 0) {
      if (output) return UsageError("only one output file can be given");
      output = argv[i] + 9;
      if (!*output) return UsageError("--output= needs a file name");
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + arg + "'");
    } else {
      inputs.push_back(argv[i]);
    }
  }
  if (inputs.empty()) return UsageError("no log file given");
  if (force && !output) return UsageError("--force needs -o FILE");
  if (csv && summary && !output) return UsageError("--csv with --summary needs -o FILE for the table");

  std::vector<LogFigures> sources;
  std::vector<FileId> ids;
  std::vector<const char*> names;  // of the files read, in the order of `ids`
  for (const char* input : inputs) {
    std::string problem;
    LogFigures figures;
    FileId id;
    size_t sameAs = 0;
    if (!ReadInput(input, &figures, &id, ids, &sameAs, &problem)) {
      std::fprintf(stderr, "quadrel-report: %s: %s\n", input, problem.c_str());
      return StatusBadInput;
    }
    if (sameAs < ids.size()) {
      std::fprintf(stderr, "quadrel-report: %s: the same file as %s, read once\n", input, names[sameAs]);
      continue;
    }
    WarnOfSkippedLines(input, figures);
    sources.push_back(std::move(figures));
    ids.push_back(id);
    names.push_back(input);
  }
  for (uint32_t action : actions) {
    bool found = std::any_of(sources.begin(), sources.end(), [&](const LogFigures& f) {
      return std::find(f.actions.begin(), f.actions.end(), action) != f.actions.end();
    });
    if (!found) {
      std::fprintf(stderr, "quadrel-report: no cycle line of action %u in the log%s given\n", action,
                   inputs.size() == 1 ? "" : "s");
      return StatusBadInput;
    }
  }
  MarkSuspects(&sources);
  Report report = MakeReport(sources, actions);

  auto produce = [&](const Put& put) {
    if (csv)
      WriteCsv(sources, actions, put);
    else
      WriteSvg(report, put);
  };
  if (output) {
    int status = WriteOutput(output, force, ids, produce);
    if (status != StatusOk) return status;
  }
  if (summary || !output) {
    int error = 0;
    Put put = [&](std::string_view piece) {
      if (error == 0 && !WriteAll(STDOUT_FILENO, piece)) error = errno;
    };
    if (summary)
      WriteSummary(report, put);
    else
      produce(put);
    if (error != 0) {
      std::fprintf(stderr, "quadrel-report: cannot write to standard output: %s\n", std::strerror(error));
      return StatusOutputFailed;
    }
  }
  return StatusOk;
}
