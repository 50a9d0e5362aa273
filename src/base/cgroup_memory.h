// The room that the process's memory control groups leave it, for the page blocks to weigh their
// requests against (Linux only; a system without control groups leaves it out).
//
// The process's own group comes from /proc/self/cgroup; every group on the path from there up to the
// top may set a limit, and the smallest room counts: limit minus usage, where file pages the kernel
// can reclaim (inactive_file of memory.stat) are not counted as usage. Both kinds are read:
//   cgroup v2 (the "0::<path>" line): memory.max ("max" = no limit) and memory.current, under
//             /sys/fs/cgroup, or /sys/fs/cgroup/unified on a system that mounts both kinds;
//   cgroup v1 (the line whose controllers include "memory"): memory.limit_in_bytes and
//             memory.usage_in_bytes under /sys/fs/cgroup/memory (inactive_file counted
//             hierarchically, total_inactive_file, where the file has it).
// A group of the path that is not there under the mount (a container that shows its own group as
// the top) is passed over, so the groups that are there still count.
#pragma once

#include <cstddef>

// The smallest room along the path, in bytes; SIZE_MAX when no group sets a limit. `root` is the
// top of the file tree the figures are read from: "" for the machine's own files, or a directory
// that holds a fake tree (root/proc/self/cgroup, root/sys/fs/cgroup/...) for tests.
size_t CgroupMemoryRoomBytes(const char* root);
