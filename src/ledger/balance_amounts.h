// The signed amounts of the balance rows, worked out once per run as each
// balance file is read: the money amount (debit plus credit) and the
// quantity amount (debit plus credit quantity), cent-rounded. Only these two
// numbers of a row reach an output, so the four columns are not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "ledger/row_origin.h"
#include "table/table.h"

namespace tarvek {

// Multiply by 100, round half to even: the whole cents of x, as a double.
double whole_cents(double x);
// whole_cents(x) divided by 100.
double round_cents(double x);

class BalanceAmounts {
 public:
  // Takes the amount and quantity columns (kAmountColumns) out of one balance
  // file's table and appends the amounts of its rows, the first of which is
  // balance row `first_row`. A row has no amount where either of its two
  // cells is missing (or the file lacks the column); a text in a cell is
  // kept as the error that a month using the row raises, naming the row by
  // `origin`.
  void take_from_file(Table& file, std::size_t first_row, const RowOrigin& origin);

  // Makes room for this many rows in all, so that the amounts of the files
  // to come are appended without moving those read before.
  void reserve(std::size_t rows);

  // Throws Error "missing column '<name>' in <what>" unless some file had
  // the debit and credit amount columns (money) or both quantity columns.
  void require_money_columns(std::string_view what) const;
  void require_quantity_columns(std::string_view what) const;

  // The amount of a row; nullopt when it has none; throws the row's error
  // when a cell of it holds a text.
  std::optional<double> money(std::size_t row) const { return amount(row, kMoney); }
  std::optional<double> quantity(std::size_t row) const { return amount(row, kQuantity); }

  std::size_t rows() const { return state_.size(); }

 private:
  enum Kind : std::uint8_t { kMoney = 0, kQuantity = 1 };
  // State bits per row and kind. kWide: the amount is not a number of cents
  // that 32 bits hold (or is -0.0), and is kept as it is in wide_.
  static constexpr std::uint8_t kMissing = 1, kError = 2, kWide = 4;
  static constexpr int kQuantityShift = 3;

  // Inline: called for every booking row of every month. An amount kept as
  // its cents gives the same double as round_cents: the cents were a whole
  // number as a double, and are divided by 100 the same way.
  std::optional<double> amount(std::size_t row, Kind kind) const {
    const std::uint8_t bits = static_cast<std::uint8_t>(state_[row] >> (kind == kQuantity ? kQuantityShift : 0));
    if (bits & (kError | kMissing | kWide)) return not_in_cents(row, kind, bits);
    return static_cast<double>(cents_[kind][row]) / 100.0;
  }
  std::optional<double> not_in_cents(std::size_t row, Kind kind, std::uint8_t bits) const;
  void append_kind(const Column* debit, const Column* credit, std::size_t first_row, const RowOrigin& origin,
                   Kind kind, std::size_t rows);
  // Keeps the cent-rounded sum of a row's two cells.
  void keep(std::size_t row, Kind kind, double sum);

  // Amounts as whole cents: half the memory of doubles, for millions of rows.
  std::vector<std::int32_t> cents_[2];
  std::vector<std::uint8_t> state_;  // bits of the money kind, then of the quantity kind shifted
  absl::flat_hash_map<std::uint64_t, double> wide_;         // by row * 2 + kind
  absl::flat_hash_map<std::uint64_t, std::string> errors_;  // by row * 2 + kind
  Table present_;  // the amount columns some file had, without rows: the missing-column error is Table's
};

}  // namespace tarvek
