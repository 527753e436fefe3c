#include "ledger/bookings.h"

#include <algorithm>
#include <cmath>

#include "ledger/period_classes.h"
#include "table/digits.h"
#include "table/distinct_texts.h"
#include "table/error.h"
#include "table/names.h"
#include "table/number_text.h"
#include "table/reserve_large.h"

namespace tarvek {

namespace {

// Row indices are 32-bit: millions of rows, kept for the whole month.
using Row = std::uint32_t;

// Length of the digit run starting at i.
std::size_t digit_run(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && is_digit(s[j])) ++j;
  return j - i;
}

}  // namespace

bool is_balance_account(std::string_view s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '-' || (s[i + 1] != '0' && s[i + 1] != '1' && s[i + 1] != '3')) continue;
    std::size_t run = digit_run(s, i + 1);
    if (run >= 3 && i + 1 + run < s.size() && s[i + 1 + run] == '-') return true;
  }
  return false;
}

std::string statistics_account(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '-') {
      std::size_t run = digit_run(s, i + 1);
      if (run >= 3 && i + 1 + run < s.size() && s[i + 1 + run] == '-') {
        out += '-';
        out.append(s.substr(i + 1, run));
        out += "_STK-";
        i += run + 2;  // the closing hyphen cannot open the next occurrence
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

bool is_statistics_spelling(std::string_view account) {
  for (std::size_t at = account.find("_STK-"); at != std::string_view::npos; at = account.find("_STK-", at + 1)) {
    std::size_t digits = 0;
    while (digits < at && is_digit(account[at - digits - 1])) ++digits;
    if (digits >= 3 && digits < at && account[at - digits - 1] == '-') return true;
  }
  return false;
}

std::uint32_t StatisticsSpellings::of(Column& dealer, std::uint32_t code) {
  if (dealer.pool() != pool_) {
    pool_ = dealer.pool();
    spelled_.clear();
  }
  if (code >= spelled_.size()) spelled_.resize(dealer.pool_size(), UINT32_MAX);
  if (spelled_[code] == UINT32_MAX) spelled_[code] = dealer.intern(statistics_account(dealer.text_of_code(code)));
  return spelled_[code];
}

namespace {

// The dealer accounts of the statistics rows (from `first` on) get their
// statistics spelling, each distinct account once through `spellings`.
void rename_statistics_rows(Column& dealer, std::size_t first, StatisticsSpellings& spellings) {
  if (dealer.kind() != ColumnKind::Text) {
    for (std::size_t i = first; i < dealer.size(); ++i)
      if (std::optional<std::string_view> a = dealer.text_or_missing(i))
        dealer.set(i, Cell::of_text(statistics_account(*a)));
    return;
  }
  const std::vector<std::uint8_t>& missing = dealer.missing_marks();
  for (std::size_t i = first, n = dealer.size(); i < n; ++i)
    if (missing.empty() || !missing[i]) dealer.mutable_codes()[i] = spellings.of(dealer, dealer.codes()[i]);
}

// Parts the rows of `opening` into those of balance accounts (out.rows) and
// the others (out.left_out); an opening row without dealer account fails
// naming it.
void balance_account_rows(const Column& dealer, const std::vector<Row>& opening, const RowOrigin& origin,
                          MonthOpening& out) {
  // Each account is tested once: an account has a row in most periods.
  DistinctTextMap is_balance(dealer, [](std::string_view account, std::size_t) { return is_balance_account(account); });
  for (Row r : opening) {
    if (dealer.is_missing(r))
      throw Error(origin.describe(r) + ": opening row without a dealer account '" +
                  std::string(names::kDealerAccount) + "'");
    if (is_balance(r)) out.rows.push_back(r);
    else out.left_out.push_back(r);
  }
}

// The balance rows of a month's bookings in their order, with their amounts:
// the opening rows, the carry-forward booking, the window rows, their
// statistics twins. Rows whose amount is zero (or negative zero) are dropped.
struct BookingRows {
  std::vector<Row> rows;  // Column::kNoRow for the carry-forward booking
  std::vector<double> values;
  std::vector<std::size_t> without_amount;  // positions of the rows without amount, which are few
  std::size_t opening_rows = 0, window_begin = 0, statistics_begin = 0;
  bool carry_row = false;
};

// The money amounts of all window rows are computed before their quantities.
BookingRows booking_rows(const MonthOpening& opening, const BalanceAmounts& amounts) {
  BookingRows out;
  std::vector<Row>& rows = out.rows;
  std::vector<double>& values = out.values;
  reserve_large(rows, opening.rows.size() + 1 + 2 * opening.window.size());
  reserve_large(values, rows.capacity());
  // The amount is taken apart at once: an optional copied through memory
  // stalls the loop over a million rows.
  auto add = [&](Row row, std::optional<double> a) {
    const bool has = a.has_value();
    const double value = has ? *a : 0.0;
    if (has && value == 0.0) return;
    if (!has) out.without_amount.push_back(rows.size());
    rows.push_back(row);
    values.push_back(value);
  };
  for (std::size_t i = 0; i < opening.rows.size(); ++i) add(opening.rows[i], opening.amounts[i]);
  out.opening_rows = rows.size();
  const double carry = -opening.balance;
  out.carry_row = !opening.prev_year_closed && carry != 0.0;
  if (out.carry_row) add(static_cast<Row>(Column::kNoRow), carry);
  out.window_begin = rows.size();
  for (Row r : opening.window) add(r, amounts.money(r));
  out.statistics_begin = rows.size();
  for (Row r : opening.window) add(r, amounts.quantity(r));
  return out;
}

// The first `n` rows, the previous fiscal year's, move onto the opening key.
// The key is interned once: the opening rows are a year's worth.
void move_onto_opening_key(Column& period, std::size_t n, const std::string& key) {
  if (n == 0) return;
  const Cell opening_key = Cell::of_text(key);
  period.set(0, opening_key);  // a column of numbers turns mixed here
  for (std::size_t i = 1; i < n; ++i) {
    if (period.kind() != ColumnKind::Text) {
      period.set(i, opening_key);
      continue;
    }
    period.mutable_codes()[i] = period.codes()[0];
    if (!period.missing_marks().empty()) period.mutable_missing()[i] = 0;
  }
}

// The carry-forward booking at `row`: every other column stays missing.
void name_carry_forward_booking(Table& bookings, std::size_t row, const std::string& opening_key) {
  for (Column& c : bookings.columns) {
    if (c.name == names::kDealerAccount) c.set(row, Cell::of_text(std::string(names::kCarryForwardAccount)));
    else if (c.name == names::kBookkeepPeriod) c.set(row, Cell::of_text(opening_key));
  }
}

}  // namespace

MonthOpening month_opening(const Table& balance_rows, const BalanceAmounts& amounts, const FilterKeys& keys,
                           const RowOrigin& origin) {
  const std::string what = origin.files();
  const Column& period = balance_rows.at(names::kBookkeepPeriod, what);
  if (balance_rows.rows() >= UINT32_MAX) throw Error(what + ": more than 4294967294 balance rows");
  PeriodClasses classes = rows_by_period_class(period, keys, origin);

  // Opening rows: explicit ones when the previous year was closed, else the
  // previous fiscal year's rows moved onto the opening key.
  MonthOpening out;
  out.prev_year_closed = !classes.opening.empty();
  const std::vector<Row>& opening = out.prev_year_closed ? classes.opening : classes.prev_year;
  balance_account_rows(balance_rows.at(names::kDealerAccount, what), opening, origin, out);

  amounts.require_money_columns(what);
  out.amounts.reserve(out.rows.size());
  double opening_sum = 0.0;
  for (Row r : out.rows) {
    out.amounts.push_back(amounts.money(r));
    if (out.amounts.back()) opening_sum += *out.amounts.back();
  }
  out.balance = round_cents(opening_sum);
  out.window = std::move(classes.window);
  return out;
}

BookingSet assemble_bookings(const Table& balance_rows, const BalanceAmounts& amounts, const FilterKeys& keys,
                             const RowOrigin& origin, MonthOpening opening,
                             const std::vector<std::string_view>& carried, StatisticsSpellings* spellings) {
  // Window rows and their statistics twins.
  amounts.require_quantity_columns(origin.files());
  BookingRows rows = booking_rows(opening, amounts);

  // One take of all rows, so that no column is copied twice.
  Table out;
  for (const Column& c : balance_rows.columns)
    if (std::find(carried.begin(), carried.end(), c.name) != carried.end()) out.columns.push_back(c.take(rows.rows));
  Column& out_period = out.at(names::kBookkeepPeriod);
  if (!opening.prev_year_closed) move_onto_opening_key(out_period, rows.opening_rows, keys.opening);
  if (rows.carry_row) name_carry_forward_booking(out, rows.opening_rows, keys.opening);
  StatisticsSpellings month_spellings;  // without a run's: this month's own
  rename_statistics_rows(out.at(names::kDealerAccount), rows.statistics_begin,
                         spellings != nullptr ? *spellings : month_spellings);

  Column amount = Column::of_doubles(std::string(names::kAmount), std::move(rows.values));
  for (std::size_t at : rows.without_amount) amount.set_missing(at);
  out.add(std::move(amount));

  BookingSet set;
  set.bookings = std::move(out);
  set.source_rows = std::move(rows.rows);
  set.window_begin = rows.window_begin;
  set.statistics_begin = rows.statistics_begin;
  set.opening_sources = std::move(opening.rows);
  set.opening_left_out = std::move(opening.left_out);
  set.window_sources = std::move(opening.window);
  set.prev_year_closed = opening.prev_year_closed;
  set.opening_balance = opening.balance;
  return set;
}
void add_period_column(Table& bookings, const PeriodMap& map, const std::vector<std::uint32_t>& source_rows,
                       const RowOrigin& origin) {
  const Column& period = bookings.at(names::kBookkeepPeriod);
  Column out(std::string(names::kPeriod), ColumnKind::Text);
  out.reserve(bookings.rows());
  auto unmapped = [&](std::size_t r, std::optional<std::string_view> key) {
    std::string where = r < source_rows.size() && source_rows[r] != UINT32_MAX ? origin.describe(source_rows[r])
                                                                               : origin.files();
    return Error(where + ": period key '" + std::string(key.value_or("(missing)")) + "' of dealer account '" +
                 std::string(bookings.at(names::kDealerAccount).text_or_missing(r).value_or("(missing)")) +
                 "' is not in the period map");
  };
  auto code_for = [&](std::string_view key, std::size_t r) {
    const std::string* column = period_column(map, key);
    if (!column) throw unmapped(r, key);
    return out.intern(*column);
  };
  std::vector<std::uint32_t>& codes = out.mutable_codes();
  codes.reserve(bookings.rows());
  if (period.kind() == ColumnKind::Text) {
    // Keys by code, each looked up at its first row.
    std::vector<std::uint32_t> code_of_key(period.pool_size(), UINT32_MAX);
    const std::vector<std::uint32_t>& keys = period.codes();
    const std::vector<std::uint8_t>& missing = period.missing_marks();
    codes.resize(bookings.rows());
    for (std::size_t r = 0, n = bookings.rows(); r < n; ++r) {
      if (!missing.empty() && missing[r]) throw unmapped(r, std::nullopt);
      std::uint32_t& code = code_of_key[keys[r]];
      if (code == UINT32_MAX) code = code_for(period.text_of_code(keys[r]), r);
      codes[r] = code;
    }
  } else {
    DistinctTextMap code_of(period, code_for);
    const RowOrigin none;
    for (std::size_t r = 0, n = bookings.rows(); r < n; ++r) {
      // A missing key fails here, a number naming its row.
      if (!period_key(period, r, none)) throw unmapped(r, std::nullopt);
      codes.push_back(code_of(r));
    }
  }
  bookings.add(std::move(out));
}

}  // namespace tarvek
