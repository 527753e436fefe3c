#include "explain/explain_totals.h"

#include <cmath>
#include <set>
#include <unordered_map>

#include "ledger/balance_amounts.h"
#include "table/compensated_sum.h"
#include "table/names.h"

namespace tarvek {

namespace {

enum Kind { kEuros = 0, kUnits = 1 };

// One term of both reconciliations while it is summed.
struct Sum {
  CompensatedSum amount[2];
  std::size_t rows[2] = {0, 0};
};

// What the bookings of each kind put into one SKR51 account.
struct AccountShare {
  CompensatedSum units;
  bool has[2] = {false, false};
};

double cents(double x) {
  const double c = round_cents(x);
  return c == 0.0 ? 0.0 : c;  // no "-0"
}

double cell_or_zero(const Column& column, std::size_t row) {
  return column.is_missing(row) ? 0.0 : column.doubles()[row];
}

TotalTerm term(const Sum& s, Kind k) { return TotalTerm{cents(s.amount[k].value()), s.rows[k]}; }


// The terms of both reconciliations while they are summed, and what the
// bookings of each kind put into each SKR51 account.
struct Terms {
  Sum bookings, twice, records, invalid, unmapped;
  std::size_t invalid_rows = 0;
  std::vector<AccountShare> by_code;  // by the account's code in the translation's pool
};

class MonthSums {
 public:
  explicit MonthSums(const ExplainedMonth& month)
      : month_(month), set_(month.trace.bookings), amount_(set_.bookings.at(names::kAmount)) {}

  Kind kind_of(std::size_t b) const { return b >= set_.statistics_begin ? kUnits : kEuros; }
  double value_of(std::size_t b) const { return amount_.is_missing(b) ? 0.0 : amount_.doubles()[b]; }

  void add_bookings(Terms& t) const {
    for (std::size_t b = 0; b < set_.bookings.rows(); ++b) {
      t.bookings.amount[kind_of(b)].add(value_of(b));
      ++t.bookings.rows[kind_of(b)];
    }
  }

  // The joined rows of each booking: a booking joined n times counts n - 1
  // times too often; and what each account got of each kind.
  void add_joins(Terms& t) const {
    const Column& skr = month_.trace.translation->translation.at(names::kSkrAccount);
    const std::vector<std::uint32_t>& skr_codes = skr.codes();
    t.by_code.assign(skr.pool_size(), AccountShare{});
    std::vector<std::uint32_t> joins(set_.bookings.rows(), 0);
    month_.trace.join->for_each([&](std::uint32_t b, std::uint32_t tr) {
      AccountShare& share = t.by_code[skr_codes[tr]];
      share.has[kind_of(b)] = true;
      if (kind_of(b) == kUnits) share.units.add(value_of(b));
      ++joins[b];
    });
    for (std::size_t b = 0; b < joins.size(); ++b) {
      if (joins[b] < 2) continue;
      t.twice.amount[kind_of(b)].add((joins[b] - 1) * value_of(b));
      t.twice.rows[kind_of(b)] += joins[b] - 1;
    }
    for (std::uint32_t b : month_.trace.join->unjoined_rows()) ++t.unmapped.rows[kind_of(b)];
  }

  void add_working_rows(Terms& t) const;
  void add_records_and_unmapped(Terms& t) const;

 private:
  const ExplainedMonth& month_;
  const BookingSet& set_;
  const Column& amount_;
};

// Each working row goes to a record or to the invalid rows with what its
// account got; a row of an account met before was added again.
void MonthSums::add_working_rows(Terms& t) const {
  const Column& skr = month_.trace.translation->translation.at(names::kSkrAccount);
  const Table& working = month_.working();
  const Column& account = working.at(names::kSkrAccount);
  const Column& cumulated = working.at(names::kCumulatedYear);
  const std::vector<std::uint8_t>& valid = working.at(names::kIsNumeric).flags();
  std::unordered_map<std::string_view, const AccountShare*> accounts;
  for (std::uint32_t code = 0; code < t.by_code.size(); ++code) accounts.emplace(skr.text_of_code(code), &t.by_code[code]);
  std::unordered_map<std::string_view, bool> seen;
  std::set<std::size_t> records_of_kind[2];
  for (std::size_t r = 0; r < working.rows(); ++r) {
    const std::string_view text = account.text(r);
    if (text == names::kCumulatedYear) continue;  // the pivot's total row
    const AccountShare& share = *accounts.at(text);
    const double units = share.units.value(), all = cell_or_zero(cumulated, r);
    const double parts[2] = {all - units, units};
    Sum& to = valid[r] ? t.records : t.invalid;
    t.invalid_rows += valid[r] ? 0 : 1;
    const bool again = !seen.emplace(text, true).second;
    for (Kind k : {kEuros, kUnits}) {
      if (!share.has[k]) continue;
      if (again) {
        t.twice.amount[k].add(parts[k]);
        ++t.twice.rows[k];
      }
      if (valid[r]) {
        to.amount[k].add(k == kUnits ? units : 0.0);
        records_of_kind[k].insert(month_.record_of_row[r]);
      } else {
        to.amount[k].add(parts[k]);
        ++to.rows[k];
      }
    }
  }
  for (Kind k : {kEuros, kUnits}) t.records.rows[k] = records_of_kind[k].size();
}

// The records' own total, less the units that reached them, is in euros;
// so is the unmapped-account report's total, less the unmapped units.
void MonthSums::add_records_and_unmapped(Terms& t) const {
  CompensatedSum record_total;
  if (const Column* c = month_.records.find(names::kCumulatedYear))
    for (std::size_t g = 0; g < c->size(); ++g) record_total.add(cell_or_zero(*c, g));
  t.records.amount[kEuros].add(record_total.value() - t.records.amount[kUnits].value());
  CompensatedSum unmapped_units, report_total;
  for (std::uint32_t b : month_.trace.join->unjoined_rows())
    if (kind_of(b) == kUnits) unmapped_units.add(value_of(b));
  if (month_.unmapped_report) {
    const Column& c = month_.unmapped_report->at(names::kCumulatedYear);
    for (std::size_t r = 0; r + 1 < c.size(); ++r) report_total.add(cell_or_zero(c, r));  // the last row is the total
  }
  t.unmapped.amount[kUnits].add(unmapped_units.value());
  t.unmapped.amount[kEuros].add(report_total.value() - unmapped_units.value());
}

}  // namespace

MonthTotals month_totals(const ExplainedMonth& month) {
  const MonthSums sums(month);
  Terms t;
  sums.add_bookings(t);
  sums.add_joins(t);
  sums.add_working_rows(t);
  sums.add_records_and_unmapped(t);
  MonthTotals out;
  out.month = month.period.text();
  out.records = month.records.rows();
  out.invalid_rows = t.invalid_rows;
  // The report's last row is its total row.
  if (month.unmapped_report) out.unmapped_accounts = month.unmapped_report->rows() - 1;
  for (Kind k : {kEuros, kUnits}) {
    Reconciliation& r = k == kEuros ? out.euros : out.units;
    r.bookings = term(t.bookings, k);
    r.records = term(t.records, k);
    r.invalid = term(t.invalid, k);
    r.unmapped = term(t.unmapped, k);
    r.counted_twice = term(t.twice, k);
    r.difference = cents(t.bookings.amount[k].value() - (t.records.amount[k].value() + t.invalid.amount[k].value() +
                                                          t.unmapped.amount[k].value() - t.twice.amount[k].value()));
  }
  return out;
}

}  // namespace tarvek
