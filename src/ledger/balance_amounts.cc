/*
 * Adds up the debit and credit cells of each balance row, once for money and once for quantity,
 * and keeps the cent-rounded sums for later lookup. take_from_file makes room in the state bytes,
 * has append_kind fill one kind at a time, then strips the amount columns from the table. A text
 * cell does not stop the reading: its message is stored under the row and thrown by not_in_cents
 * when that amount is asked for.
 */
#include "ledger/balance_amounts.h"

#include <cmath>
#include <cstdint>

#include "ledger/balance_join.h"
#include "table/error.h"

namespace tarvek {

double whole_cents(double x) { return std::nearbyint(x * 100.0); }

double round_cents(double x) { return whole_cents(x) / 100.0; }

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
  // Must come before append_kind, which sets bits by row index; a byte left at 0 means both
  // amounts are plain cents.
  state_.resize(first_row + rows, 0);
  const Column* found[4];
  for (std::size_t i = 0; i < 4; ++i) {
    found[i] = file.find(kAmountColumns[i]);
    if (found[i] != nullptr && !present_.find(kAmountColumns[i]))
      present_.add(Column(std::string(kAmountColumns[i]), ColumnKind::Double));
  }
  append_kind(found[0], found[1], first_row, origin, kMoney, rows);
  append_kind(found[2], found[3], first_row, origin, kQuantity, rows);
  // The pointers in found lead into file.columns, so the columns are moved out only after both
  // kinds are read.
  std::vector<Column> kept;
  for (Column& c : file.columns)
    if (!is_amount_column(c.name))
      kept.push_back(std::move(c));
  file.columns = std::move(kept);
}

void BalanceAmounts::append_kind(const Column* debit, const Column* credit, std::size_t first_row,
                                 const RowOrigin& origin, Kind kind, std::size_t rows) {
  cents_[kind].resize(first_row + rows, 0);
  const int shift = kind == kQuantity ? kQuantityShift : 0;
  // Both kinds share one byte per row: missing money (1) with a wide quantity (4 << 3 = 32) gives
  // 33.
  auto mark = [&](std::size_t r, std::uint8_t bits) { state_[first_row + r] |= static_cast<std::uint8_t>(bits << shift); };
  if (debit != nullptr && credit != nullptr && debit->kind() == ColumnKind::Double &&
      credit->kind() == ColumnKind::Double) {  // the usual case: no text, no absent column
    const std::vector<double>& a = debit->doubles();
    const std::vector<double>& b = credit->doubles();
    for (std::size_t r = 0; r < rows; ++r) {
      if (debit->is_missing(r) || credit->is_missing(r)) mark(r, kMissing);
      else keep(first_row + r, kind, a[r] + b[r]);
    }
    return;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    // Caught row by row, so that one text cell costs only its own row and kind.
    try {
      // Both cells are read, the debit first: a text in either is an error
      // even where the other is missing.
      std::optional<double> x = number_cell(debit, r, first_row + r, origin);
      std::optional<double> y = number_cell(credit, r, first_row + r, origin);
      if (x && y) keep(first_row + r, kind, *x + *y);
      else mark(r, kMissing);
    } catch (const Error& e) {
      mark(r, kError);
      errors_.emplace((first_row + r) * 2 + kind, e.what());
    }
  }
}

void BalanceAmounts::keep(std::size_t row, Kind kind, double sum) {
  const double cents = whole_cents(sum);
  // NaN fails both comparisons; -0.0 would come back as 0.0.
  if (cents >= INT32_MIN && cents <= INT32_MAX && !(cents == 0.0 && std::signbit(cents))) {
    cents_[kind][row] = static_cast<std::int32_t>(cents);
    return;
  }
  // 32 bits of cents reach 21474836.47; a sum of 30000000 goes to wide_ instead, still rounded to
  // cents.
  state_[row] |= static_cast<std::uint8_t>(kWide << (kind == kQuantity ? kQuantityShift : 0));
  wide_[row * 2 + kind] = cents / 100.0;
}

void BalanceAmounts::reserve(std::size_t rows) {
  for (std::vector<std::int32_t>& v : cents_) v.reserve(rows);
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

// For money, bits may still carry the quantity's bits above the low three, which these tests
// ignore. Each row and kind gets at most one of the three marks, so the lookup by row * 2 + kind
// finds its entry.
std::optional<double> BalanceAmounts::not_in_cents(std::size_t row, Kind kind, std::uint8_t bits) const {
  if (bits & kError) throw Error(errors_.at(row * 2 + kind));
  if (bits & kMissing) return std::nullopt;
  return wide_.at(row * 2 + kind);
}

}  // namespace tarvek
