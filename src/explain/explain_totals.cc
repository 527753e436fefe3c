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

// The month's bookings: which kind each is and its amount.
struct Bookings {
  const BookingSet& set;
  const Column& amount;
  Kind kind_of(std::size_t b) const { return b >= set.statistics_begin ? kUnits : kEuros; }
  double value_of(std::size_t b) const { return amount.is_missing(b) ? 0.0 : amount.doubles()[b]; }
};

// The five terms of both reconciliations.
struct Terms {
  Sum bookings, twice, records, invalid, unmapped;
};

void sum_bookings(const Bookings& in, Terms& t) {
  for (std::size_t b = 0; b < in.set.bookings.rows(); ++b) {
    t.bookings.amount[in.kind_of(b)].add(in.value_of(b));
    ++t.bookings.rows[in.kind_of(b)];
  }
}

// What each account got of each kind, by the account's code in the
// translation's pool; a booking joined to n rows counts n - 1 times twice.
std::vector<AccountShare> shares_by_code(const MonthTrace& trace, const Bookings& in, Terms& t) {
  const Column& skr = trace.translation->translation.at(names::kSkrAccount);
  const std::vector<std::uint32_t>& skr_codes = skr.codes();
  std::vector<AccountShare> by_code(skr.pool_size());
  std::vector<std::uint32_t> joins(in.set.bookings.rows(), 0);
  trace.join->for_each([&](std::uint32_t b, std::uint32_t row) {
    AccountShare& share = by_code[skr_codes[row]];
    share.has[in.kind_of(b)] = true;
    if (in.kind_of(b) == kUnits) share.units.add(in.value_of(b));
    ++joins[b];
  });
  for (std::size_t b = 0; b < joins.size(); ++b) {
    if (joins[b] < 2) continue;
    t.twice.amount[in.kind_of(b)].add((joins[b] - 1) * in.value_of(b));
    t.twice.rows[in.kind_of(b)] += joins[b] - 1;
  }
  for (std::uint32_t b : trace.join->unjoined_rows()) ++t.unmapped.rows[in.kind_of(b)];
  return by_code;
}

// Each working row goes to a record or to the invalid rows with what its
// account got; a row of an account met before was added again. Gives the
// records each kind reached.
void sum_working_rows(const ExplainedMonth& month, const std::vector<AccountShare>& by_code, Terms& t,
                      std::set<std::size_t> (&records_of_kind)[2]) {
  const Column& skr = month.trace.translation->translation.at(names::kSkrAccount);
  const Table& working = month.working();
  const Column& account = working.at(names::kSkrAccount);
  const Column& cumulated = working.at(names::kCumulatedYear);
  const std::vector<std::uint8_t>& valid = working.at(names::kIsNumeric).flags();
  std::unordered_map<std::string_view, const AccountShare*> accounts;
  for (std::uint32_t code = 0; code < by_code.size(); ++code) accounts.emplace(skr.text_of_code(code), &by_code[code]);
  std::unordered_map<std::string_view, bool> seen;
  for (std::size_t r = 0; r < working.rows(); ++r) {
    const std::string_view text = account.text(r);
    if (text == names::kCumulatedYear) continue;  // the pivot's total row
    const AccountShare& share = *accounts.at(text);
    const double units = share.units.value(), all = cell_or_zero(cumulated, r);
    const double parts[2] = {all - units, units};
    Sum& to = valid[r] ? t.records : t.invalid;
    const bool again = !seen.emplace(text, true).second;
    for (Kind k : {kEuros, kUnits}) {
      if (!share.has[k]) continue;
      if (again) {
        t.twice.amount[k].add(parts[k]);
        ++t.twice.rows[k];
      }
      if (valid[r]) {
        to.amount[k].add(k == kUnits ? units : 0.0);
        records_of_kind[k].insert(month.record_of_row[r]);
      } else {
        to.amount[k].add(parts[k]);
        ++to.rows[k];
      }
    }
  }
}

// The records' own total, less the units that reached them, is in euros.
void sum_records(const ExplainedMonth& month, const std::set<std::size_t> (&records_of_kind)[2], Sum& records) {
  CompensatedSum record_total;
  if (const Column* c = month.records.find(names::kCumulatedYear))
    for (std::size_t g = 0; g < c->size(); ++g) record_total.add(cell_or_zero(*c, g));
  records.amount[kEuros].add(record_total.value() - records.amount[kUnits].value());
  for (Kind k : {kEuros, kUnits}) records.rows[k] = records_of_kind[k].size();
}

// The unmapped-account report's total, less the unmapped units, is in euros.
void sum_unmapped(const ExplainedMonth& month, const Bookings& in, Sum& unmapped) {
  CompensatedSum unmapped_units, report_total;
  for (std::uint32_t b : month.trace.join->unjoined_rows())
    if (in.kind_of(b) == kUnits) unmapped_units.add(in.value_of(b));
  if (month.unmapped_report) {
    const Column& c = month.unmapped_report->at(names::kCumulatedYear);
    for (std::size_t r = 0; r + 1 < c.size(); ++r) report_total.add(cell_or_zero(c, r));  // the last row is the total
  }
  unmapped.amount[kUnits].add(unmapped_units.value());
  unmapped.amount[kEuros].add(report_total.value() - unmapped_units.value());
}

Reconciliation reconciliation_of(const Terms& t, Kind k) {
  Reconciliation r;
  r.bookings = term(t.bookings, k);
  r.records = term(t.records, k);
  r.invalid = term(t.invalid, k);
  r.unmapped = term(t.unmapped, k);
  r.counted_twice = term(t.twice, k);
  r.difference = cents(t.bookings.amount[k].value() - (t.records.amount[k].value() + t.invalid.amount[k].value() +
                                                        t.unmapped.amount[k].value() - t.twice.amount[k].value()));
  return r;
}

}  // namespace

MonthTotals month_totals(const ExplainedMonth& month) {
  const BookingSet& set = month.trace.bookings;
  const Bookings in{set, set.bookings.at(names::kAmount)};
  Terms t;
  sum_bookings(in, t);
  const std::vector<AccountShare> by_code = shares_by_code(month.trace, in, t);
  std::set<std::size_t> records_of_kind[2];
  sum_working_rows(month, by_code, t, records_of_kind);
  sum_records(month, records_of_kind, t.records);
  sum_unmapped(month, in, t.unmapped);
  MonthTotals out;
  out.month = month.period.text();
  out.euros = reconciliation_of(t, kEuros);
  out.units = reconciliation_of(t, kUnits);
  return out;
}

}  // namespace tarvek
