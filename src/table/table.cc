/*
 * Looks up columns by a linear search, selects rows and takes in columns of matching length.
 * Filtering turns its flags into row indices and hands them to the same selection that callers can
 * use directly, so cells and labels are picked by one list of rows.
 */
#include "table/table.h"

#include <algorithm>

#include "table/error.h"

namespace tarvek {

Column* Table::find(std::string_view name) {
  for (Column& c : columns)
    if (c.name == name) return &c;
  return nullptr;
}
const Column* Table::find(std::string_view name) const {
  for (const Column& c : columns)
    if (c.name == name) return &c;
  return nullptr;
}
Column& Table::at(std::string_view name, std::string_view what) {
  // The const removed here was only added by the inner cast, since this overload runs on a table
  // that is not const.
  return const_cast<Column&>(static_cast<const Table*>(this)->at(name, what));
}
const Column& Table::at(std::string_view name, std::string_view what) const {
  if (const Column* c = find(name)) return *c;
  std::string msg = "missing column '" + std::string(name) + "'";
  if (!what.empty()) msg += " in " + std::string(what);
  throw Error(msg);
}

void Table::copy_text_pools() {
  // Pairs each original pool with its copy, so columns that shared a pool share the copy too.
  std::vector<std::pair<const TextPool*, std::shared_ptr<TextPool>>> copies;
  for (Column& c : columns) {
    if (c.kind() != ColumnKind::Text || !c.pool()) continue;
    const TextPool* from = c.pool().get();
    auto it = std::find_if(copies.begin(), copies.end(), [&](const auto& copy) { return copy.first == from; });
    if (it == copies.end()) it = copies.insert(copies.end(), {from, from->copy()});
    c.replace_pool(it->second);
  }
}

std::vector<std::string> Table::names() const {
  std::vector<std::string> out;
  for (const Column& c : columns) out.push_back(c.name);
  return out;
}

template <class Index>
Table Table::take(const std::vector<Index>& rows) const {
  Table out;
  for (const Column& c : columns) out.columns.push_back(c.take(rows));
  if (label) {
    RowLabel l{label->name, {}};
    l.values.reserve(rows.size());
    for (Index r : rows) l.values.push_back(label->values[r]);
    out.label = std::move(l);
  }
  return out;
}

// The template's body is in this source file, so other files can link only against these two index
// types.
template Table Table::take(const std::vector<std::size_t>& rows) const;
template Table Table::take(const std::vector<std::uint32_t>& rows) const;

Table Table::filter(const std::vector<std::uint8_t>& keep) const {
  std::vector<std::size_t> rows;
  // Flags 1, 0, 1 select rows 0 and 2; rows past the end of a short `keep` are left out.
  for (std::size_t r = 0; r < keep.size(); ++r)
    if (keep[r]) rows.push_back(r);
  return take(rows);
}

void Table::add(Column c) {
  // The first column is taken at any length, because rows() reads the count from it.
  if (!columns.empty() && c.size() != rows())
    throw Error("column '" + c.name + "' has " + std::to_string(c.size()) + " cells, table has " +
                std::to_string(rows()) + " rows");
  columns.push_back(std::move(c));
}

}  // namespace tarvek
