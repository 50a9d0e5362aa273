/*
 * Carries out the log's file operations on POSIX calls. Creation and truncation retry here when a
 * signal interrupts them, while an interrupted write is left to the loop in DiskFileWrite.
 */
#include "base/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int DiskFileCreateNew(const char* path) {
  int file;
  do {
    // O_EXCL makes the existence check and the creation one step, so an existing file is never
    // opened.
    file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  } while (file < 0 && errno == EINTR);
  // A directory of that name "exists" too; say what it is, for the note at the end of the run.
  struct stat st;
  if (file < 0 && errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode)) errno = EISDIR;
  return file;
}

ptrdiff_t DiskFileSystemWrite(int file, const void* bytes, size_t count) {
  return write(file, bytes, count);
}

bool DiskFileTruncate(int file, uint64_t length) {
  int result;
  do {
    result = ftruncate(file, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

void DiskFileWriteAtOnce(int file, const void* bytes, size_t count) {
  if (file < 0) return;
  [[maybe_unused]] const ssize_t ignored = write(file, bytes, count);
}

int64_t DiskFileOffset(int file) {
  if (file < 0) return -1;
  // Moving by 0 from the current position only reports it.
  return static_cast<int64_t>(lseek(file, 0, SEEK_CUR));
}

void DiskFileClose(int file) {
  if (file >= 0) close(file);
}
