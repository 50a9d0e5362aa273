// A helper of the Windows program's tests under Wine (tools/windows/*.sh):
//   windows_probe windows            the shown top-level windows, one "class|title" a line
//   windows_probe close <class>      posts WM_CLOSE to each shown top-level window of the class
//   windows_probe bare <exe> [args]  runs the program with no standard handles at all, as Explorer
//                                    starts a program; its exit status is this one's
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* g_class = nullptr;

BOOL CALLBACK Visit(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  char name[256] = "", title[256] = "";
  GetClassNameA(window, name, sizeof name);
  GetWindowTextA(window, title, sizeof title);
  if (!g_class)
    std::printf("%s|%s\n", name, title);
  else if (std::strcmp(name, g_class) == 0)
    PostMessageA(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "windows") == 0) return EnumWindows(Visit, 0) ? 0 : 1;
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
    g_class = argv[2];
    return EnumWindows(Visit, 0) ? 0 : 1;
  }
  if (argc >= 3 && std::strcmp(argv[1], "bare") == 0) {
    std::string line;
    for (int i = 2; i < argc; ++i) line += std::string(i > 2 ? " " : "") + "\"" + argv[i] + "\"";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;  // and every handle null
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
      return 125;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
  }
  std::fputs("usage: windows_probe windows | close <class> | bare <exe> [args]\n", stderr);
  return 64;
}
