// The input reader on arbitrary bytes, read as a translation file and as a
// balance file (once more through a buffer of a few bytes, so that records
// straddle the pieces), against the reference model of the dialect. When the
// bytes hold a NUL, the parts before and after it are also read as two
// balance files and joined.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_reference.h"
#include "ledger/balance_rows.h"
#include "ledger/input_csv.h"
#include "table/error.h"
#include "table/names.h"

namespace {

using fuzz::check;
using fuzz::ExpectedColumn;

const std::vector<std::string>& amount_names() {
  static const std::vector<std::string> names = {
      std::string(tarvek::names::kDebitAmount), std::string(tarvek::names::kCreditAmount),
      std::string(tarvek::names::kDebitQuantity), std::string(tarvek::names::kCreditQuantity)};
  return names;
}

// A balance file needs these columns in its header.
const std::vector<std::string>& key_names() {
  static const std::vector<std::string> names = {std::string(tarvek::names::kDealerAccount),
                                                 std::string(tarvek::names::kBookkeepPeriod)};
  return names;
}

bool is_amount(const std::string& name) {
  for (const std::string& n : amount_names())
    if (n == name) return true;
  return false;
}

// Reads the file with `read` and compares with the model; returns whether the
// model accepts the bytes (and so a table was read).
template <class Read>
bool read_and_compare(Read read, const std::string& path, std::string_view bytes, std::size_t text_columns,
                      const std::vector<std::string>& always_double, const std::vector<std::string>& required,
                      const char* what, std::vector<ExpectedColumn>& want) {
  const bool valid = fuzz::expected_table(bytes, text_columns, always_double, want, required);
  try {
    tarvek::Table t = read(path);
    check(valid, std::string(what) + ": read without error, the model rejects the file");
    fuzz::compare_table(t, want, what);
  } catch (const tarvek::Error& e) {
    check(!valid, std::string(what) + ": unexpected error: " + e.what());
    check(std::string_view(e.what()).find('\n') == std::string_view::npos,
          std::string(what) + ": error message has more than one line");
  }
  return valid;
}

// The join of balance tables by the rules of the balance rows: columns united
// by name in order of first appearance; kinds: same everywhere stays, numbers
// of both kinds give Double, numbers meeting texts give Mixed, Int with a gap
// or an amount name gives Double; cells of a file lacking a column missing.
std::vector<ExpectedColumn> expected_join(const std::vector<std::vector<ExpectedColumn>>& files) {
  using tarvek::Cell;
  using tarvek::CellKind;
  using tarvek::ColumnKind;
  std::vector<std::string> order;
  for (const auto& f : files)
    for (const ExpectedColumn& c : f) {
      bool seen = false;
      for (const std::string& n : order) seen = seen || n == c.name;
      if (!seen) order.push_back(c.name);
    }
  std::vector<ExpectedColumn> out;
  for (const std::string& name : order) {
    std::vector<const ExpectedColumn*> parts;
    bool absent = false;
    for (const auto& f : files) {
      const ExpectedColumn* found = nullptr;
      for (const ExpectedColumn& c : f)
        if (c.name == name && found == nullptr) found = &c;
      parts.push_back(found);
      absent = absent || found == nullptr;
    }
    bool same = true, numbers = true;
    const ExpectedColumn* first = nullptr;
    for (const ExpectedColumn* p : parts) {
      if (p == nullptr) continue;
      if (first == nullptr) first = p;
      same = same && p->kind == first->kind;
      numbers = numbers && (p->kind == ColumnKind::Int || p->kind == ColumnKind::Double);
    }
    ExpectedColumn col;
    col.name = name;
    col.kind = same ? first->kind : numbers ? ColumnKind::Double : ColumnKind::Mixed;
    if (col.kind == ColumnKind::Int && (absent || is_amount(name))) col.kind = ColumnKind::Double;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::size_t rows = files[i].empty() ? 0 : files[i][0].cells.size();
      for (std::size_t r = 0; r < rows; ++r) {
        if (parts[i] == nullptr) {
          col.cells.push_back(Cell::missing());
          continue;
        }
        Cell c = parts[i]->cells[r];
        if (col.kind == ColumnKind::Double && c.kind == CellKind::Int) c = Cell::of_double(static_cast<double>(c.i));
        col.cells.push_back(c);
      }
    }
    out.push_back(std::move(col));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemFile whole("whole.csv"), part_a("a.csv"), part_b("b.csv");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  whole.write(bytes);

  std::vector<ExpectedColumn> want;
  read_and_compare(tarvek::read_translation_file, whole.path(), bytes, 200, {}, {}, "translation file", want);
  read_and_compare([](const std::string& p) { return tarvek::read_balance_file(p); }, whole.path(), bytes, 2,
                   amount_names(), key_names(), "balance file", want);
  tarvek::InputOptions pieces;
  pieces.text_columns = 2;
  pieces.always_double = amount_names();
  pieces.required = key_names();
  pieces.read_buffer_bytes = 1 + size % 13;
  read_and_compare([&](const std::string& p) { return tarvek::read_input_csv(p, pieces); }, whole.path(), bytes, 2,
                   amount_names(), key_names(), "balance file in small pieces", want);

  const std::size_t nul = bytes.find('\0');
  if (nul == std::string_view::npos) return 0;
  const std::string_view a = bytes.substr(0, nul), b = bytes.substr(nul + 1);
  part_a.write(a);
  part_b.write(b);
  std::vector<std::vector<ExpectedColumn>> files(2);
  bool valid_a = fuzz::expected_table(a, 2, amount_names(), files[0], key_names());
  bool valid_b = fuzz::expected_table(b, 2, amount_names(), files[1], key_names());
  try {
    tarvek::Table t = tarvek::read_balance_rows("data", {part_a.path(), part_b.path()});
    check(valid_a && valid_b, "balance rows: joined without error, the model rejects a file");
    fuzz::compare_table(t, expected_join(files), "balance rows");
  } catch (const tarvek::Error& e) {
    check(!(valid_a && valid_b), std::string("balance rows: unexpected error: ") + e.what());
  }
  return 0;
}
