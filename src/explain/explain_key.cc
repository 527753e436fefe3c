#include "explain/explain_key.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "explain/explain_disk.h"
#include "explain/explain_known.h"
#include "explain/explain_watch.h"
#include "mapping/records.h"
#include "table/error.h"
#include "table/error_text.h"
#include "table/latin1.h"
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

// The seven key texts of every record of the month whose
// CostAccountingString is one of `keys`, joined as record_key joins them.
std::set<std::string> made_records(const ExplainedMonth& month, const std::set<std::string>& keys) {
  std::set<std::string> out;
  const Column& cas = month.records.at(names::kCostAccountingString);
  for (std::size_t g = 0; g < month.records.rows(); ++g) {
    if (!keys.count(std::string(cas.text_or_missing(g).value_or("")))) continue;
    std::vector<std::pair<std::string, std::string>> leaves;
    for (std::string_view name : ACCOUNT_INFO)
      leaves.emplace_back(name, std::string(month.records.at(name).text_or_missing(g).value_or("")));
    out.insert(record_key(leaves));
  }
  return out;
}

// What the month's XML file holds of the road's records and of the
// records of `keys`: the note, and the records found there only.
void add_disk(const ExplainedMonth& month, const ExplainAsk& ask, std::set<std::string> keys, Road& road) {
  for (const RoadRecord& r : road.records) keys.insert(r.leaf(names::kCostAccountingString));
  const std::string shown_as = month.below_base(month.files.xml);
  const DiskRecords disk = read_disk_records(month.files.xml, shown_as, keys);
  const std::string missing_means = ask.month_of_runs ? "the month is not exported yet"
                                                      : month.period.text() + " is outside the months a run exports";
  DiskComparison compared = compare_with_disk(disk, shown_as, road.records, made_records(month, keys), missing_means);
  road.disk_note = std::move(compared.note);
  road.disk_agrees = compared.agrees;
  for (RoadRecord& r : compared.on_disk_only) road.records.push_back(std::move(r));
}

// The selections of one spelling of the key that `ask` allows, in the
// order of the views.
std::vector<Selection> selections(const ExplainedMonth& month, const std::string& key, const ExplainAsk& ask) {
  auto wanted = [&](KeyKind kind) { return !ask.as || *ask.as == kind; };
  std::vector<Selection> out;
  if (wanted(KeyKind::kDealerAccount))
    if (std::optional<Selection> s = select_dealer_account(month.trace, key, month.period.year_text())) out.push_back(*s);
  if (wanted(KeyKind::kSkrAccount))
    if (std::optional<Selection> s = select_skr51_account(month.trace, key)) out.push_back(*s);
  if (wanted(KeyKind::kRecord)) {
    std::vector<std::string> accounts = record_accounts(month.working(), key);
    if (!accounts.empty()) out.push_back(select_accounts(month.trace, std::move(accounts), KeyKind::kRecord));
  }
  return out;
}

Road view(const ExplainedMonth& month, const Selection& selection, const std::string& key, const ExplainAsk& ask) {
  Road road = build_road(month, selection, key);
  if (road.kind == KeyKind::kRecord)
    std::erase_if(road.records, [&](const RoadRecord& r) { return r.leaf(names::kCostAccountingString) != key; });
  add_disk(month, ask, road.kind == KeyKind::kRecord ? std::set<std::string>{key} : std::set<std::string>{}, road);
  return road;
}

// The key as the CostAccountingString of records that only the month's XML
// file holds; nullopt when it holds none.
std::optional<Road> disk_only_view(const ExplainedMonth& month, const std::string& key, const ExplainAsk& ask) {
  if ((ask.as && *ask.as != KeyKind::kRecord) || !all_digits(key)) return std::nullopt;
  Road road;
  road.month = month.period.text();
  road.key = key;
  road.kind = KeyKind::kRecord;
  road.disk_only = true;
  add_disk(month, ask, {key}, road);
  if (road.records.empty()) return std::nullopt;
  return road;
}

}  // namespace

std::vector<Road> explain_key(TARVEK& run, const Period& period, std::string_view key, const ExplainAsk& ask) {
  const std::vector<std::string> keys = spellings(key);
  const ExplainedMonth month = explain_month(run, period, rule_watch(run.account_translation, keys));
  std::vector<Road> views;
  for (const std::string& k : keys) {
    for (const Selection& s : selections(month, k, ask)) views.push_back(view(month, s, k, ask));
    const bool record_view = !views.empty() && views.back().kind == KeyKind::kRecord;
    if (!record_view)
      if (std::optional<Road> disk = disk_only_view(month, k, ask)) views.push_back(std::move(*disk));
    if (!views.empty()) return views;
  }
  std::string message = "KEY '" + std::string(key) + "' is no ";
  message += ask.as ? std::string(key_kind_title(*ask.as)) : "dealer account, SKR51 account or CostAccountingString";
  message += " of " + period.text();
  const std::string known = where_known(month, keys.back());
  throw Error(known.empty() ? message : message + "; known to the folder: " + known);
}

MonthTotals explain_totals(TARVEK& run, const Period& period) { return month_totals(explain_month(run, period)); }

}  // namespace tarvek
