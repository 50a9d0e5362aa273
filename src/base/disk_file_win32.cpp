// The disk file on Windows: CreateFileA with create-new and no inheritance, others may only read it
// meanwhile (the log can be looked at while the program runs, as on Linux), written with
// WriteFile (bytes as they are: there is no text mode here, so a log line keeps its one CR LF).
// A kernel handle fits in 32 bits on 64-bit Windows too, so it travels as the int of disk_file.h.
// A creation or a write that fails sets errno from the system's error (a full disk is ENOSPC, as on Linux),
// so that the note at the end of the run names it the same way.
#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "base/disk_file.h"

namespace {

HANDLE HandleOf(int file) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file));
}

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
      return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
      return EINVAL;
    default:
      return EIO;
  }
}

}  // namespace

int DiskFileCreateNew(const char* path) {
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesA(path);
    // A folder of that name refuses with "access denied"; say what it is, as on Linux.
    errno = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR
                                                                                             : ErrnoOf(error);
    return -1;
  }
  return static_cast<int>(reinterpret_cast<intptr_t>(file));
}

ptrdiff_t DiskFileSystemWrite(int file, const void* bytes, size_t count) {
  const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  DWORD written = 0;
  if (!WriteFile(HandleOf(file), bytes, chunk, &written, nullptr)) {
    errno = ErrnoOf(GetLastError());
    return -1;
  }
  return static_cast<ptrdiff_t>(written);
}

bool DiskFileTruncate(int file, uint64_t length) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(length);
  return SetFilePointerEx(HandleOf(file), at, nullptr, FILE_BEGIN) && SetEndOfFile(HandleOf(file));
}

void DiskFileWriteAtOnce(int file, const void* bytes, size_t count) {
  if (file < 0) return;
  DWORD written = 0;
  WriteFile(HandleOf(file), bytes, static_cast<DWORD>(count), &written, nullptr);
}

int64_t DiskFileOffset(int file) {
  if (file < 0) return -1;
  LARGE_INTEGER zero, at;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(HandleOf(file), zero, &at, FILE_CURRENT)) return -1;
  return static_cast<int64_t>(at.QuadPart);
}

void DiskFileClose(int file) {
  if (file >= 0) CloseHandle(HandleOf(file));
}
