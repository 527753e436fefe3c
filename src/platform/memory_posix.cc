#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/memory.h"
#include "platform/tuning.h"

namespace tarvek::platform {

namespace {

// The huge pages of x86-64 and of most arm64 kernels.
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

}  // namespace

void advise_huge_pages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (bytes < kHugePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void tune_allocator() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, kAllocatorHeaps);
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMapBlocksFrom));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeepFreedHeapBytes));
  mallopt(M_TOP_PAD, static_cast<int>(kHeapGrowthPadBytes));
#endif
}

void fit_allocator_to_input(std::size_t input_bytes) {
#if defined(__GLIBC__)
  // Room for the run's blocks, grown at once and asked for as huge pages:
  // one fault then brings in 2 MiB where it brought in 4 KiB, and a page
  // fault costs more than filling the page on this kind of machine. The
  // room is only reserved: a page of it is resident once it is touched.
  const std::size_t room = std::min(input_bytes / 100 * kHeapRoomInputPercent, kHeapRoomAtMost);
  if (room >= kHugePage && room <= static_cast<std::size_t>(INT_MAX) / 2 &&
      mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * room)) == 1) {
    // Below the threshold the block comes from the heap, and freed it stays
    // there (kKeepFreedHeapBytes) for the blocks that come after.
    if (void* block = std::malloc(room)) {
      advise_huge_pages(block, room);
      std::free(block);
    }
    // The files' columns, read now and freed once joined, take their blocks
    // from that room too: mapped on their own, each of their pages would
    // fault by itself.
    if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(room)) == 1) return;
  }
  fit_allocator_to_months(input_bytes);
#else
  (void)input_bytes;
#endif
}

void fit_allocator_to_months(std::size_t input_bytes) {
#if defined(__GLIBC__)
  const std::size_t from = std::clamp(input_bytes / kMapBlocksInputShare, kMapBlocksFrom, kMapBlocksAtMostFrom);
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(from));
#else
  (void)input_bytes;
#endif
}

char* map_pages(std::size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

void unmap_pages(char* data, std::size_t bytes) { ::munmap(data, bytes); }

}  // namespace tarvek::platform
