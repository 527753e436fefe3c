// The quoting of the report writer: a table of text cells made from the input
// is written with report_csv_text, then read back as a translation file
// (every column text) and must give the same names and cells. The first byte
// chooses 2 to 5 columns; the rest, split at NUL bytes, gives the header and
// then the cells row by row. With two columns or more a line always holds a
// separator, so no row can be mistaken for a blank line. A header with an
// empty or repeated name (which the reader renames) is replaced by c0, c1...
// The table is written once without and once with a row label.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_reference.h"
#include "ledger/input_csv.h"
#include "output/report_csv.h"
#include "table/error.h"

namespace {

using fuzz::check;

constexpr const char* kLabelName = "#row";

// `values` holds the texts of each column as they were put into the table.
void round_trip(const tarvek::Table& table, const std::vector<std::vector<std::string>>& values, bool write_label,
                fuzz::MemFile& file) {
  const char* what = write_label ? "report with label" : "report";
  std::string text;
  try {
    text = tarvek::report_csv_text(table, write_label);
  } catch (const tarvek::Error& e) {
    fuzz::fail(std::string(what) + ": unexpected error: " + e.what());
  }

  std::vector<fuzz::ExpectedColumn> want;
  auto add = [&](const std::string& name, const std::vector<std::string>& values) {
    fuzz::ExpectedColumn c;
    c.name = name;
    for (const std::string& v : values) c.cells.push_back(tarvek::Cell::of_text(v));
    want.push_back(std::move(c));
  };
  if (write_label) add(table.label->name, table.label->values);
  for (std::size_t c = 0; c < table.cols(); ++c) add(table.columns[c].name, values[c]);

  std::vector<fuzz::Record> records;
  check(fuzz::reference_split(text, records), std::string(what) + ": quoted field not closed");
  check(records.size() == table.rows() + 1, std::string(what) + ": " + std::to_string(records.size()) +
                                                " lines for " + std::to_string(table.rows()) + " rows");
  check(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0,
        std::string(what) + ": the last line does not end with CR LF");

  file.write(text);
  try {
    fuzz::compare_table(tarvek::read_translation_file(file.path()), want, what);
  } catch (const tarvek::Error& e) {
    fuzz::fail(std::string(what) + ": read back: unexpected error: " + e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemFile file("report.csv");
  if (size == 0) return 0;
  const std::size_t ncols = 2 + data[0] % 4;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> cells;
  for (std::size_t b = 0; b < bytes.size();) {
    std::size_t e = bytes.find('\0', b);
    if (e == std::string_view::npos) e = bytes.size();
    cells.emplace_back(bytes.substr(b, e - b));
    b = e + 1;
  }
  while (cells.size() < ncols || cells.size() % ncols != 0) cells.emplace_back();

  std::vector<std::string> names(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(ncols));
  std::set<std::string> distinct(names.begin(), names.end());
  bool usable = distinct.size() == ncols && distinct.count("") == 0;
  if (!usable)
    for (std::size_t c = 0; c < ncols; ++c) names[c] = "c" + std::to_string(c);

  tarvek::Table table;
  const std::size_t rows = cells.size() / ncols - 1;
  std::vector<std::vector<std::string>> values(ncols);
  for (std::size_t c = 0; c < ncols; ++c) {
    for (std::size_t r = 0; r < rows; ++r) values[c].push_back(cells[(r + 1) * ncols + c]);
    table.columns.push_back(tarvek::Column::of_texts(names[c], values[c]));
  }
  round_trip(table, values, false, file);

  // The label takes the last column's texts, in reverse row order.
  if (std::find(names.begin(), names.end(), kLabelName) == names.end()) {
    tarvek::RowLabel label;
    label.name = kLabelName;
    label.values.assign(values.back().rbegin(), values.back().rend());
    table.label = std::move(label);
    round_trip(table, values, true, file);
  }
  return 0;
}
