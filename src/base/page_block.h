// Page blocks: the work storage of every computation.
//
// A page block is zero-filled, committed read-write memory taken from the operating system and
// given back whole. A request that the machine cannot really give (weighed against the memory that
// is available now) is refused with nullptr at once, so that callers take their "insufficient
// storage" path instead of the process being killed later when the pages are touched.
//
// Test builds (QUADREL_GUARD_PAGES) place an inaccessible guard page directly after the end of every
// block, the block's end aligned to it, so that an overrun of a work area faults at its first word.
#pragma once

#include <cstddef>
#include <cstdint>

// Returns a zero-filled block of `bytes` bytes (4-byte aligned at least; 4096-byte aligned outside
// test builds), or nullptr when the request is refused. A request of 0 bytes is refused.
void* PageBlockAlloc(size_t bytes);

// The same block with its pages made when first touched, by the thread that touches them, on huge
// pages where the system gives them: the threads that will use a large block populate it together.
// It is weighed and refused as PageBlockAlloc's, and reads as zero-filled all the same.
void* PageBlockAllocOnTouch(size_t bytes);

// Gives a block back whole. nullptr is ignored.
void PageBlockFree(void* block);

// The memory a block of `bytes` takes: whole pages (and its guard page in test builds).
size_t PageBlockFootprint(size_t bytes);

// Whether a request of `bytes` would be granted now, weighed on figures read afresh and against the
// address space left, without taking anything (the refusal hook below is not asked: this is no
// request). For storage that must stay within reach while other blocks are taken beside it.
bool PageBlockWouldGrant(size_t bytes);

// Bytes of memory a request may take now: what the machine still has available, or less when the
// process's memory control groups (its own and those above it) leave it less room.
size_t PageBlockAvailableBytes();

// Test seam: the control groups are read from a fake tree under root (root/proc/self/cgroup,
// root/sys/fs/cgroup/...); nullptr reads the machine's own again. The next request reads afresh.
void SetPageBlockCgroupRoot(const char* root);

// Test seam: while a refusal hook is installed, every request for which it returns true is refused.
// nullptr removes the hook.
using PageBlockRefusalHook = bool (*)(size_t bytes);
void SetPageBlockRefusalHook(PageBlockRefusalHook hook);

// Test seam: while installed, the figure that requests are weighed against comes from this source
// instead of the machine, read when and as the machine's would be. nullptr restores the machine's
// figure; either way the next request reads the figure afresh. The source is called while page
// blocks are locked: of them it may ask PageBlockBytesOutstanding alone.
using PageBlockAvailableSource = size_t (*)();
void SetPageBlockAvailableSource(PageBlockAvailableSource source);

// Blocks handed out and not yet given back (tests check that every path releases its block).
size_t PageBlocksOutstanding();
// The pages of the blocks handed out and not yet given back: the sum of their footprints.
size_t PageBlockBytesOutstanding();
