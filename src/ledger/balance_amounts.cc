#include "ledger/balance_amounts.h"

#include <cmath>

#include "ledger/balance_join.h"
#include "table/error.h"

namespace tarvek {

double round_cents(double x) { return std::nearbyint(x * 100.0) / 100.0; }

namespace {

// A cell of an amount or quantity column as a number; texts are an error. A
// file without the column has no cell.
std::optional<double> number_cell(const Column* c, std::size_t row, std::size_t balance_row,
                                  const RowOrigin& origin) {
  if (c == nullptr) return std::nullopt;
  const CellView cell = c->view(row);
  switch (cell.kind) {
    case CellKind::Missing: return std::nullopt;
    case CellKind::Double: return cell.d;
    case CellKind::Int: return static_cast<double>(cell.i);
    default: break;
  }
  throw Error(origin.describe(balance_row) + ": column '" + c->name + "' holds the text '" +
              std::string(cell.text) + "', not a number (decimal mark is ',')");
}

}  // namespace

void BalanceAmounts::take_from_file(Table& file, std::size_t first_row, const RowOrigin& origin) {
  const std::size_t rows = file.rows();
  state_.resize(first_row + rows, 0);
  const Column* found[4];
  for (std::size_t i = 0; i < 4; ++i) {
    found[i] = file.find(kAmountColumns[i]);
    if (found[i] != nullptr && !present_.find(kAmountColumns[i]))
      present_.add(Column(std::string(kAmountColumns[i]), ColumnKind::Double));
  }
  append_kind(found[0], found[1], first_row, origin, kMoney, rows);
  append_kind(found[2], found[3], first_row, origin, kQuantity, rows);
  std::vector<Column> kept;
  for (Column& c : file.columns)
    if (std::find(std::begin(kAmountColumns), std::end(kAmountColumns), c.name) == std::end(kAmountColumns))
      kept.push_back(std::move(c));
  file.columns = std::move(kept);
}

void BalanceAmounts::append_kind(const Column* debit, const Column* credit, std::size_t first_row,
                                 const RowOrigin& origin, Kind kind, std::size_t rows) {
  std::vector<double>& values = values_[kind];
  values.resize(first_row + rows, 0.0);
  const int shift = kind == kQuantity ? 2 : 0;
  auto mark = [&](std::size_t r, std::uint8_t bits) { state_[first_row + r] |= static_cast<std::uint8_t>(bits << shift); };
  if (debit != nullptr && credit != nullptr && debit->kind() == ColumnKind::Double &&
      credit->kind() == ColumnKind::Double) {  // the usual case: no text, no absent column
    const std::vector<double>& a = debit->doubles();
    const std::vector<double>& b = credit->doubles();
    for (std::size_t r = 0; r < rows; ++r) {
      if (debit->is_missing(r) || credit->is_missing(r)) mark(r, kMissing);
      else values[first_row + r] = round_cents(a[r] + b[r]);
    }
    return;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    try {
      // Both cells are read, the debit first: a text in either is an error
      // even where the other is missing.
      std::optional<double> x = number_cell(debit, r, first_row + r, origin);
      std::optional<double> y = number_cell(credit, r, first_row + r, origin);
      if (x && y) values[first_row + r] = round_cents(*x + *y);
      else mark(r, kMissing);
    } catch (const Error& e) {
      mark(r, kError);
      errors_.emplace((first_row + r) * 2 + kind, e.what());
    }
  }
}

void BalanceAmounts::reserve(std::size_t rows) {
  for (std::vector<double>& v : values_) v.reserve(rows);
  state_.reserve(rows);
}

void BalanceAmounts::require_money_columns(std::string_view what) const {
  present_.at(kAmountColumns[0], what);
  present_.at(kAmountColumns[1], what);
}

void BalanceAmounts::require_quantity_columns(std::string_view what) const {
  present_.at(kAmountColumns[2], what);
  present_.at(kAmountColumns[3], what);
}

std::optional<double> BalanceAmounts::missing_or_error(std::size_t row, Kind kind, std::uint8_t bits) const {
  if (bits & kError) throw Error(errors_.at(row * 2 + kind));
  return std::nullopt;
}

}  // namespace tarvek
