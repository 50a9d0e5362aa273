// The disk file of the log: created new only, written through at once, closed.
#pragma once

#include <cstddef>

// Creates the file for writing only if no file of that name exists (mode 0644, not inherited by
// child processes). Returns its handle, or -1 when it exists or cannot be made.
int DiskFileCreateNew(const char* path);

// Writes the bytes straight to the file (no buffering in the process, so a killed process loses
// nothing already written). A short write is continued; a failure is not reported.
void DiskFileWrite(int file, const void* bytes, size_t count);

// Closes the file. -1 is ignored.
void DiskFileClose(int file);
