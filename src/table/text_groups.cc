#include "table/text_groups.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>

#include "platform/tuning.h"
#include "table/distinct_texts.h"
#include "table/error.h"

namespace tarvek {

namespace {

// Positions 0 .. n-1 (of rows with k ranks each) ordered by their k ranks in `key_ranks`, then by position.
std::vector<std::uint32_t> tuple_order(const std::vector<std::uint32_t>& key_ranks, std::size_t k, std::size_t n) {
  std::vector<std::uint32_t> order(n);
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key_of = [&](std::uint32_t i) { return key_ranks.begin() + static_cast<std::ptrdiff_t>(i * k); };
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    auto [pa, pb] = std::mismatch(key_of(a), key_of(a) + k, key_of(b));
    return pa != key_of(a) + k ? *pa < *pb : a < b;
  });
  return order;
}

// The same order when the ranks of a row fit in 64 bits side by side, the
// first key highest: then one integer comparison orders two rows. nullopt
// when they do not fit.
std::optional<std::vector<std::uint32_t>> packed_order(const std::vector<std::uint32_t>& key_ranks, std::size_t k,
                                                       const std::vector<std::vector<std::uint32_t>>& ranks,
                                                       std::size_t n) {
  std::vector<unsigned> widths;
  unsigned total = 0;
  for (const std::vector<std::uint32_t>& r : ranks) {
    widths.push_back(static_cast<unsigned>(std::bit_width(r.size())));  // every rank is below r.size()
    total += widths.back();
  }
  if (total > 64) return std::nullopt;
  auto packed = [&](std::size_t i) {
    std::uint64_t key = 0;
    for (std::size_t j = 0; j < k; ++j) key = (key << widths[j]) | key_ranks[i * k + j];
    return key;
  };
  std::vector<std::uint32_t> order(n);
  if (total <= kCountedKeyBits) {
    // Few keys (the account kinds and classes): counted, which keeps row order.
    std::vector<std::uint32_t> start((std::size_t{1} << total) + 1, 0);
    for (std::size_t i = 0; i < n; ++i) ++start[packed(i) + 1];
    for (std::size_t key = 1; key < start.size(); ++key) start[key] += start[key - 1];
    for (std::size_t i = 0; i < n; ++i) order[start[packed(i)]++] = static_cast<std::uint32_t>(i);
    return order;
  }
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(n);
  for (std::size_t i = 0; i < n; ++i) keyed[i] = {packed(i), static_cast<std::uint32_t>(i)};
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t i = 0; i < n; ++i) order[i] = keyed[i].second;
  return order;
}

}  // namespace

TextGroups group_by_texts(const std::vector<const Column*>& keys, std::size_t rows,
                          const std::vector<std::uint8_t>& include) {
  if (rows >= UINT32_MAX) throw Error("more than 4294967294 rows to group");
  const std::size_t k = keys.size();
  std::vector<std::vector<std::uint32_t>> ranks;
  std::vector<const std::uint32_t*> codes;  // each key's codes, at hand in the loop over rows
  for (const Column* key : keys) {
    ranks.push_back(text_ranks(*key));
    codes.push_back(key->codes().data());
  }

  // The key ranks of the grouped rows, k per row, side by side.
  TextGroups out;
  std::vector<std::uint32_t> key_ranks;
  for (std::size_t r = 0; r < rows; ++r) {
    if (!include.empty() && !include[r]) continue;
    bool missing = false;
    for (const Column* key : keys) missing = missing || key->is_missing(r);
    if (missing) continue;
    for (std::size_t i = 0; i < k; ++i) key_ranks.push_back(ranks[i][codes[i][r]]);
    out.rows.push_back(static_cast<std::uint32_t>(r));
  }
  // Positions compare last, so that a group keeps its rows in row order.
  std::optional<std::vector<std::uint32_t>> packed = packed_order(key_ranks, k, ranks, out.rows.size());
  const std::vector<std::uint32_t> order = packed ? std::move(*packed) : tuple_order(key_ranks, k, out.rows.size());
  auto key_of = [&](std::uint32_t i) { return key_ranks.begin() + static_cast<std::ptrdiff_t>(i * k); };
  auto same_key = [&](std::uint32_t a, std::uint32_t b) { return std::equal(key_of(a), key_of(a) + k, key_of(b)); };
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
