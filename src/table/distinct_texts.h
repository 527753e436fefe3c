// Work done once per distinct text rather than once per row: a column of
// millions of rows holds a few thousand distinct accounts or period keys,
// and a Text column knows its texts by code.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "table/column.h"

namespace tarvek {

// Maps rows of a column to f(text, row), calling f once per distinct text:
// at the first row asked for that holds it, so that texts are met in the
// order the caller walks the rows, and an error thrown by f names that row.
// In a column of another kind than Text, f runs for every row asked for.
// A row whose cell holds no text (missing, or a number in a mixed column)
// throws the Error of Column::text_at. The column must outlive the map; its
// codes may be rewritten in place meanwhile, as long as each row is asked
// for before its code changes.
template <class F>
class DistinctTextMap {
 public:
  using Result = std::decay_t<std::invoke_result_t<F&, std::string_view, std::size_t>>;

  DistinctTextMap(const Column& column, F f) : column_(column), f_(std::move(f)) {
    if (column.kind() == ColumnKind::Text) {
      codes_ = &column.codes();
      results_.resize(column.pool_size());
      known_.resize(column.pool_size(), 0);
    }
  }

  // f's result for the text of `row`.
  Result operator()(std::size_t row) {
    if (codes_ == nullptr || column_.is_missing(row)) return f_(column_.text_at(row), row);
    const std::uint32_t code = (*codes_)[row];
    if (!known_[code]) {
      results_[code] = f_(column_.text_of_code(code), row);
      known_[code] = 1;
    }
    return results_[code];
  }

 private:
  const Column& column_;
  F f_;
  const std::vector<std::uint32_t>* codes_ = nullptr;  // set for a Text column
  std::vector<Result> results_;                        // by code
  std::vector<std::uint8_t> known_;                    // by code: results_ holds f's result
};

// The rank of every code of a Text column's pool in text order: comparing
// ranks compares the texts, so rows can be ordered by integers.
inline std::vector<std::uint32_t> text_ranks(const Column& column) {
  std::vector<std::uint32_t> order(column.pool_size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return column.text_of_code(a) < column.text_of_code(b); });
  std::vector<std::uint32_t> rank(order.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
  return rank;
}

}  // namespace tarvek
