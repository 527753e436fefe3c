// Plain-text rendering of tables, numbers and name lists for the protocol
// log. Texts in and out are Latin-1 bytes (one byte = one character, so
// widths count bytes); lines are joined with "\n", the log writes CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace tarvek {

// "(rows, cols)", the size text of the protocol log, of a table or of the
// given counts.
std::string size_text(const Table& t);
// The same for the given counts.
std::string size_text(std::size_t rows, std::size_t cols);

struct RenderSettings {
  std::size_t max_rows = 500;  // larger tables show only their first and last 5 rows
  int float_decimals = 2;      // fixed decimals of double cells
};

// A header line and one line per row. The first column holds the row label
// (or the row positions when the table has none) and is left-aligned; every
// other column follows after two spaces, right-aligned. `column_axis`, when
// not empty, names the column axis: the label header becomes
// "<label name>/<column_axis>". A table without rows is one line naming its
// columns.
std::string render_table(const Table& t, const RenderSettings& s = {}, std::string_view column_axis = {});

// Shortest round-trip text with '.' and at least one decimal ("0.0",
// "-12345.67"); from 1e16 on in exponent form ("1e+16"). NaN gives "nan".
std::string render_number(double x);

// "[a, b, c]".
std::string render_names(const std::vector<std::string>& names);

}  // namespace tarvek
