/*
 * Assembles the plain-data road of one key from a worked-out month and a Selection of its
 * bookings, translation rows and accounts. Bookings and translations are copied from the trace,
 * while file lines are read from the files again. Two links tie the parts together: a booking
 * takes its file and line from the balance row it was made from, and the valid working rows that
 * one step collects choose the records of the next. The selection's flags are indexed by booking
 * and by translation row, so it must have been made from the same month's trace.
 */
#include "explain/explain_road.h"

#include <algorithm>
#include <unordered_map>

#include "explain/explain_lines.h"
#include "explain/explain_road_steps.h"
#include "mapping/pivot.h"
#include "table/names.h"

namespace tarvek {

namespace {

// Bookings lie in three runs, so the position alone gives the kind: with window_begin 2 and
// statistics_begin 5, bookings 0 and 1 are opening, 2 to 4 window, and 5 onwards statistics.
BookingKind kind_of(const BookingSet& set, std::size_t booking) {
  if (booking < set.window_begin) return BookingKind::kOpening;
  return booking < set.statistics_begin ? BookingKind::kWindow : BookingKind::kStatistics;
}

std::vector<RoadBooking> bookings(const MonthTrace& trace, const Selection& selection) {
  const BookingSet& set = trace.bookings;
  const Column& dealer = set.bookings.at(names::kDealerAccount);
  const Column& period = set.bookings.at(names::kPeriod);
  const Column& amount = set.bookings.at(names::kAmount);
  std::vector<RoadBooking> out;
  for (std::size_t b = 0; b < selection.bookings.size(); ++b) {
    if (!selection.bookings[b]) continue;
    RoadBooking booking;
    booking.kind = kind_of(set, b);
    booking.dealer_account = text_of(dealer, b);
    booking.column = text_of(period, b);
    booking.amount = amount_of(amount, b);
    // UINT32_MAX marks a booking without a balance row; it keeps kNoBalanceRow, and place_bookings
    // then finds no file for it.
    if (set.source_rows[b] != UINT32_MAX) booking.balance_row = set.source_rows[b];
    out.push_back(std::move(booking));
  }
  return out;
}

std::vector<RoadTranslation> translations(const MonthTrace& trace, const Selection& selection) {
  const TranslationInputs& inputs = *trace.translation;
  const Column& dealer = inputs.translation.at(names::kDealerAccount);
  const Column& skr = inputs.translation.at(names::kSkrAccount);
  std::vector<RoadTranslation> out;
  std::vector<std::size_t> data_rows;
  for (std::size_t t = 0; t < selection.translations.size(); ++t) {
    if (!selection.translations[t]) continue;
    // The line stays 0 unless the file holds the row. The count takes in the account's whole set
    // of translation rows, picked or not.
    RoadTranslation row{std::string(dealer.text(t)), std::string(skr.text(t)), 0,
                        inputs.index.rows_of(dealer.text(t)).size()};
    out.push_back(std::move(row));
    data_rows.push_back(inputs.file_rows[t]);
  }
  // The lines of the rows the file holds, read in file order.
  std::vector<std::size_t> in_file;
  for (std::size_t r : data_rows)
    if (r != SIZE_MAX) in_file.push_back(r);
  std::sort(in_file.begin(), in_file.end());
  in_file.erase(std::unique(in_file.begin(), in_file.end()), in_file.end());
  const std::vector<FileRow> lines = read_file_rows(trace.translation_file, in_file, {});
  // Since in_file is sorted and distinct, a row's position in it is also the index of its line:
  // with in_file {3, 8}, data row 8 takes lines[1]. This relies on read_file_rows answering in the
  // order asked.
  for (std::size_t i = 0; i < out.size(); ++i)
    if (data_rows[i] != SIZE_MAX)
      out[i].line = lines[std::lower_bound(in_file.begin(), in_file.end(), data_rows[i]) - in_file.begin()].line;
  return out;
}

std::vector<RoadUnmapped> unmapped(const ExplainedMonth& month, const Selection& selection) {
  std::vector<RoadUnmapped> out;
  const TranslationIndex& index = month.trace.translation->index;
  for (const std::string& account : selection.dealer_accounts) {
    // An account with a translation is skipped, so the result can be shorter than the selection's
    // list.
    if (!index.rows_of(account).empty()) continue;
    RoadUnmapped row{account, {}};
    if (const std::optional<Table>& report = month.unmapped_report) {
      const std::vector<std::string>& labels = report->label->values;
      // The last row is the total row.
      for (std::size_t r = 0; r + 1 < labels.size(); ++r)
        if (labels[r] == account) row.values = values_of(amount_columns(*report), r);
    }
    out.push_back(std::move(row));
  }
  return out;
}

// The balance rows' files below the base folder, and the file and line of
// each booking's balance row.
void place_bookings(const ExplainedMonth& month, Road& road) {
  std::unordered_map<std::size_t, const RoadBalanceRow*> balance_row;
  for (RoadBalanceRow& b : road.balance_rows) {
    // The carry-forward row has no path to shorten. Keeping it out of the map also keeps bookings
    // without a balance row from matching it.
    if (b.balance_row == kNoBalanceRow) continue;
    b.file = month.below_base(b.file);
    // The map points into road.balance_rows, which must not grow or be reordered while the map is
    // in use.
    balance_row.emplace(b.balance_row, &b);
  }
  for (RoadBooking& b : road.bookings) {
    const auto it = balance_row.find(b.balance_row);
    if (it == balance_row.end()) continue;
    b.file = it->second->file;
    b.line = it->second->line;
  }
}

}  // namespace

// Indexed by the enum's value, so the names must stay in the order of BookingKind.
std::string_view booking_kind_name(BookingKind kind) {
  constexpr std::array<std::string_view, 3> kNames = {"opening", "window", "statistics"};
  return kNames[static_cast<std::size_t>(kind)];
}

std::string RoadRecord::leaf(std::string_view name) const {
  for (const auto& [n, text] : leaves)
    if (n == name) return text;
  return {};
}

Road build_road(const ExplainedMonth& month, const Selection& selection, std::string_view key) {
  const MonthTrace& trace = month.trace;
  Road road;
  road.month = month.period.text();
  road.key = std::string(key);
  road.kind = selection.kind;
  road.invalid_file = month.below_base(month.files.invalid);
  road.ignored_file = month.below_base(month.files.ignored);
  road.bookings = bookings(trace, selection);
  road.translations = translations(trace, selection);
  if (selection.kind == KeyKind::kDealerAccount) {
    road.unmapped_accounts = unmapped(month, selection);
    road.unmapped = trace.translation->index.rows_of(key).empty();
  }
  road.balance_rows = road_balance_rows(trace, selection);
  // Needs both the bookings and the balance rows in place, as it copies from one to the other.
  place_bookings(month, road);
  std::vector<std::size_t> valid_rows;
  road.working_rows = road_working_rows(month, selection, valid_rows);
  road.records = road_records(month, valid_rows);
  return road;
}

}  // namespace tarvek
