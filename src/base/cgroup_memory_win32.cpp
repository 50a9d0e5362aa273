// Windows has no memory control groups: no group limits the room (a job object's limit, where
// there is one, makes the system refuse the allocation itself, which the page blocks take as such).
#include <cstdint>

#include "base/cgroup_memory.h"

size_t CgroupMemoryRoomBytes(const char*) {
  return SIZE_MAX;
}
