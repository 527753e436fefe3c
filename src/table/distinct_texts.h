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
#include "table/pool_order.h"

namespace tarvek {

// Maps rows of a column to f(text, row), calling f once per distinct text:
// at the first row asked for that holds it, so that texts are met in the
// order the caller walks the rows, and an error thrown by f names that row.
// In a column of another kind than Text, f runs for every row asked for.
// A row whose cell holds no text (missing, or a number in a mixed column)
// throws the Error of Column::text_at. The column must outlive the map and
// keep its rows; their codes may be rewritten in place meanwhile, as long as
// each row is asked for before its code changes.
template <class F>
class DistinctTextMap {
 public:
  using Result = std::decay_t<std::invoke_result_t<F&, std::string_view, std::size_t>>;

  DistinctTextMap(const Column& column, F f) : column_(column), f_(std::move(f)) {
    if (column.kind() != ColumnKind::Text) return;
    codes_ = column.codes().data();
    if (!column.missing_marks().empty()) missing_ = column.missing_marks().data();
    slots_.resize(column.pool_size());
  }

  // f's result for the text of `row`.
  Result operator()(std::size_t row) {
    if (codes_ == nullptr || (missing_ != nullptr && missing_[row] != 0)) return f_(column_.text_at(row), row);
    return result_of(codes_[row], row);
  }

 private:
  const Result& result_of(std::uint32_t code, std::size_t row) {
    Slot& slot = slots_[code];
    if (!slot.known) {
      slot.result = f_(column_.text_of_code(code), row);
      slot.known = true;
    }
    return slot.result;
  }

  struct Slot {
    Result result{};
    bool known = false;  // result holds f's result
  };
  const Column& column_;
  F f_;
  // Set for a Text column, whose codes and marks stay in place while the map
  // lives (rows are neither added nor removed).
  const std::uint32_t* codes_ = nullptr;
  const std::uint8_t* missing_ = nullptr;  // null when no cell is missing
  std::vector<Slot> slots_;                 // by code
};

// The rank of every code of a Text column's pool in text order: comparing
// ranks compares the texts, so rows can be ordered by integers.
// Throws Error for a column of another kind.
inline std::vector<std::uint32_t> text_ranks(const Column& column) { return sort_pool(column.pool().get()).rank; }

}  // namespace tarvek
