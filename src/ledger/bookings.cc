#include "ledger/bookings.h"

#include <algorithm>
#include <cmath>

#include "table/digits.h"
#include "table/distinct_texts.h"
#include "table/error.h"
#include "table/names.h"
#include "table/number_text.h"
#include "table/reserve_large.h"

namespace tarvek {

namespace {

// Length of the digit run starting at i.
std::size_t digit_run(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && is_digit(s[j])) ++j;
  return j - i;
}

// The period key of a row, or nullopt when missing; a number there is an error.
std::optional<std::string_view> period_key(const Column& period, std::size_t row, const RowOrigin& origin) {
  const CellView key = period.view(row);
  if (key.kind == CellKind::Missing) return std::nullopt;
  if (key.kind == CellKind::Text) return key.text;
  throw Error(origin.describe(row) + ": column '" + std::string(names::kBookkeepPeriod) +
              "' holds a number, not a period key text");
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

// The balance rows of the three period classes of a month, each in row
// order; a row may stand in more than one. Rows without period key stand in
// none; a number as a key fails naming its row.
struct PeriodClasses {
  std::vector<std::uint32_t> opening;    // the opening key
  std::vector<std::uint32_t> prev_year;  // the previous fiscal year, its opening key included; may be
                                         // left empty where `opening` is not, which makes it unused
  std::vector<std::uint32_t> window;     // the fiscal year up to the month
};

PeriodClasses rows_by_period_class(const Column& period, const FilterKeys& keys, const RowOrigin& origin) {
  // Each distinct period key is classified once: the balance rows hold a
  // few dozen keys over millions of rows.
  enum : std::uint8_t { kOpening = 1, kPrevYear = 2, kWindow = 4 };
  auto classify = [&](std::string_view key) -> std::uint8_t {
    std::uint8_t c = 0;
    if (key == keys.opening) c |= kOpening;
    if (key == keys.prev_opening || (key >= keys.prev && key < keys.from)) c |= kPrevYear;
    if (key >= keys.from && key <= keys.to) c |= kWindow;
    return c;
  };
  PeriodClasses out;
  auto sort_row = [&](std::size_t r, std::uint8_t c) {
    if (c & kOpening) out.opening.push_back(static_cast<std::uint32_t>(r));
    if (c & kPrevYear) out.prev_year.push_back(static_cast<std::uint32_t>(r));
    if (c & kWindow) out.window.push_back(static_cast<std::uint32_t>(r));
  };
  const std::size_t n = period.size();
  if (period.kind() == ColumnKind::Text) {
    const std::vector<std::uint32_t>& codes = period.codes();
    const std::vector<std::uint8_t>& missing = period.missing_marks();
    // The rows of each key are counted first, so that each list gets its
    // room at once; a month of an account-rich dealer has a million rows.
    std::vector<std::size_t> rows_of_code(period.pool_size());
    for (std::size_t r = 0; r < n; ++r)
      if (missing.empty() || !missing[r]) ++rows_of_code[codes[r]];
    std::vector<std::uint8_t> class_of_code(period.pool_size());
    std::size_t sizes[3] = {0, 0, 0};
    for (std::uint32_t code = 0; code < class_of_code.size(); ++code) {
      class_of_code[code] = classify(period.text_of_code(code));
      for (int c = 0; c < 3; ++c)
        if (class_of_code[code] & (1 << c)) sizes[c] += rows_of_code[code];
    }
    // With opening rows, the previous year's rows are not used.
    if (sizes[0] > 0) {
      for (std::uint8_t& c : class_of_code) c &= static_cast<std::uint8_t>(~kPrevYear);
      sizes[1] = 0;
    }
    // Every row is written to each list and kept where it belongs, which
    // spares a branch per row and list: one slot more than the list keeps.
    std::vector<std::uint32_t>* lists[3] = {&out.opening, &out.prev_year, &out.window};
    std::uint32_t* at[3];
    for (int c = 0; c < 3; ++c) {
      reserve_large(*lists[c], sizes[c] + 1);
      lists[c]->resize(sizes[c] + 1);
      at[c] = lists[c]->data();
    }
    for (std::size_t r = 0; r < n; ++r) {
      const std::uint8_t c = missing.empty() || !missing[r] ? class_of_code[codes[r]] : 0;
      const auto row = static_cast<std::uint32_t>(r);
      *at[0] = row;
      at[0] += c & kOpening;
      *at[1] = row;
      at[1] += (c & kPrevYear) >> 1;
      *at[2] = row;
      at[2] += (c & kWindow) >> 2;
    }
    for (std::vector<std::uint32_t>* list : lists) list->pop_back();
    return out;
  }
  DistinctTextMap class_of(period, [&](std::string_view key, std::size_t) { return classify(key); });
  for (std::size_t r = 0; r < n; ++r) {
    if (period.is_missing(r)) continue;
    period_key(period, r, origin);  // a number fails naming its row
    sort_row(r, class_of(r));
  }
  return out;
}

}  // namespace

BookingSet assemble_bookings(const Table& balance_rows, const BalanceAmounts& amounts, const FilterKeys& keys,
                             const RowOrigin& origin,
                             const std::function<void(double)>& on_opening_balance,
                             const std::vector<std::string_view>& carried, StatisticsSpellings* spellings) {
  const std::string what = origin.files();
  const Column& period = balance_rows.at(names::kBookkeepPeriod, what);
  const std::size_t n = balance_rows.rows();
  if (n >= UINT32_MAX) throw Error(origin.files() + ": more than 4294967294 balance rows");

  // Row indices are 32-bit: millions of rows, kept for the whole month.
  using Row = std::uint32_t;
  PeriodClasses classes = rows_by_period_class(period, keys, origin);
  std::vector<Row>& opening = classes.opening;
  std::vector<Row>& window = classes.window;

  // Opening rows: explicit ones when the previous year was closed, else the
  // previous fiscal year's rows moved onto the opening key.
  BookingSet set;
  set.prev_year_closed = !opening.empty();
  if (!set.prev_year_closed) opening = std::move(classes.prev_year);
  classes.prev_year = {};
  const Column& dealer = balance_rows.at(names::kDealerAccount, what);
  std::vector<Row> balance_opening;
  // Each account is tested once: an account has a row in most periods.
  DistinctTextMap is_balance(dealer, [](std::string_view account, std::size_t) { return is_balance_account(account); });
  for (Row r : opening) {
    if (dealer.is_missing(r))
      throw Error(origin.describe(r) + ": opening row without a dealer account '" +
                  std::string(names::kDealerAccount) + "'");
    if (is_balance(r)) balance_opening.push_back(r);
  }

  amounts.require_money_columns(what);
  std::vector<std::optional<double>> opening_amounts;
  opening_amounts.reserve(balance_opening.size());
  double opening_sum = 0.0;
  for (Row r : balance_opening) {
    opening_amounts.push_back(amounts.money(r));
    if (opening_amounts.back()) opening_sum += *opening_amounts.back();
  }
  set.opening_balance = round_cents(opening_sum);
  on_opening_balance(set.opening_balance);

  // Window rows and their statistics twins.
  amounts.require_quantity_columns(what);

  // Assemble: opening rows (carry-forward booking last), window rows,
  // statistics rows; rows whose amount is zero (or negative zero) are dropped.
  // The money amounts of all window rows are computed before their
  // quantities. One take of all rows, so that no column is copied twice.
  std::vector<Row> rows;
  std::vector<double> values;
  std::vector<std::size_t> without_amount;  // positions of the rows without amount, which are few
  reserve_large(rows, balance_opening.size() + 1 + 2 * window.size());
  reserve_large(values, rows.capacity());
  // The amount is taken apart at once: an optional copied through memory
  // stalls the loop over a million rows.
  auto add = [&](Row row, std::optional<double> a) {
    const bool has = a.has_value();
    const double value = has ? *a : 0.0;
    if (has && value == 0.0) return;
    if (!has) without_amount.push_back(rows.size());
    rows.push_back(row);
    values.push_back(value);
  };
  for (std::size_t i = 0; i < balance_opening.size(); ++i) add(balance_opening[i], opening_amounts[i]);
  const std::size_t opening_rows = rows.size();
  const double carry = -set.opening_balance;
  const bool carry_row = !set.prev_year_closed && carry != 0.0;
  if (carry_row) add(static_cast<Row>(Column::kNoRow), carry);
  set.window_begin = rows.size();
  for (Row r : window) add(r, amounts.money(r));
  const std::size_t statistics_begin = rows.size();
  set.statistics_begin = statistics_begin;
  for (Row r : window) add(r, amounts.quantity(r));

  Table out;
  for (const Column& c : balance_rows.columns)
    if (std::find(carried.begin(), carried.end(), c.name) != carried.end()) out.columns.push_back(c.take(rows));
  Column& out_period = out.at(names::kBookkeepPeriod);
  if (!set.prev_year_closed && opening_rows > 0) {
    // The key is interned once: the opening rows are a year's worth.
    const Cell opening_key = Cell::of_text(keys.opening);
    out_period.set(0, opening_key);  // a column of numbers turns mixed here
    for (std::size_t i = 1; i < opening_rows; ++i) {
      if (out_period.kind() != ColumnKind::Text) {
        out_period.set(i, opening_key);
        continue;
      }
      out_period.mutable_codes()[i] = out_period.codes()[0];
      if (!out_period.missing_marks().empty()) out_period.mutable_missing()[i] = 0;
    }
  }
  if (carry_row) {
    // The carry-forward booking: every other column stays missing.
    for (Column& c : out.columns) {
      if (c.name == names::kDealerAccount) c.set(opening_rows, Cell::of_text(std::string(names::kCarryForwardAccount)));
      else if (c.name == names::kBookkeepPeriod) c.set(opening_rows, Cell::of_text(keys.opening));
    }
  }
  StatisticsSpellings month_spellings;  // without a run's: this month's own
  rename_statistics_rows(out.at(names::kDealerAccount), statistics_begin,
                         spellings != nullptr ? *spellings : month_spellings);

  Column amount = Column::of_doubles(std::string(names::kAmount), std::move(values));
  for (std::size_t at : without_amount) amount.set_missing(at);
  out.add(std::move(amount));
  set.bookings = std::move(out);
  set.source_rows = std::move(rows);
  set.opening_sources = std::move(balance_opening);
  set.window_sources = std::move(window);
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
