// Writing a run of bytes to the disk file, the same on every system: the system's own single write
// (DiskFileSystemWrite, or the test seam in its place) is called until everything is written, an
// interrupted write is tried again, and a write that takes nothing is a full disk.
#include <cerrno>

#include "base/disk_file.h"

namespace {
DiskFileWriteCall g_write = nullptr;
}  // namespace

size_t DiskFileWrite(int file, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  size_t done = 0;
  while (done < count) {
    const ptrdiff_t written =
        g_write ? g_write(file, p + done, count - done) : DiskFileSystemWrite(file, p + done, count - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return done;
    if (written == 0) {
      errno = ENOSPC;  // a write that takes nothing and names no error: the file is full
      return done;
    }
    done += static_cast<size_t>(written);
  }
  return done;
}

void SetDiskFileWriteCall(DiskFileWriteCall call) {
  g_write = call;
}
