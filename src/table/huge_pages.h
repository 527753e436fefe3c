// Columns of millions of rows fault their memory in page by page, which
// costs more on this kind of machine than filling it; asking for huge pages
// for a vector's room cuts the faults 512-fold. Small vectors are left alone.
#pragma once

#include <cstddef>
#include <vector>

namespace tarvek {

// Advises the kernel to back the whole 2 MiB pages inside [data, data + bytes)
// with huge pages; does nothing below 2 MiB. Never fails.
void prefer_huge_pages(const void* data, std::size_t bytes);

// The same for the room (capacity) of a vector.
template <class T>
void prefer_huge_pages(const std::vector<T>& v) {
  prefer_huge_pages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace tarvek
