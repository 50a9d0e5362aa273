// The disk file on Windows: CreateFileA with create-new and no inheritance, others may only read it
// meanwhile (the log can be looked at while the program runs, as on Linux), written with
// WriteFile (bytes as they are: there is no text mode here, so a log line keeps its one CR LF).
// A kernel handle fits in 32 bits on 64-bit Windows too, so it travels as the int of disk_file.h.
#include <windows.h>

#include <cstdint>

#include "base/disk_file.h"

namespace {
HANDLE HandleOf(int file) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file));
}
}  // namespace

int DiskFileCreateNew(const char* path) {
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  return static_cast<int>(reinterpret_cast<intptr_t>(file));
}

void DiskFileWrite(int file, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!WriteFile(HandleOf(file), p, chunk, &written, nullptr) || written == 0) return;
    p += written;
    count -= written;
  }
}

void DiskFileClose(int file) {
  if (file >= 0) CloseHandle(HandleOf(file));
}
