#include "output/report_csv.h"

#include <charconv>

#include "output/atomic_file.h"
#include "table/error.h"
#include "table/number_text.h"

namespace tarvek {

namespace {

void append_field(std::string& out, std::string_view text) {
  if (text.find_first_of(";\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_int(std::string& out, std::int64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

// Number texts hold digits, ',', 'e', signs or "inf": never a character that
// needs quotes.
void append_double(std::string& out, double v) { append_number_text(out, v, ','); }

// `ints_as_doubles`: a whole number is written the way doubles are.
void append_cell(std::string& out, const CellView& c, bool ints_as_doubles) {
  switch (c.kind) {
    case CellKind::Missing: break;
    case CellKind::Text: append_field(out, c.text); break;
    case CellKind::Int:
      if (ints_as_doubles) append_double(out, static_cast<double>(c.i));
      else append_int(out, c.i);
      break;
    case CellKind::Double: append_double(out, c.d); break;
    case CellKind::Flag: out += c.b ? "True" : "False"; break;
  }
}

}  // namespace

std::string csv_field(std::string_view text) {
  std::string out;
  append_field(out, text);
  return out;
}

std::string report_csv_text(const Table& table, bool write_label) {
  const std::size_t rows = table.rows();
  if (write_label) {
    if (!table.label) throw Error("report table: no row label to write");
    if (table.label->values.size() != rows)
      throw Error("report table: row label '" + table.label->name + "' has " +
                  std::to_string(table.label->values.size()) + " values for " + std::to_string(rows) + " rows");
  }
  for (const Column& col : table.columns)
    if (col.size() != rows)
      throw Error("report table: column '" + col.name + "' has " + std::to_string(col.size()) + " cells for " +
                  std::to_string(rows) + " rows");

  // A whole-number column with a gap cannot hold the gap as a whole number,
  // so the whole column is shown the way floating-point columns are.
  std::vector<bool> ints_as_doubles;
  ints_as_doubles.reserve(table.cols());
  for (const Column& col : table.columns) ints_as_doubles.push_back(col.kind() == ColumnKind::Int && col.has_missing());

  std::string out;
  // Some eight bytes a cell: one reservation spares most regrowth.
  out.reserve(64 + (rows + 1) * (table.cols() + 1) * 8);
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (write_label) {
    separate();
    append_field(out, table.label->name);
  }
  for (const Column& col : table.columns) {
    separate();
    append_field(out, col.name);
  }
  out += "\r\n";

  for (std::size_t r = 0; r < rows; ++r) {
    first = true;
    if (write_label) {
      separate();
      append_field(out, table.label->values[r]);
    }
    for (std::size_t c = 0; c < table.cols(); ++c) {
      separate();
      append_cell(out, table.columns[c].view(r), ints_as_doubles[c]);
    }
    out += "\r\n";
  }
  return out;
}

void write_report_csv(const Table& table, const std::string& path, bool write_label) {
  write_file_atomically(path, report_csv_text(table, write_label));
}

}  // namespace tarvek
