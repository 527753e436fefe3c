#include "driver/allocator.h"

#include <malloc.h>

namespace tarvek {

namespace {

constexpr int kKeptBlocks = 1 << 30;     // any block from the heap, not a fresh mapping
constexpr int kReturnedBlocks = 1 << 20;  // blocks from 1 MiB on mapped on their own

}  // namespace

void keep_freed_memory() {
  // One heap for every thread: a second thread's own heap would keep its
  // large blocks apart from the memory the main thread frees and reuses.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, kKeptBlocks);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);  // and kept when freed
}

FreedMemoryReturned::FreedMemoryReturned() { mallopt(M_MMAP_THRESHOLD, kReturnedBlocks); }

FreedMemoryReturned::~FreedMemoryReturned() { mallopt(M_MMAP_THRESHOLD, kKeptBlocks); }

}  // namespace tarvek
