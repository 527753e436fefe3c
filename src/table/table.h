// The in-memory table every stage of the pipeline works on: ordered named
// columns (table/column.h) over ordered rows, with an optional row label (the
// key of a pivot or a group sum).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/column.h"

namespace tarvek {

struct RowLabel {
  std::string name;  // written as the first header field where labels are written
  std::vector<std::string> values;
};

class Table {
 public:
  std::vector<Column> columns;
  std::optional<RowLabel> label;

  std::size_t rows() const { return columns.empty() ? (label ? label->values.size() : 0) : columns.front().size(); }
  std::size_t cols() const { return columns.size(); }

  // Lookup by exact name. `find` returns nullptr when absent; `at` throws an
  // Error naming the column and `what` (the file or step that needed it).
  Column* find(std::string_view name);
  const Column* find(std::string_view name) const;
  Column& at(std::string_view name, std::string_view what = {});
  const Column& at(std::string_view name, std::string_view what = {}) const;
  std::vector<std::string> names() const;

  // Rows in the given order (labels follow their rows).
  template <class Index>
  Table take(const std::vector<Index>& rows) const;
  Table filter(const std::vector<std::uint8_t>& keep) const;
  void add(Column c);  // appends a column; its size must match
  // Gives the Text columns copies of their pools, shared where the pools
  // were: the table then reads no text that another table can add to, and
  // another thread may read it while the pools it came from grow.
  void copy_text_pools();
};

}  // namespace tarvek
