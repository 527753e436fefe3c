#include "table/text_groups.h"

#include <algorithm>

#include "table/distinct_texts.h"
#include "table/error.h"

namespace tarvek {

TextGroups group_by_texts(const std::vector<const Column*>& keys, std::size_t rows,
                          const std::vector<std::uint8_t>& include) {
  if (rows >= UINT32_MAX) throw Error("more than 4294967294 rows to group");
  const std::size_t k = keys.size();
  std::vector<std::vector<std::uint32_t>> ranks;
  for (const Column* key : keys) ranks.push_back(text_ranks(*key));

  // The key ranks of the grouped rows, k per row, side by side.
  TextGroups out;
  std::vector<std::uint32_t> key_ranks;
  for (std::size_t r = 0; r < rows; ++r) {
    if (!include.empty() && !include[r]) continue;
    bool missing = false;
    for (const Column* key : keys) missing = missing || key->is_missing(r);
    if (missing) continue;
    for (std::size_t i = 0; i < k; ++i) key_ranks.push_back(ranks[i][keys[i]->codes()[r]]);
    out.rows.push_back(static_cast<std::uint32_t>(r));
  }
  std::vector<std::uint32_t> order(out.rows.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key_of = [&](std::uint32_t i) { return key_ranks.begin() + static_cast<std::ptrdiff_t>(i * k); };
  auto same_key = [&](std::uint32_t a, std::uint32_t b) { return std::equal(key_of(a), key_of(a) + k, key_of(b)); };
  // Positions compare last, so that a group keeps its rows in row order.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    auto [pa, pb] = std::mismatch(key_of(a), key_of(a) + k, key_of(b));
    return pa != key_of(a) + k ? *pa < *pb : a < b;
  });
  std::vector<std::uint32_t> sorted_rows;
  sorted_rows.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || !same_key(order[i - 1], order[i])) out.starts.push_back(i);
    sorted_rows.push_back(out.rows[order[i]]);
  }
  out.starts.push_back(order.size());
  out.rows = std::move(sorted_rows);
  return out;
}

}  // namespace tarvek
