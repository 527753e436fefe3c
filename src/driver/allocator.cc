#include "driver/allocator.h"

#include <malloc.h>

namespace tarvek {

void tune_allocator() {
  // A second thread's own heap would keep its blocks apart from the memory
  // the main thread frees and reuses.
  mallopt(M_ARENA_MAX, 1);
  // Large tables and texts: mapped on their own, so that each goes back
  // whole when freed and leaves no hole that a larger one does not fit.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);  // small blocks' memory kept when freed
}

}  // namespace tarvek
