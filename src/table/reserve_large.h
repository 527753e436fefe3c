// Room for the columns of millions of rows. Fresh memory is faulted in page
// by page, which costs more on this kind of machine than filling it; room
// made with reserve_large is asked for as huge pages, 512 times fewer faults.
// Small vectors are left as they are.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/memory.h"

namespace tarvek {

// Reserves room for `n` elements in `v`, as v.reserve(n) does, and asks for
// huge pages for all of its room (which a vector below 2 MiB never gets).
template <class T>
void reserve_large(std::vector<T>& v, std::size_t n) {
  v.reserve(n);
  platform::advise_huge_pages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace tarvek
