#include "driver/allocator.h"

#include <malloc.h>

namespace tarvek {

void tune_allocator() {
  // A second thread's own heap would keep its blocks apart from the memory
  // the main thread frees and reuses.
  mallopt(M_ARENA_MAX, 1);
  // Tables and texts: mapped on their own, so that each goes back whole
  // when freed and leaves no hole that a larger one does not fit. The
  // columns of a month's working table (some hundred kilobytes each) count:
  // from the heap, they leave holes that grow the process month by month.
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);  // small blocks' memory kept when freed
}

}  // namespace tarvek
