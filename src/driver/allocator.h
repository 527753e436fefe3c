// Memory of large tables stays with the process once freed: the next month
// (or file) reuses it instead of faulting fresh pages in again, which costs
// more here than the parsing itself.
#pragma once

namespace tarvek {

// Tells the allocator to take large blocks from the heap and to keep freed
// memory for reuse; call once at program start. Never fails.
void keep_freed_memory();

// While one lives, large blocks are mapped on their own and go back to the
// system when freed; afterwards freed memory is kept again. For a phase whose
// large blocks are freed in an order that would leave holes in the heap
// (reading one file after the other).
class FreedMemoryReturned {
 public:
  FreedMemoryReturned();
  ~FreedMemoryReturned();
  FreedMemoryReturned(const FreedMemoryReturned&) = delete;
  FreedMemoryReturned& operator=(const FreedMemoryReturned&) = delete;
};

}  // namespace tarvek
