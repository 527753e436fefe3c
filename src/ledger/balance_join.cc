#include "ledger/balance_join.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tarvek {

namespace {

bool is_number_kind(ColumnKind k) { return k == ColumnKind::Int || k == ColumnKind::Double; }

// parts[i] is the column in table i, or nullptr where the table lacks it.
ColumnKind joined_kind(const std::vector<Column*>& parts, std::string_view name) {
  bool absent = false, all_same = true, all_numbers = true;
  const Column* first = nullptr;
  for (const Column* c : parts) {
    if (c == nullptr) {
      absent = true;
      continue;
    }
    if (first == nullptr) first = c;
    if (c->kind() != first->kind()) all_same = false;
    if (!is_number_kind(c->kind())) all_numbers = false;
  }
  ColumnKind kind;
  if (all_same) kind = first->kind();
  else if (all_numbers) kind = ColumnKind::Double;
  else kind = ColumnKind::Mixed;
  // Rows of a file that lacks the column are missing, which whole numbers
  // cannot hold; amounts and quantities are doubles in any case.
  if (kind == ColumnKind::Int && (absent || is_amount_column(name))) kind = ColumnKind::Double;
  return kind;
}

// Appends the cells of src (taken apart) to dst, whose kind joined_kind chose.
void append_part(Column& dst, Column& src) {
  const std::size_t n = src.size();
  if (dst.kind() == ColumnKind::Mixed) {
    std::vector<Cell>& cells = dst.mutable_cells();
    for (std::size_t r = 0; r < n; ++r) {
      if (src.kind() == ColumnKind::Mixed) cells.push_back(std::move(src.mutable_cells()[r]));
      else cells.push_back(src.cell(r));
    }
    return;
  }
  if (dst.kind() == ColumnKind::Double && src.kind() == ColumnKind::Int) {
    const std::size_t before = dst.size();
    std::vector<double>& doubles = dst.mutable_doubles();
    for (std::int64_t v : src.ints()) doubles.push_back(static_cast<double>(v));
    const std::vector<std::uint8_t>& marks = src.missing_marks();
    if (marks.empty()) {
      if (!dst.missing_marks().empty()) dst.mutable_missing().resize(before + n, 0);
      return;
    }
    std::vector<std::uint8_t>& missing = dst.mutable_missing();
    missing.resize(before, 0);
    missing.insert(missing.end(), marks.begin(), marks.end());
    return;
  }
  dst.append(src);  // the same kind; texts are re-coded into dst's pool
}

}  // namespace

Table join_balance_tables(std::vector<Table> tables) {
  // Column list: first appearance wins the place.
  std::vector<std::string> order;
  std::unordered_map<std::string, std::size_t> index;
  for (const Table& t : tables)
    for (const Column& c : t.columns)
      if (index.emplace(c.name, order.size()).second) order.push_back(c.name);

  // parts[j][i]: column j in table i, or nullptr.
  std::vector<std::vector<Column*>> parts(order.size(), std::vector<Column*>(tables.size(), nullptr));
  // Counted before any column is taken apart.
  std::vector<std::size_t> rows(tables.size());
  std::size_t total_rows = 0;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    rows[i] = tables[i].rows();
    total_rows += rows[i];
    for (Column& c : tables[i].columns) {
      Column*& slot = parts[index.at(c.name)][i];
      if (slot == nullptr) slot = &c;  // a repeated name in one table: the first counts
    }
  }

  Table out;
  out.columns.reserve(order.size());
  for (std::size_t j = 0; j < order.size(); ++j) {
    Column col(order[j], joined_kind(parts[j], order[j]));
    std::size_t i = 0;
    // The first file's column is taken over whole when its kind stays.
    if (Column* first = parts[j][0]; first != nullptr && first->kind() == col.kind()) {
      col = std::move(*first);
      i = 1;
    }
    if (i < tables.size()) col.reserve(total_rows);
    for (; i < tables.size(); ++i) {
      if (parts[j][i] != nullptr) {
        append_part(col, *parts[j][i]);
        *parts[j][i] = Column();  // its memory goes back at once, not when the join ends
      } else {
        col.append_missing(rows[i]);
      }
    }
    out.columns.push_back(std::move(col));
  }
  return out;
}

}  // namespace tarvek
