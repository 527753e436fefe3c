// Small builders for tables in tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "table/table.h"

namespace tarvek::testing {

inline Column texts(std::string name, std::vector<std::string> values) {
  return Column::of_texts(std::move(name), std::move(values));
}

// A double column; nullopt is a missing cell.
inline Column amounts(std::string name, std::vector<std::optional<double>> values) {
  Column c(std::move(name), ColumnKind::Double);
  for (const auto& v : values) {
    if (v) c.push_double(*v);
    else c.push_missing();
  }
  return c;
}

inline Table table(std::vector<Column> columns) {
  Table t;
  for (Column& c : columns) t.add(std::move(c));
  return t;
}

// The rows a pivot takes: an SKR51 account, a period column name and an
// amount (nullopt: missing) per row.
inline Table pivot_input(std::vector<std::string> accounts, std::vector<std::string> periods,
                         std::vector<std::optional<double>> values) {
  return table({texts("Konto_Nr_SKR51", std::move(accounts)), texts("period", std::move(periods)),
                amounts("amount", std::move(values))});
}

inline std::vector<std::string> column_texts(const Table& t, std::string_view name) {
  std::vector<std::string> out;
  const Column& c = t.at(name);
  for (std::size_t r = 0; r < c.size(); ++r) {
    Cell cell = c.cell(r);
    out.push_back(cell.is_missing() ? "<missing>" : cell.text);
  }
  return out;
}

}  // namespace tarvek::testing
