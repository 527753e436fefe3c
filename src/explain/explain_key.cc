#include "explain/explain_key.h"

#include <optional>
#include <string>
#include <vector>

#include "explain/explain_disk.h"
#include "table/error.h"
#include "table/error_text.h"
#include "table/names.h"
#include "table/utf8.h"

namespace tarvek {

namespace {

// The key as typed, and its Latin-1 spelling when it is UTF-8 beyond ASCII.
std::vector<std::string> spellings(std::string_view key) {
  std::vector<std::string> out{std::string(key)};
  std::string latin1;
  if (is_utf8(key) && utf8_to_latin1(key, latin1).empty() && latin1 != key) out.push_back(latin1);
  return out;
}

// The SKR51 accounts of the valid rows whose CostAccountingString is `key`.
std::vector<std::string> record_accounts(const Table& working, std::string_view key) {
  const Column& cas = working.at(names::kCostAccountingString);
  const Column& account = working.at(names::kSkrAccount);
  const std::vector<std::uint8_t>& valid = working.at(names::kIsNumeric).flags();
  std::vector<std::string> out;
  for (std::size_t r = 0; r < working.rows(); ++r)
    if (valid[r] && cas.text_or_missing(r) == key) out.emplace_back(account.text(r));
  return out;
}

}  // namespace

Road explain_key(TARVEK& run, const Period& period, std::string_view key) {
  const std::vector<std::string> keys = spellings(key);
  std::optional<Selection> selection;
  std::string found_as;
  // Dealer and SKR51 accounts are known before the rules, and only their
  // rows are watched; a record's rows are known only after them.
  WatchRows watch = [&](const MonthTrace& trace, const Table& before_rules) {
    for (const std::string& k : keys) {
      selection = select_key(trace, k);
      if (selection) {
        found_as = k;
        return rows_of_accounts(before_rules, selection->accounts);
      }
    }
    return std::vector<std::uint8_t>(before_rules.rows(), 1);
  };
  const ExplainedMonth month = explain_month(run, period, watch);
  if (!selection)
    for (const std::string& k : keys) {
      std::vector<std::string> accounts = record_accounts(month.working(), k);
      if (accounts.empty()) continue;
      selection = select_accounts(month.trace, std::move(accounts), KeyKind::kRecord);
      found_as = k;
      break;
    }
  if (!selection)
    throw Error("KEY '" + std::string(key) + "' is no dealer account, SKR51 account or CostAccountingString of " +
                period.text());
  Road road = build_road(month, *selection, found_as);
  if (road.kind == KeyKind::kRecord)
    std::erase_if(road.records, [&](const RoadRecord& r) { return r.leaf(names::kCostAccountingString) != found_as; });
  road.disk_note = disk_note(month.files.xml, month.below_base(month.files.xml), road.records);
  return road;
}

MonthTotals explain_totals(TARVEK& run, const Period& period) {
  return month_totals(explain_month(run, period, nullptr));
}

}  // namespace tarvek
