// The number grammar of the input reader. The input is split at line feeds
// into cells, each written quoted (so that every byte reaches the grammar)
// as one row of a one-column file. Checks:
// - the column's kind and every cell against the reference grammar (values
//   from the C library's strtod), read once with whole numbers allowed and
//   once with the column forced to doubles;
// - every double the reader gives, written with number_text and ',' and read
//   again, is the same double bit for bit; whole numbers likewise as digits;
// - number_text's own form: exponent form exactly outside 1e-4 <= |x| < 1e16.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_reference.h"
#include "ledger/input_csv.h"
#include "table/error.h"
#include "table/number_text.h"

namespace {

using fuzz::check;
using fuzz::show;

std::string quoted_file(const std::vector<std::string>& cells) {
  std::string out = "x\r\n";
  for (const std::string& c : cells) {
    out += '"';
    for (char ch : c) {
      if (ch == '"') out += '"';
      out += ch;
    }
    out += "\"\r\n";
  }
  return out;
}

tarvek::Table read_column(const fuzz::MemFile& file, bool force_double) {
  tarvek::InputOptions options;
  if (force_double) options.always_double = {"x"};
  return tarvek::read_input_csv(file.path(), options);
}

void check_number_text_form(double d, const std::string& text) {
  const double a = std::fabs(d);
  const bool exponent_form = std::isfinite(d) && a != 0.0 && (a < 1e-4 || a >= 1e16);
  check((text.find('e') != std::string::npos) == exponent_form,
        "number_text " + show(text) + " has the wrong form for its magnitude");
  check(text.find('.') == std::string::npos, "number_text " + show(text) + " holds a point with ',' asked");
  fuzz::Classified c = fuzz::classify(text);
  check(c.cls == fuzz::Class::Number && fuzz::same_double(c.value, d),
        "number_text " + show(text) + " does not read back as the same number under the grammar");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemFile file("numbers.csv"), again("again.csv");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> cells;
  for (std::size_t b = 0;;) {
    std::size_t e = bytes.find('\n', b);
    cells.emplace_back(bytes.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
    if (e == std::string_view::npos) break;
    b = e + 1;
  }
  file.write(quoted_file(cells));

  for (bool force_double : {false, true}) {
    const fuzz::ExpectedColumn want = fuzz::infer_expected("x", cells, force_double);
    const char* what = force_double ? "column forced to doubles" : "inferred column";
    tarvek::Table t;
    try {
      t = read_column(file, force_double);
    } catch (const tarvek::Error& e) {
      fuzz::fail(std::string(what) + ": unexpected error: " + e.what());
    }
    fuzz::compare_table(t, {want}, what);
    const tarvek::Column& col = t.columns[0];

    // Written back and read again.
    std::vector<std::string> texts;
    std::vector<tarvek::Cell> values;
    for (std::size_t r = 0; r < col.size(); ++r) {
      tarvek::Cell c = col.cell(r);
      if (c.kind == tarvek::CellKind::Double) {
        texts.push_back(tarvek::number_text(c.d, ','));
        check_number_text_form(c.d, texts.back());
      } else if (c.kind == tarvek::CellKind::Int) {
        texts.push_back(std::to_string(c.i));
      } else {
        continue;
      }
      values.push_back(c);
    }
    if (texts.empty()) continue;
    again.write(quoted_file(texts));
    tarvek::Table back;
    try {
      back = read_column(again, force_double);
    } catch (const tarvek::Error& e) {
      fuzz::fail(std::string(what) + ": written numbers: unexpected error: " + e.what());
    }
    const tarvek::Column& bc = back.columns[0];
    check(bc.size() == values.size(), std::string(what) + ": written numbers: row count changed");
    for (std::size_t r = 0; r < values.size(); ++r) {
      tarvek::Cell got = bc.cell(r);
      check(fuzz::same_cell(got, values[r]), std::string(what) + ": " + fuzz::cell_text(values[r]) +
                                                 " written as " + show(texts[r]) + " reads back as " +
                                                 fuzz::cell_text(got));
    }
  }
  return 0;
}
