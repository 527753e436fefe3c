// Rows grouped by the texts of some key columns, for the sums that the debug
// report and the export records make per key: keys become ranks once, and
// the rows are ordered by integers instead of by texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "table/column.h"

namespace tarvek {

// Groups in ascending text order of their keys (first key column first, then
// the next); the rows of a group in row order. Group g holds
// rows[starts[g]] up to rows[starts[g + 1]] (exclusive).
struct TextGroups {
  std::vector<std::uint32_t> rows;
  std::vector<std::size_t> starts;  // one more than there are groups
  std::size_t size() const { return starts.size() - 1; }
};

// Groups the rows where `include` is non-zero (every row when it is empty);
// a row with a missing key is left out. Key columns must be Text columns of
// `rows` rows; throws Error for a column of another kind.
TextGroups group_by_texts(const std::vector<const Column*>& keys, std::size_t rows,
                          const std::vector<std::uint8_t>& include = {});

}  // namespace tarvek
