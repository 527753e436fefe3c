#include <windows.h>


#include "platform/memory.h"

namespace tarvek::platform {

// Windows gives large pages only to a program with the right to lock
// memory, and only when it asks for them at the allocation: no hint.
void advise_huge_pages(const void*, std::size_t) {}

// The heap of the C runtime takes no such settings.
void tune_allocator() {}

void fit_allocator_to_input(std::size_t) {}

void fit_allocator_to_months(std::size_t) {}

char* map_pages(std::size_t bytes) {
  return static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void unmap_pages(char* data, std::size_t) { VirtualFree(data, 0, MEM_RELEASE); }

}  // namespace tarvek::platform
