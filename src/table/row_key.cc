/*
 * Appends a cell to the caller's key as a tag byte, the byte length of its value and the value's
 * text. Int and Double cells share one tag, and whole doubles are written as integers, so 3 and
 * 3.0 yield the same bytes.
 */
#include "table/row_key.h"

#include <cmath>
#include <cstring>

#include "table/number_text.h"

namespace tarvek {

namespace {

void append_part(std::string& key, char tag, std::string_view value) {
  key += tag;
  std::size_t n = value.size();
  // The length goes first so that "ab", "c" and "a", "bc" give different keys.
  key.append(reinterpret_cast<const char*>(&n), sizeof n);
  key.append(value);
}

std::string number_key(double d) {
  // The bound keeps the cast within the range of long long; -0.0 becomes "0" like 0.
  if (d == std::floor(d) && std::fabs(d) < 9.2e18) return std::to_string(static_cast<long long>(d));
  return number_text(d, '.');
}

}  // namespace

void append_cell_key(std::string& key, const Column& column, std::size_t row) {
  Cell c = column.cell(row);
  switch (c.kind) {
    case CellKind::Missing: append_part(key, 'M', {}); break;
    case CellKind::Text: append_part(key, 'T', c.text); break;
    case CellKind::Int: append_part(key, 'N', std::to_string(c.i)); break;
    case CellKind::Double: append_part(key, 'N', number_key(c.d)); break;
    case CellKind::Flag: append_part(key, 'F', c.b ? "1" : "0"); break;
  }
}

}  // namespace tarvek
