// A disk that fills up, through the disk file's write seam: it takes DiskRoom bytes more and then no
// more, so the write that reaches the end is short and the next one fails with "No space left on
// device". SetDiskFileWriteCall(supporttest::FillingDisk) puts it in place.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "base/disk_file.h"

namespace supporttest {

inline size_t DiskRoom = 0;

inline ptrdiff_t FillingDisk(int file, const void* bytes, size_t count) {
  if (DiskRoom == 0) {
    errno = ENOSPC;
    return -1;
  }
  const size_t taken = std::min(count, DiskRoom);
  DiskRoom -= taken;
  return DiskFileSystemWrite(file, bytes, taken);
}

}  // namespace supporttest
