#include "table/table.h"

#include <sys/mman.h>

namespace tarvek {

void prefer_huge_pages(const void* data, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = 2u << 20;
  if (bytes < 2 * kHuge) return;
  std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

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
  return const_cast<Column&>(static_cast<const Table*>(this)->at(name, what));
}
const Column& Table::at(std::string_view name, std::string_view what) const {
  if (const Column* c = find(name)) return *c;
  std::string msg = "missing column '" + std::string(name) + "'";
  if (!what.empty()) msg += " in " + std::string(what);
  throw Error(msg);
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

template Table Table::take(const std::vector<std::size_t>& rows) const;
template Table Table::take(const std::vector<std::uint32_t>& rows) const;

Table Table::filter(const std::vector<std::uint8_t>& keep) const {
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < keep.size(); ++r)
    if (keep[r]) rows.push_back(r);
  return take(rows);
}

void Table::add(Column c) {
  if (!columns.empty() && c.size() != rows())
    throw Error("column '" + c.name + "' has " + std::to_string(c.size()) + " cells, table has " +
                std::to_string(rows()) + " rows");
  columns.push_back(std::move(c));
}

std::string size_text(std::size_t rows, std::size_t cols) {
  std::string out = "(";
  out += std::to_string(rows);
  out += ", ";
  out += std::to_string(cols);
  out += ')';
  return out;
}
std::string size_text(const Table& t) { return size_text(t.rows(), t.cols()); }

}  // namespace tarvek
