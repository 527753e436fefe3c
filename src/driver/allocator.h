// Memory of large tables stays with the process once freed: the next month
// (or file) reuses it instead of faulting fresh pages in again, which costs
// more here than the parsing itself.
#pragma once

namespace tarvek {

// Tells the allocator to take large blocks from the heap and to keep freed
// memory for reuse; call once at program start. Never fails.
void keep_freed_memory();

}  // namespace tarvek
