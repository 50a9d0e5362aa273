#include "base/cgroup_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads a small file whole into text (at most size - 1 bytes, NUL-ended); false when it is absent.
// Plain reads, no stream: this runs before every large page block.
bool ReadSmallFile(const std::string& path, char* text, size_t size) {
  int file;
  do {
    file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (file < 0 && errno == EINTR);
  if (file < 0) return false;
  size_t length = 0;
  while (length + 1 < size) {
    const ssize_t got = read(file, text + length, size - 1 - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  close(file);
  text[length] = '\0';
  return true;
}

// The number a file holds; false when the file is absent, says "max" or holds no number.
bool ReadNumber(const std::string& path, unsigned long long* value) {
  char text[64];
  if (!ReadSmallFile(path, text, sizeof text) || std::strncmp(text, "max", 3) == 0) return false;
  char* end = nullptr;
  *value = std::strtoull(text, &end, 10);
  return end != text;
}

// The value of the line "<key> <number>" in memory.stat, or 0.
unsigned long long StatValue(const char* stat, const char* key) {
  const size_t keyLength = std::strlen(key);
  for (const char* line = stat; *line;) {
    if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ' ')
      return std::strtoull(line + keyLength + 1, nullptr, 10);
    const char* next = std::strchr(line, '\n');
    if (!next) break;
    line = next + 1;
  }
  return 0;
}

struct Kind {
  const char* limitFile;
  const char* usageFile;
  const char* inactiveKey;  // the hierarchical count first, then the group's own
  const char* inactiveKeyOwn;
};
constexpr Kind kV2 = {"memory.max", "memory.current", "inactive_file", "inactive_file"};
constexpr Kind kV1 = {"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file",
                      "inactive_file"};

// The room one group leaves, or SIZE_MAX when it sets no limit (or is not there).
size_t GroupRoom(const std::string& group, const Kind& kind) {
  unsigned long long limit = 0, usage = 0;
  if (!ReadNumber(group + "/" + kind.limitFile, &limit)) return SIZE_MAX;
  if (!ReadNumber(group + "/" + kind.usageFile, &usage)) usage = 0;
  char stat[16384];
  unsigned long long inactive = 0;
  if (ReadSmallFile(group + "/memory.stat", stat, sizeof stat)) {
    inactive = StatValue(stat, kind.inactiveKey);
    if (inactive == 0) inactive = StatValue(stat, kind.inactiveKeyOwn);
  }
  const unsigned long long used = usage > inactive ? usage - inactive : 0;
  const unsigned long long room = limit > used ? limit - used : 0;
  return room < SIZE_MAX ? static_cast<size_t>(room) : SIZE_MAX;
}

// The smallest room from mount + path up to mount itself.
size_t PathRoom(const std::string& mount, std::string path, const Kind& kind) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  size_t smallest = SIZE_MAX;
  for (;;) {
    const size_t room = GroupRoom(mount + path, kind);
    if (room < smallest) smallest = room;
    if (path.empty()) break;
    path.erase(path.rfind('/'));
  }
  return smallest;
}

}  // namespace

size_t CgroupMemoryRoomBytes(const char* root) {
  const std::string top = root ? root : "";
  char groups[4096];
  if (!ReadSmallFile(top + "/proc/self/cgroup", groups, sizeof groups)) return SIZE_MAX;
  size_t smallest = SIZE_MAX;
  for (char* line = groups; *line;) {
    char* next = std::strchr(line, '\n');
    if (next) *next = '\0';
    // "<id>:<controllers>:<path>"
    char* first = std::strchr(line, ':');
    char* second = first ? std::strchr(first + 1, ':') : nullptr;
    if (second && second[1] == '/') {
      const std::string controllers(first + 1, second);
      const std::string path(second + 1);
      size_t room = SIZE_MAX;
      if (controllers.empty() && std::strncmp(line, "0:", 2) == 0) {
        room = std::min(PathRoom(top + "/sys/fs/cgroup", path, kV2),
                        PathRoom(top + "/sys/fs/cgroup/unified", path, kV2));
      } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
        room = PathRoom(top + "/sys/fs/cgroup/memory", path, kV1);
      }
      if (room < smallest) smallest = room;
    }
    if (!next) break;
    line = next + 1;
  }
  return smallest;
}
