/*
 * Joins tables by rows and orders row positions by key text. Appending walks the destination's
 * columns, so a column that only the source has is ignored.
 */
#include "table/table_ops.h"

#include <algorithm>
#include <numeric>

namespace tarvek {

void append_rows(Table& dst, const Table& src) {
  std::size_t before = dst.rows();
  for (Column& c : dst.columns) {
    if (const Column* s = src.find(c.name)) c.append(*s);
    else
      for (std::size_t r = 0; r < src.rows(); ++r) c.push_missing();
  }
  if (dst.label && src.label)
    dst.label->values.insert(dst.label->values.end(), src.label->values.begin(), src.label->values.end());
  (void)before;
}

// Returns positions, not ranks: keys "b", "a", "b" give 1, 0, 2.
std::vector<std::size_t> stable_order_by(const std::vector<std::string_view>& keys) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

}  // namespace tarvek
