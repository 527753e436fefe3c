// The working rows of a key's road, with the key's share of their cells
// (the export's own pivot over the key's bookings alone), and the records
// they went into as the records table says.
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_map>

#include "explain/explain_road_steps.h"
#include "mapping/pivot.h"
#include "mapping/records.h"
#include "output/xml_lines.h"
#include "table/names.h"

namespace tarvek {

namespace {

// Paired by index with kExportSegments below. The make must stay first, because working_row reads
// position 0 from another column.
const std::array<std::string_view, 6> kSegments = {names::kMake,       names::kSite,         names::kAccount,
                                                   names::kCostCentre, names::kSalesChannel, names::kCostCarrier};
const std::array<std::string_view, 6> kExportSegments = {names::kExportMake,   names::kExportSite,
                                                         names::kExportAccount, names::kExportOrigin,
                                                         names::kExportSalesChannel, names::kExportCostCarrier};

// The joined rows of the picked bookings (SKR51 account, period, amount)
// pivoted as the month's pivot is; nullopt when there are none.
std::optional<Table> key_pivot(const MonthTrace& trace, const Selection& selection) {
  // Rebuilds the input of the month's pivot from the picked pairs alone, so that pivot_periods
  // forms the key's cells by the same rules as the month's.
  const Column& skr = trace.translation->translation.at(names::kSkrAccount);
  const Column& period = trace.bookings.bookings.at(names::kPeriod);
  const Column& amount = trace.bookings.bookings.at(names::kAmount);
  Column keys(std::string(names::kSkrAccount), ColumnKind::Text), periods(std::string(names::kPeriod), ColumnKind::Text);
  std::vector<double> values;
  std::vector<std::size_t> without_amount;
  // Called once for each joined pair of booking and translation row. A booking of 100 whose
  // account has two picked translation rows therefore enters twice, once under each SKR51 account.
  trace.join->for_each([&](std::uint32_t b, std::uint32_t t) {
    if (!selection.bookings[b] || !selection.translations[t]) return;
    keys.push_text(skr.text(t));
    periods.push_text(text_of(period, b));
    // A missing amount goes in as 0.0 to keep the three columns equally long, and its position is
    // noted so that it can be marked missing again below. Amounts 5, missing, 7 give values {5, 0,
    // 7} and without_amount {1}.
    if (amount.is_missing(b)) without_amount.push_back(values.size());
    values.push_back(amount.is_missing(b) ? 0.0 : amount.doubles()[b]);
  });
  if (values.empty()) return std::nullopt;
  Table rows;
  rows.add(std::move(keys));
  rows.add(std::move(periods));
  Column amounts = Column::of_doubles(std::string(names::kAmount), std::move(values));
  for (std::size_t at : without_amount) amounts.set_missing(at);
  rows.add(std::move(amounts));
  return pivot_periods(rows, names::kSkrAccount);
}

// The key's part of the cells of the working row of `account`: the row of
// the key's pivot; no amount where the key's bookings put none.
Values share_of(const std::optional<Table>& pivot, const std::string& account, const Values& cells) {
  // Stays empty when there is no pivot or it has no row for the account; every cell of the share
  // then has no amount.
  std::optional<std::size_t> row;
  if (pivot)
    for (std::size_t r = 0; r < pivot->label->values.size() && !row; ++r)
      if (pivot->label->values[r] == account) row = r;
  Values out;
  // Walking the working row's cells keeps the share in the same columns and order, even where the
  // key's own pivot lacks a period column.
  for (const auto& [column, cell] : cells) {
    const Column* c = row ? pivot->find(column) : nullptr;
    out.emplace_back(column, c != nullptr ? amount_of(*c, *row) : Amount());
  }
  return out;
}

// The dealer accounts of the bookings not picked that join the picked
// accounts, by SKR51 account, in order of first booking.
std::map<std::string, std::vector<std::string>> other_dealer_accounts(const MonthTrace& trace,
                                                                      const Selection& selection) {
  const Column& skr = trace.translation->translation.at(names::kSkrAccount);
  const Column& dealer = trace.bookings.bookings.at(names::kDealerAccount);
  const std::set<std::string_view> picked(selection.accounts.begin(), selection.accounts.end());
  std::map<std::string, std::vector<std::string>> out;
  trace.join->for_each([&](std::uint32_t b, std::uint32_t t) {
    // Looks at the bookings the key did not pick, and keeps those that reach one of its SKR51
    // accounts.
    if (selection.bookings[b] || !picked.count(skr.text(t))) return;
    std::vector<std::string>& others = out[std::string(skr.text(t))];
    const std::string account = text_of(dealer, b);
    // The linear search drops repeats while keeping the order in which the accounts first turn up;
    // a set would lose that order.
    if (std::find(others.begin(), others.end(), account) == others.end()) others.push_back(account);
  });
  return out;
}

// Keeps the changes in the order the trace recorded them. The trace holds only the rows its
// RuleWatch named, so a row that was not watched shows no changes.
std::vector<RoadRuleChange> rule_changes(const RuleTrace& rules, std::size_t row) {
  std::vector<RoadRuleChange> out;
  for (const RuleChange& c : rules.changes)
    if (c.row == row) out.push_back(RoadRuleChange{std::string(c.flag), std::string(c.column), c.from, c.to});
  return out;
}

// Working row `r` without its share: cells, segments, rules, validation.
RoadWorkingRow working_row(const ExplainedMonth& month, std::size_t r, std::size_t pivot_row) {
  const Table& working = month.working();
  const Table& before = month.trace.before_rules;
  RoadWorkingRow w;
  w.skr51_account = text_of(working.at(names::kSkrAccount), r);
  w.cells = values_of(amount_columns(working), r);
  for (std::size_t s = 0; s < kSegments.size(); ++s) {
    // The make is taken from split_makes because the table before the rules already holds the make
    // after the join. split_makes is indexed by pivot row, the other segments by working row,
    // hence the two indexes.
    const Column& split = s == 0 ? month.trace.split_makes : before.at(kSegments[s]);
    w.segments_before.emplace_back(std::string(kSegments[s]), text_or_missing(split, s == 0 ? pivot_row : r));
    w.segments_after.emplace_back(std::string(kExportSegments[s]), text_or_missing(working.at(kExportSegments[s]), r));
  }
  w.make_after_join = text_of(before.at(names::kMake), r);
  w.make_code = text_or_missing(before.at(names::kMakeCode), r);
  w.rules = rule_changes(month.trace.rules, r);
  w.cost_accounting_string = text_or_missing(working.at(names::kCostAccountingString), r);
  w.invalid_reason = validation_failure(working, r);
  return w;
}

}  // namespace

std::vector<RoadWorkingRow> road_working_rows(const ExplainedMonth& month, const Selection& selection,
                                              std::vector<std::size_t>& valid_rows) {
  const Table& working = month.working();
  const MonthTrace& trace = month.trace;
  // Only a dealer account can own part of a cell. For the other kinds the whole row belongs to the
  // key, so no second pivot is needed.
  const std::optional<Table> pivot =
      selection.kind == KeyKind::kDealerAccount ? key_pivot(trace, selection) : std::nullopt;
  // Leads from an account back to its pivot row, since working rows need not have the same
  // positions. The keys are views into trace.pivot_keys. The lookup with at() below throws if an
  // account has no pivot key.
  std::unordered_map<std::string_view, std::size_t> pivot_row;
  for (std::size_t r = 0; r < trace.pivot_keys.size(); ++r) pivot_row.emplace(trace.pivot_keys.text(r), r);
  const std::vector<std::uint8_t> rows = rows_of_accounts(working, selection.accounts);
  std::map<std::string, std::vector<std::string>> others;
  if (selection.kind == KeyKind::kDealerAccount) others = other_dealer_accounts(trace, selection);
  std::vector<RoadWorkingRow> out;
  for (std::size_t r = 0; r < working.rows(); ++r) {
    if (!rows[r]) continue;
    RoadWorkingRow w = working_row(month, r, pivot_row.at(text_of(working.at(names::kSkrAccount), r)));
    // For a dealer account the share is what its own bookings add. If a cell is 300 and the key's
    // bookings make 120 of it, the share shows 120 and the rest comes from other_dealer_accounts.
    w.share = selection.kind == KeyKind::kDealerAccount ? share_of(pivot, w.skr51_account, w.cells) : w.cells;
    if (const auto it = others.find(w.skr51_account); it != others.end()) w.other_dealer_accounts = it->second;
    // Rows that failed validation still appear in the road with their reason, but lead to no
    // record.
    if (!w.invalid_reason) valid_rows.push_back(r);
    out.push_back(std::move(w));
  }
  return out;
}

std::vector<RoadRecord> road_records(const ExplainedMonth& month, const std::vector<std::size_t>& valid_rows) {
  const Table& working = month.working();
  const std::vector<const Column*> amounts = amount_columns(working);
  std::vector<std::size_t> picked;
  // Valid rows have a record, so kNoRecord does not get in here. Rows can share one: records 4, 1,
  // 4 become picked {1, 4} after the sort and unique.
  for (std::size_t r : valid_rows) picked.push_back(month.record_of_row[r]);
  std::sort(picked.begin(), picked.end());
  picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  std::vector<RoadRecord> out;
  for (std::size_t g : picked) {
    RoadRecord record;
    for (const std::string& element : month.record_elements) {
      // An element without a column is written from a missing cell, so each record lists the same
      // leaves in the same order.
      const Column* c = month.records.find(element);
      record.leaves.emplace_back(element, xml_value_text(c != nullptr ? c->cell(g) : Cell::missing()));
    }
    // Scans the whole working table rather than valid_rows, because accounts outside the selection
    // can sum into the same record. Rows that failed validation hold kNoRecord and do not match.
    for (std::size_t r = 0; r < working.rows(); ++r)
      if (month.record_of_row[r] == g)
        record.contributors.push_back(
            RoadContributor{text_of(working.at(names::kSkrAccount), r), values_of(amounts, r)});
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace tarvek
