#include "explain/explain_road.h"

#include <algorithm>
#include <future>
#include <map>
#include <unordered_map>

#include "explain/explain_lines.h"
#include "mapping/pivot.h"
#include "mapping/records.h"
#include "output/hbv_xml.h"
#include "output/xml_lines.h"
#include "table/compensated_sum.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {

namespace {

std::string text_of(const Column& column, std::size_t row) {
  const CellView v = column.view(row);
  return v.kind == CellKind::Text ? std::string(v.text) : std::string();
}

std::optional<std::string> text_or_missing(const Column& column, std::size_t row) {
  const std::optional<std::string_view> t = column.text_or_missing(row);
  return t ? std::optional<std::string>(*t) : std::nullopt;
}

Amount amount_of(const Column& column, std::size_t row) {
  const CellView v = column.view(row);
  if (v.kind == CellKind::Double) return v.d;
  if (v.kind == CellKind::Int) return static_cast<double>(v.i);
  return std::nullopt;
}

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

Values values_of(const std::vector<const Column*>& columns, std::size_t row) {
  Values out;
  for (const Column* c : columns) out.emplace_back(c->name, amount_of(*c, row));
  return out;
}

BookingKind kind_of(const BookingSet& set, std::size_t booking) {
  if (booking < set.window_begin) return BookingKind::kOpening;
  return booking < set.statistics_begin ? BookingKind::kWindow : BookingKind::kStatistics;
}

// The balance rows of the picked bookings and of the key, with their lines
// and fields read from their files (one file per thread); the carry-forward
// booking last.
std::vector<RoadBalanceRow> balance_rows(const MonthTrace& trace, const Selection& selection) {
  const BookingSet& set = trace.bookings;
  std::vector<std::size_t> rows = selection.balance_rows;
  bool carry_forward = false;
  for (std::size_t b = 0; b < selection.bookings.size(); ++b) {
    if (!selection.bookings[b]) continue;
    if (set.source_rows[b] == UINT32_MAX) carry_forward = true;
    else rows.push_back(set.source_rows[b]);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

  const BalanceInputs& balances = *trace.balances;
  const RowOrigin& origin = balances.origin;
  const Column& dealer = balances.rows.at(names::kDealerAccount);
  const Column& period = balances.rows.at(names::kBookkeepPeriod);
  std::vector<RoadBalanceRow> out;
  // The data rows of each file.
  std::map<std::size_t, std::vector<std::size_t>> by_file;
  for (std::size_t r : rows) {
    RoadBalanceRow row;
    row.balance_row = r;
    row.dealer_account = text_of(dealer, r);
    row.period = text_of(period, r);
    row.amount = checked_amount([&] { return balances.amounts.money(r); });
    row.quantity = checked_amount([&] { return balances.amounts.quantity(r); });
    const std::size_t file = static_cast<std::size_t>(
        std::upper_bound(origin.first_rows.begin(), origin.first_rows.end(), r) - origin.first_rows.begin() - 1);
    row.file = origin.paths[file];
    by_file[file].push_back(r - origin.first_rows[file]);
    out.push_back(std::move(row));
  }
  const std::vector<std::string_view> fields = {names::kDebitAmount, names::kCreditAmount, names::kDebitQuantity,
                                                names::kCreditQuantity};
  std::vector<std::future<std::vector<FileRow>>> reads;
  for (const auto& [file, data_rows] : by_file)
    reads.push_back(std::async(std::launch::async, read_file_rows, origin.paths[file], data_rows, fields));
  std::size_t at = 0;
  for (auto& read : reads)
    for (FileRow& r : read.get()) {
      out[at].line = r.line;
      for (std::size_t f = 0; f < 4; ++f) out[at].fields[f] = std::move(r.fields[f]);
      ++at;
    }
  if (carry_forward) {
    for (std::size_t b = 0; b < set.window_begin; ++b) {
      if (set.source_rows[b] != UINT32_MAX) continue;
      RoadBalanceRow row;
      row.dealer_account = text_of(set.bookings.at(names::kDealerAccount), b);
      row.period = text_of(set.bookings.at(names::kBookkeepPeriod), b);
      row.amount = amount_of(set.bookings.at(names::kAmount), b);
      out.push_back(std::move(row));
    }
  }
  return out;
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
  for (std::size_t i = 0; i < out.size(); ++i)
    if (data_rows[i] != SIZE_MAX)
      out[i].line = lines[std::lower_bound(in_file.begin(), in_file.end(), data_rows[i]) - in_file.begin()].line;
  return out;
}

std::vector<RoadUnmapped> unmapped(const ExplainedMonth& month, const Selection& selection) {
  std::vector<RoadUnmapped> out;
  const TranslationIndex& index = month.trace.translation->index;
  for (const std::string& account : selection.dealer_accounts) {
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

// Sums of the picked bookings per SKR51 account and period column, and
// over all columns, added in join order.
struct Shares {
  std::map<std::pair<std::string, std::string>, CompensatedSum> cells;
};

Shares shares(const MonthTrace& trace, const Selection& selection) {
  Shares out;
  const Column& skr = trace.translation->translation.at(names::kSkrAccount);
  const Column& period = trace.bookings.bookings.at(names::kPeriod);
  const Column& amount = trace.bookings.bookings.at(names::kAmount);
  trace.join->for_each([&](std::uint32_t b, std::uint32_t t) {
    if (!selection.bookings[b] || !selection.translations[t]) return;
    const std::string account(skr.text(t));
    CompensatedSum& cell = out.cells[{account, text_of(period, b)}];
    CompensatedSum& total = out.cells[{account, std::string(names::kCumulatedYear)}];
    if (amount.is_missing(b)) return;  // booked without amount: the cell is there, 0
    cell.add(amount.doubles()[b]);
    total.add(amount.doubles()[b]);
  });
  return out;
}

const std::array<std::string_view, 6> kSegments = {names::kMake,       names::kSite,         names::kAccount,
                                                   names::kCostCentre, names::kSalesChannel, names::kCostCarrier};
const std::array<std::string_view, 6> kExportSegments = {names::kExportMake,   names::kExportSite,
                                                         names::kExportAccount, names::kExportOrigin,
                                                         names::kExportSalesChannel, names::kExportCostCarrier};

}  // namespace

std::string_view booking_kind_name(BookingKind kind) {
  constexpr std::array<std::string_view, 3> kNames = {"opening", "window", "statistics"};
  return kNames[static_cast<std::size_t>(kind)];
}

std::string RoadRecord::leaf(std::string_view name) const {
  for (const auto& [n, text] : leaves)
    if (n == name) return text;
  return {};
}

namespace {

// Names each balance row's file below the base folder and gives every booking
// the file and line of the balance row it came from.
void locate_bookings(const ExplainedMonth& month, Road& road) {
  std::unordered_map<std::size_t, const RoadBalanceRow*> balance_row;
  for (RoadBalanceRow& b : road.balance_rows) {
    if (b.balance_row == kNoBalanceRow) continue;
    b.file = month.below_base(b.file);
    balance_row.emplace(b.balance_row, &b);
  }
  for (RoadBooking& b : road.bookings) {
    const auto it = balance_row.find(b.balance_row);
    if (it == balance_row.end()) continue;
    b.file = it->second->file;
    b.line = it->second->line;
  }
}

// What a working row's road needs beside the row itself.
struct WorkingRowContext {
  const ExplainedMonth& month;
  const Selection& selection;
  const std::vector<const Column*>& amounts;
  const Shares& share;
  const std::unordered_map<std::string_view, std::size_t>& pivot_row;
};

// The cells of working row `w` that the key's own bookings make up: every
// cell for a key that is no dealer account.
void add_share(const WorkingRowContext& c, RoadWorkingRow& w) {
  for (const auto& [column, cell] : w.cells) {
    if (c.selection.kind != KeyKind::kDealerAccount) {
      w.share.emplace_back(column, cell);
      continue;
    }
    const auto it = c.share.cells.find({w.skr51_account, column});
    w.share.emplace_back(column, it == c.share.cells.end() || (column == names::kCumulatedYear && !it->second.any())
                                     ? Amount()
                                     : Amount(it->second.value()));
  }
}

// Working row `r` on its way: cells, share, segments before and after the
// rules, the make join, the rules' writes and the validation.
RoadWorkingRow working_row(const WorkingRowContext& c, std::size_t r) {
  const MonthTrace& trace = c.month.trace;
  const Table& working = c.month.working();
  const Table& before = trace.before_rules;
  RoadWorkingRow w;
  w.skr51_account = text_of(working.at(names::kSkrAccount), r);
  w.cells = values_of(c.amounts, r);
  add_share(c, w);
  for (std::size_t s = 0; s < kSegments.size(); ++s) {
    const Column& split = s == 0 ? trace.split_makes : before.at(kSegments[s]);
    const std::size_t at = s == 0 ? c.pivot_row.at(w.skr51_account) : r;
    w.segments_before.emplace_back(std::string(kSegments[s]), text_or_missing(split, at));
    w.segments_after.emplace_back(std::string(kExportSegments[s]), text_or_missing(working.at(kExportSegments[s]), r));
  }
  w.make_after_join = text_of(before.at(names::kMake), r);
  w.make_code = text_or_missing(before.at(names::kMakeCode), r);
  for (const RuleChange& change : trace.rules.changes)
    if (change.row == r)
      w.rules.push_back(RoadRuleChange{std::string(change.flag), std::string(change.column), change.from, change.to});
  w.cost_accounting_string = text_or_missing(working.at(names::kCostAccountingString), r);
  w.invalid_reason = validation_failure(working, r);
  return w;
}

// The records of the valid rows, in records order, and every valid row
// that sums into each.
std::vector<RoadRecord> road_records(const ExplainedMonth& month, const std::vector<std::size_t>& valid_rows,
                                     const std::vector<const Column*>& amounts) {
  const Table& working = month.working();
  std::vector<std::size_t> picked;
  for (std::size_t r : valid_rows) picked.push_back(month.record_of_row[r]);
  std::sort(picked.begin(), picked.end());
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  std::vector<RoadRecord> out;
  for (std::size_t g : picked) {
    RoadRecord record;
    for (const std::string& element : month.record_elements) {
      const Column* c = month.records.find(element);
      record.leaves.emplace_back(element, xml_value_text(c != nullptr ? c->cell(g) : Cell::missing()));
    }
    for (std::size_t r = 0; r < working.rows(); ++r)
      if (month.record_of_row[r] == g)
        record.contributors.push_back(
            RoadContributor{text_of(working.at(names::kSkrAccount), r), values_of(amounts, r)});
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace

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
  road.balance_rows = balance_rows(trace, selection);
  locate_bookings(month, road);

  const Table& working = month.working();
  const std::vector<const Column*> amounts = amount_columns(working);
  const Shares share = shares(trace, selection);
  std::unordered_map<std::string_view, std::size_t> pivot_row;
  for (std::size_t r = 0; r < trace.pivot_keys.size(); ++r) pivot_row.emplace(trace.pivot_keys.text(r), r);
  const WorkingRowContext context{month, selection, amounts, share, pivot_row};
  const std::vector<std::uint8_t> rows = rows_of_accounts(working, selection.accounts);
  std::vector<std::size_t> valid_rows;
  for (std::size_t r = 0; r < working.rows(); ++r) {
    if (!rows[r]) continue;
    road.working_rows.push_back(working_row(context, r));
    if (!road.working_rows.back().invalid_reason) valid_rows.push_back(r);
  }
  road.records = road_records(month, valid_rows, amounts);
  return road;
}

}  // namespace tarvek
