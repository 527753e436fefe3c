#include "driver/allocator.h"

#include <malloc.h>

namespace tarvek {

void keep_freed_memory() {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);     // large blocks from the heap, not fresh mappings
  mallopt(M_TRIM_THRESHOLD, 256 << 20);  // and kept when freed
}

}  // namespace tarvek
