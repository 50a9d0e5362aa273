// The operating system's side of page blocks, for page_block.cpp alone: whole pages of address
// space mapped zero-filled and committed, made inaccessible, given back; the page size; the memory
// the machine has available; a coarse monotonic clock. page_memory.cpp has them on POSIX,
// page_memory_win32.cpp on Windows.
#pragma once

#include <cstddef>
#include <cstdint>

// Zero-filled, committed, read-write pages of `length` bytes (a multiple of the page size), or
// nullptr when the system refuses.
void* PageMemoryMap(size_t length);
// The same pages made only when first touched, by the thread that touches them, and on huge pages
// where the system gives them (so that the threads that will use a large block populate it
// together, and fault once per huge page); nullptr when the system refuses.
void* PageMemoryMapOnTouch(size_t length);
void PageMemoryUnmap(void* base, size_t length);
// Makes `length` bytes at `base` inaccessible; false when the system refuses.
bool PageMemoryProtectNone(void* base, size_t length);
size_t PageMemoryPageSize();
// Whether `length` bytes of address space can be had now (a limit on it, such as ulimit -v, is
// what refuses them): reserved inaccessible, uncommitted, and given back at once.
bool PageMemoryCanReserve(size_t length);
// Bytes the machine has available now (SIZE_MAX when it cannot tell).
size_t PageMemorySystemAvailable();
// Whole seconds of a clock that never goes back (a cheap reading, seconds are all it must tell).
int64_t PageMemorySeconds();
