// The few POSIX file services that quadrel-report's main.cpp uses, on Windows (included there after
// the system headers, in the Windows build only):
// - every file is opened in binary mode and not inherited (O_CLOEXEC stands for both), so that the
//   log's CR LF lines are read as they are and the output is written byte for byte, standard
//   output included;
// - stat, lstat and fstat give the volume serial number as the device and a fold of the file index
//   as the inode (the C library leaves it 0), so that "the output is one of the inputs" is told
//   apart as on POSIX;
// - a temporary file takes the output's name with MoveFileExA: without replacing for a new output,
//   replacing (and written through) with --force;
// - there are no advisory locks: a temporary file left by a killed run is never taken for stale
//   (flock always fails), so it stays until removed by hand.
#pragma once

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#define O_CLOEXEC (O_BINARY | O_NOINHERIT)
#define O_NONBLOCK 0
#define O_NOCTTY 0
#define F_GETFL 3
#define F_SETFL 4

namespace report_win32 {

inline const int kBinaryOutput = _setmode(1, O_BINARY);

inline void Identify(HANDLE file, struct stat* st) {
  BY_HANDLE_FILE_INFORMATION info;
  if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info)) return;
  st->st_dev = info.dwVolumeSerialNumber;
  const uint32_t index = info.nFileIndexLow ^ info.nFileIndexHigh;
  st->st_ino = static_cast<ino_t>(index ^ (index >> 16));
}

inline int Stat(const char* path, struct stat* st) {
  if (::stat(path, st) != 0) return -1;
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  Identify(file, st);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return 0;
}

inline int Fstat(int fd, struct stat* st) {
  if (::fstat(fd, st) != 0) return -1;
  Identify(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), st);
  return 0;
}

inline int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
      return ENOSPC;
    default:
      return EACCES;
  }
}

inline int Move(const char* from, const char* to, DWORD flags) {
  if (MoveFileExA(from, to, flags)) return 0;
  errno = ErrnoOf(GetLastError());
  return -1;
}

// A new file of a unique name made from the template's trailing XXXXXX.
inline int MakeTemporary(char* pattern, int flags) {
  const size_t length = std::strlen(pattern);
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = length - 6; i < length; ++i)
      pattern[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[std::rand() % 36];
    const int fd = _open(pattern, O_CREAT | O_EXCL | O_RDWR | flags, _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace report_win32

#define O_NOFOLLOW 0
#define LOCK_EX 2
#define LOCK_NB 4
inline int flock(int, int) {
  errno = ENOSYS;
  return -1;
}
inline unsigned geteuid() {
  return 0;
}

inline void TakeFileSizeLimitAsWriteError() {}  // no such signal: a write fails by itself
inline int fcntl(int, int, int = 0) {
  return 0;  // O_NONBLOCK is nothing here
}
inline int fchmod(int, int) {
  return 0;  // the new file has the folder's rights
}
inline int fsync(int fd) {
  return _commit(fd);
}
inline int mkostemp(char* pattern, int flags) {
  return report_win32::MakeTemporary(pattern, flags);
}
#define stat(path, st) report_win32::Stat(path, st)
#define lstat(path, st) report_win32::Stat(path, st)
#define fstat(fd, st) report_win32::Fstat(fd, st)
#define rename(from, to) report_win32::Move(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
#define link(from, to) report_win32::Move(from, to, MOVEFILE_WRITE_THROUGH)
