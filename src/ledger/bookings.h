// The booking set of one period: opening rows (explicit, or derived from the
// previous fiscal year with the carry-forward booking), the window rows of the
// fiscal year up to the exported month and their statistics twins, each with
// its cent-rounded signed `amount`. Rows whose amount is zero are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/balance_amounts.h"
#include "ledger/fiscal_calendar.h"
#include "ledger/row_origin.h"
#include "table/table.h"

namespace tarvek {

struct BookingSet {
  Table bookings;  // the carried balance columns, then `amount` (no `period` yet)
  std::vector<std::uint32_t> source_rows;  // balance row of each booking row (all ones: the carry-forward booking)
  // The bookings are the opening rows (the carry-forward booking last), from
  // window_begin the window rows, from statistics_begin their statistics twins.
  std::size_t window_begin = 0;
  std::size_t statistics_begin = 0;
  // The balance rows the opening rows and the window rows were made from,
  // those whose amount was zero included, in row order.
  std::vector<std::uint32_t> opening_sources;
  std::vector<std::uint32_t> window_sources;
  // The rows that were opening rows but for their dealer account, which is
  // no balance account, in row order.
  std::vector<std::uint32_t> opening_left_out;
  bool prev_year_closed = false;
  double opening_balance = 0.0;
};

// True where the dealer account holds "-[013]\d\d+-" anywhere.
bool is_balance_account(std::string_view account);
// Replaces every non-overlapping "-(\d\d\d+)-" by "-\1_STK-".
std::string statistics_account(std::string_view account);
// Whether a dealer account is spelled as statistics_account spells the
// statistics twin of a booking: a hyphen, three or more digits, "_STK", a
// hyphen.
bool is_statistics_spelling(std::string_view account);

// The statistics spellings of dealer accounts by text code, kept from month
// to month: every month's bookings take their dealer accounts from the
// balance rows and share their pool, so each account is spelled once per
// run. A column of another pool starts the codes afresh.
class StatisticsSpellings {
 public:
  // The code of statistics_account of the text of `code`, a code of the
  // Text column `dealer`, interned in its pool.
  std::uint32_t of(Column& dealer, std::uint32_t code);

 private:
  std::shared_ptr<TextPool> pool_;      // held, so that no other pool takes its place
  std::vector<std::uint32_t> spelled_;  // by code; UINT32_MAX: not spelled yet
};

// The first half of a month's bookings: the opening rows with their amounts
// and the opening balance they sum to, and the window rows. It is worked out
// apart, so that the stage logs the carried-forward profit or loss before
// the rest of the bookings is built and a later failure still leaves it in
// the protocol log.
struct MonthOpening {
  bool prev_year_closed = false;  // explicit opening rows; else the previous fiscal year's rows
  std::vector<std::uint32_t> rows;             // the opening rows of balance accounts, in row order
  std::vector<std::uint32_t> left_out;         // the other opening rows (P&L accounts), in row order
  std::vector<std::optional<double>> amounts;  // the money amount of each
  std::vector<std::uint32_t> window;           // the rows of the fiscal year up to the month
  double balance = 0.0;                        // the plain sum of the amounts, cent-rounded
};

// The opening of the month of `keys`: rows from `balance_rows`, amounts from
// `amounts` (the same rows). Fails naming the row of a number as a period
// key or of an opening row without dealer account, or a missing column.
MonthOpening month_opening(const Table& balance_rows, const BalanceAmounts& amounts, const FilterKeys& keys,
                           const RowOrigin& origin);

// The bookings of the month of `keys` from its opening. Only the `carried`
// balance columns are copied into the table; the others reach no output.
// The statistics spellings come from `spellings` when given.
BookingSet assemble_bookings(const Table& balance_rows, const BalanceAmounts& amounts, const FilterKeys& keys,
                             const RowOrigin& origin, MonthOpening opening,
                             const std::vector<std::string_view>& carried,
                             StatisticsSpellings* spellings = nullptr);

// Appends the column `period`: the period column of every row's period key.
// A key that the map lacks fails naming the row's file (from `source_rows`).
void add_period_column(Table& bookings, const PeriodMap& map, const std::vector<std::uint32_t>& source_rows = {},
                       const RowOrigin& origin = {});

}  // namespace tarvek
