// The disk file of the log: created new only, written through at once, cut back, closed.
#pragma once

#include <cstddef>
#include <cstdint>

// Creates the file for writing only if no file of that name exists (mode 0644, not inherited by
// child processes). Returns its handle, or -1 when it exists or cannot be made, errno then saying
// why (EEXIST, EISDIR for a directory of that name, ENOENT for a missing directory, EACCES, ...).
int DiskFileCreateNew(const char* path);

// Writes the bytes straight to the file (no buffering in the process, so a killed process loses
// nothing already written). A short write is continued. Returns the number of bytes written: count,
// or fewer when the file took no more (a full disk, a size limit, an error), errno then saying why.
size_t DiskFileWrite(int file, const void* bytes, size_t count);

// Cuts the file back to its first `length` bytes; false when it cannot be cut.
bool DiskFileTruncate(int file, uint64_t length);

// One write(2) of the bytes and nothing else: safe inside a signal handler. -1 is ignored.
void DiskFileWriteAtOnce(int file, const void* bytes, size_t count);
// Where the next write goes (the bytes written so far), or -1; safe inside a signal handler.
int64_t DiskFileOffset(int file);

// Closes the file. -1 is ignored.
void DiskFileClose(int file);

// Test seam: the call that puts bytes into the file, in place of the system's write (the same
// contract: the number of bytes taken, or -1 with errno set). nullptr restores the system's.
using DiskFileWriteCall = ptrdiff_t (*)(int file, const void* bytes, size_t count);
void SetDiskFileWriteCall(DiskFileWriteCall call);
// The system's own write of that contract (one call, interruptions retried by the caller), for a
// seam that passes bytes on to the file.
ptrdiff_t DiskFileSystemWrite(int file, const void* bytes, size_t count);
