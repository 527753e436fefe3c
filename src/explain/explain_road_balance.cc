// The balance rows of a key's road: the rows its bookings were made from and
// the key's own rows in the month, with the lines and fields their files
// hold, read again one file per thread.
#include <algorithm>
#include <future>
#include <map>
#include <set>

#include "explain/explain_lines.h"
#include "explain/explain_road_steps.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {

namespace {

// A balance row's amount; a text in one of its cells reads as none here: a
// month that used the row failed on it.
template <class Get>
Amount checked_amount(Get get) {
  try {
    return get();
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The balance rows of the key and of its picked bookings, each once, in row
// order; whether the carry-forward booking is among the picked.
std::vector<std::size_t> picked_balance_rows(const MonthTrace& trace, const Selection& selection,
                                             bool& carry_forward) {
  const BookingSet& set = trace.bookings;
  std::vector<std::size_t> rows = selection.balance_rows;
  carry_forward = false;
  for (std::size_t b = 0; b < selection.bookings.size(); ++b) {
    if (!selection.bookings[b]) continue;
    if (set.source_rows[b] == UINT32_MAX) carry_forward = true;
    else rows.push_back(set.source_rows[b]);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// The file of balance row `r` (an index into the origin's files).
std::size_t file_of(const RowOrigin& origin, std::size_t r) {
  return static_cast<std::size_t>(std::upper_bound(origin.first_rows.begin(), origin.first_rows.end(), r) -
                                  origin.first_rows.begin() - 1);
}

RoadBalanceRow balance_row(const BalanceInputs& balances, std::size_t r) {
  RoadBalanceRow row;
  row.balance_row = r;
  row.dealer_account = text_of(balances.rows.at(names::kDealerAccount), r);
  row.period = text_of(balances.rows.at(names::kBookkeepPeriod), r);
  row.amount = checked_amount([&] { return balances.amounts.money(r); });
  row.quantity = checked_amount([&] { return balances.amounts.quantity(r); });
  row.file = balances.origin.paths[file_of(balances.origin, r)];
  return row;
}

// The lines and the four amount fields of `rows` (in row order), read from
// their files, one file per thread.
void read_lines(const RowOrigin& origin, std::vector<RoadBalanceRow>& rows) {
  std::map<std::size_t, std::vector<std::size_t>> by_file;  // the data rows of each file
  for (const RoadBalanceRow& row : rows) {
    const std::size_t file = file_of(origin, row.balance_row);
    by_file[file].push_back(row.balance_row - origin.first_rows[file]);
  }
  const std::vector<std::string_view> fields = {names::kDebitAmount, names::kCreditAmount, names::kDebitQuantity,
                                                names::kCreditQuantity};
  std::vector<std::future<std::vector<FileRow>>> reads;
  for (const auto& [file, data_rows] : by_file)
    reads.push_back(std::async(std::launch::async, read_file_rows, origin.paths[file], data_rows, fields));
  std::size_t at = 0;
  for (auto& read : reads)
    for (FileRow& r : read.get()) {
      rows[at].line = r.line;
      for (std::size_t f = 0; f < 4; ++f) rows[at].fields[f] = std::move(r.fields[f]);
      ++at;
    }
}

// The carry-forward booking as the balance row it has not.
RoadBalanceRow carry_forward_row(const BookingSet& set) {
  RoadBalanceRow row;
  for (std::size_t b = 0; b < set.window_begin; ++b) {
    if (set.source_rows[b] != UINT32_MAX) continue;
    row.dealer_account = text_of(set.bookings.at(names::kDealerAccount), b);
    row.period = text_of(set.bookings.at(names::kBookkeepPeriod), b);
    row.amount = amount_of(set.bookings.at(names::kAmount), b);
  }
  return row;
}

bool holds(const std::vector<std::uint32_t>& rows, std::size_t r) {
  return std::binary_search(rows.begin(), rows.end(), static_cast<std::uint32_t>(r));
}

// Why the month made no booking of balance row `r`.
std::string_view left_out_reason(const BookingSet& set, std::size_t r) {
  if (holds(set.opening_left_out, r)) return kLeftOutProfitAndLoss;
  if (holds(set.window_sources, r)) return kLeftOutZero;
  if (holds(set.opening_sources, r)) return kLeftOutZeroOpening;
  return kLeftOutPeriod;
}

}  // namespace

std::vector<RoadBalanceRow> road_balance_rows(const MonthTrace& trace, const Selection& selection) {
  bool carry_forward = false;
  const std::vector<std::size_t> rows = picked_balance_rows(trace, selection, carry_forward);
  std::set<std::size_t> booked;
  for (std::size_t b = 0; b < selection.bookings.size(); ++b)
    if (selection.bookings[b]) booked.insert(trace.bookings.source_rows[b]);
  std::vector<RoadBalanceRow> out;
  for (std::size_t r : rows) {
    out.push_back(balance_row(*trace.balances, r));
    if (!booked.count(r)) out.back().left_out = std::string(left_out_reason(trace.bookings, r));
  }
  read_lines(trace.balances->origin, out);
  if (carry_forward) out.push_back(carry_forward_row(trace.bookings));
  return out;
}

}  // namespace tarvek
