#include "mapping/pivot.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "table/compensated_sum.h"
#include "table/distinct_texts.h"
#include "table/names.h"

namespace tarvek {

namespace {

struct PivotCell {
  CompensatedSum sum;
  bool booked = false;  // any input row, with or without amount
};

}  // namespace

namespace {
std::string prefixed(std::string_view source, const std::string& message) {
  return source.empty() ? message : std::string(source) + ": " + message;
}
}  // namespace

Table pivot_periods(const Table& rows, std::string_view key_column, std::string_view source) {
  const Column& key = rows.at(key_column, "pivot");
  const Column& period = rows.at(names::kPeriod, "pivot");
  const Column& amount = rows.at(names::kAmount, "pivot");

  // Keys and period columns are looked up once per distinct text.
  std::unordered_map<std::string_view, std::size_t> key_index;
  std::vector<std::string_view> keys;
  DistinctTextMap key_for(key, [&](std::string_view k, std::size_t) {
    if (k == names::kCumulatedYear)
      throw Error(prefixed(source, "account '" + std::string(k) + "' in " + std::string(key_column) +
                                       " collides with the total row of the pivot"));
    auto [it, added] = key_index.emplace(k, keys.size());
    if (added) keys.push_back(k);
    return it->second;
  });
  std::map<std::string, std::size_t, std::less<>> period_index;  // text order
  DistinctTextMap period_slot(period, [&](std::string_view p, std::size_t) {
    return period_index.emplace(std::string(p), period_index.size()).first->second;
  });
  // Row indices of keys and period slots; 32 bits hold any count of accounts.
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> row_key(rows.rows(), kNone), row_period(rows.rows(), kNone);
  key_for.for_each_row(0, rows.rows(), [&](std::size_t r, std::size_t k) {
    row_key[r] = static_cast<std::uint32_t>(k);
    row_period[r] = static_cast<std::uint32_t>(period_slot(r));
  });
  if (keys.empty())
    throw Error("no booking of the period has a translation to an " + std::string(key_column) +
                ": nothing to pivot");
  // Slots were handed out in order of appearance; columns go in text order.
  const std::size_t np = period_index.size();
  std::vector<std::size_t> column_of_slot(np);
  {
    std::size_t i = 0;
    for (auto& [name, slot] : period_index) column_of_slot[slot] = i++;
  }

  std::vector<std::size_t> sorted(keys.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
  std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<std::size_t> out_row(keys.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) out_row[sorted[i]] = i;

  const std::size_t nk = keys.size();
  std::vector<PivotCell> cells(nk * np);
  std::vector<CompensatedSum> row_total(nk), col_total(np);
  double grand = 0.0;
  bool grand_any = false;
  const std::vector<double>& amounts = amount.doubles();
  for (std::size_t r = 0; r < rows.rows(); ++r) {
    if (row_key[r] == kNone) continue;
    std::size_t kr = out_row[row_key[r]];
    std::size_t pc = column_of_slot[row_period[r]];
    PivotCell& cell = cells[kr * np + pc];
    cell.booked = true;
    if (amount.is_missing(r)) continue;
    double v = amounts[r];
    cell.sum.add(v);
    row_total[kr].add(v);
    col_total[pc].add(v);
    grand += v;
    grand_any = true;
  }

  Table out;
  RowLabel label{std::string(key_column), {}};
  for (std::size_t i : sorted) label.values.emplace_back(keys[i]);
  label.values.emplace_back(names::kCumulatedYear);
  for (auto& [name, slot] : period_index) {
    const std::size_t pc = column_of_slot[slot];
    Column c(name, ColumnKind::Double);
    c.reserve(nk + 1);
    for (std::size_t kr = 0; kr < nk; ++kr) {
      const PivotCell& cell = cells[kr * np + pc];
      if (cell.booked) c.push_double(cell.sum.value());
      else c.push_missing();
    }
    if (col_total[pc].any()) c.push_double(col_total[pc].value());
    else c.push_missing();
    out.columns.push_back(std::move(c));
  }
  Column total(std::string(names::kCumulatedYear), ColumnKind::Double);
  for (std::size_t kr = 0; kr < nk; ++kr) {
    if (row_total[kr].any()) total.push_double(row_total[kr].value());
    else total.push_missing();
  }
  if (grand_any) total.push_double(grand);
  else total.push_missing();
  out.columns.push_back(std::move(total));
  out.label = std::move(label);
  return out;
}

Table& split_account_segments(Table& t, std::string_view source) {
  static const std::string_view kSegments[] = {names::kMake,        names::kSite,          names::kAccount,
                                               names::kCostCentre, names::kSalesChannel, names::kCostCarrier};
  const std::vector<std::string>& labels = t.label->values;
  t.add(Column::of_texts(std::string(names::kSkrAccount), labels));

  std::vector<std::vector<std::string_view>> parts(labels.size());
  std::size_t largest = 0;
  const std::string* widest = nullptr;
  for (std::size_t r = 0; r < labels.size(); ++r) {
    std::string_view rest = labels[r];
    // At most six splits: a seventh part keeps the rest with its hyphens.
    while (parts[r].size() < 6) {
      std::size_t dash = rest.find('-');
      if (dash == std::string_view::npos) break;
      parts[r].push_back(rest.substr(0, dash));
      rest.remove_prefix(dash + 1);
    }
    parts[r].push_back(rest);
    if (parts[r].size() > largest) {
      largest = parts[r].size();
      widest = &labels[r];
    }
  }
  if (largest > 6)
    throw Error(prefixed(source, "SKR51 account '" + *widest + "' has more than six segments"));
  if (largest < 6)
    throw Error(prefixed(source, "no SKR51 account has six segments (the most is " + std::to_string(largest) +
                                     ", account '" + *widest + "')"));
  for (std::size_t s = 0; s < 6; ++s) {
    Column c(std::string(kSegments[s]), ColumnKind::Text);
    c.reserve(labels.size());
    for (std::size_t r = 0; r < labels.size(); ++r) {
      if (s < parts[r].size()) c.push_text(std::string(parts[r][s]));
      else c.push_missing();
    }
    t.add(std::move(c));
  }
  return t;
}

}  // namespace tarvek
