#include "base/disk_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int DiskFileCreateNew(const char* path) {
  int file;
  do {
    file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  } while (file < 0 && errno == EINTR);
  return file;
}

void DiskFileWrite(int file, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t written = write(file, p, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    p += written;
    count -= static_cast<size_t>(written);
  }
}

void DiskFileClose(int file) {
  if (file >= 0) close(file);
}
