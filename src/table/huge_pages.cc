/*
 * Shrinks a memory range inward to 2 MiB boundaries before advising the kernel.
 */
#include "table/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace tarvek {

void prefer_huge_pages(const void* data, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = 2u << 20;
  if (bytes < kHuge) return;
  std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
  // 2 MiB starting at address 1 MiB give first = last = 2 MiB: no whole page, so no call.
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace tarvek
