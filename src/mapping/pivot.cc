#include "mapping/pivot.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "table/compensated_sum.h"
#include "table/distinct_texts.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {

namespace {

std::string prefixed(std::string_view source, const std::string& message) {
  return source.empty() ? message : std::string(source) + ": " + message;
}

constexpr std::uint32_t kNone = UINT32_MAX;

// Where each input row goes: the key of its pivot row and the slot of its
// period column. Row indices and slots take 32 bits: millions of rows.
struct Placement {
  std::vector<std::string_view> keys;                     // in order of first appearance
  std::map<std::string, std::size_t, std::less<>> slots;  // period column -> slot, in text order
  std::vector<std::uint32_t> row_key, row_slot;           // kNone: a row without key
};

Placement place_rows(const Column& key, const Column& period, std::size_t rows, std::string_view key_column,
                     std::string_view source) {
  Placement p;
  p.row_key.assign(rows, kNone);
  p.row_slot.assign(rows, kNone);
  // Keys and period columns are looked up once per distinct text.
  std::unordered_map<std::string_view, std::size_t> key_index;
  DistinctTextMap key_for(key, [&](std::string_view k, std::size_t) {
    if (k == names::kCumulatedYear)
      throw Error(prefixed(source, "account '" + std::string(k) + "' in " + std::string(key_column) +
                                       " collides with the total row of the pivot"));
    auto [it, added] = key_index.emplace(k, p.keys.size());
    if (added) p.keys.push_back(k);
    return it->second;
  });
  DistinctTextMap slot_for(period, [&](std::string_view name, std::size_t) {
    return p.slots.emplace(std::string(name), p.slots.size()).first->second;
  });
  key_for.for_each_row(0, rows, [&](std::size_t r, std::size_t k) {
    p.row_key[r] = static_cast<std::uint32_t>(k);
    p.row_slot[r] = static_cast<std::uint32_t>(slot_for(r));
  });
  return p;
}

struct PivotCell {
  CompensatedSum sum;
  bool booked = false;  // any input row, with or without amount
};

// The sums of a pivot: cells by output row and column, and the totals.
struct PivotSums {
  std::size_t columns = 0;
  std::vector<PivotCell> cells;  // row * columns + column
  std::vector<CompensatedSum> row_total, column_total;
  // The meeting cell is a plain sum from 0.0: a pivot without any amount
  // still has a grand total, 0.0.
  double grand = 0.0;
};

PivotSums sum_amounts(const Column& amount, const Placement& p, const std::vector<std::size_t>& out_row,
                      const std::vector<std::size_t>& column_of_slot) {
  PivotSums s;
  s.columns = p.slots.size();
  s.cells.resize(p.keys.size() * s.columns);
  s.row_total.resize(p.keys.size());
  s.column_total.resize(s.columns);
  const std::vector<double>& amounts = amount.doubles();
  for (std::size_t r = 0; r < p.row_key.size(); ++r) {
    if (p.row_key[r] == kNone) continue;
    const std::size_t kr = out_row[p.row_key[r]];
    const std::size_t pc = column_of_slot[p.row_slot[r]];
    PivotCell& cell = s.cells[kr * s.columns + pc];
    cell.booked = true;
    if (amount.is_missing(r)) continue;
    const double v = amounts[r];
    cell.sum.add(v);
    s.row_total[kr].add(v);
    s.column_total[pc].add(v);
    s.grand += v;
  }
  return s;
}

void push_sum(Column& c, const CompensatedSum& sum, bool any) {
  if (any) c.push_double(sum.value());
  else c.push_missing();
}

}  // namespace

Table pivot_periods(const Table& rows, std::string_view key_column, std::string_view source) {
  const Column& key = rows.at(key_column, "pivot");
  const Column& period = rows.at(names::kPeriod, "pivot");
  const Column& amount = rows.at(names::kAmount, "pivot");
  const Placement p = place_rows(key, period, rows.rows(), key_column, source);
  if (p.keys.empty())
    throw Error("no booking of the period has a translation to an " + std::string(key_column) +
                ": nothing to pivot");
  // Slots were handed out in order of appearance; columns go in text order,
  // and so do the rows.
  std::vector<std::size_t> column_of_slot(p.slots.size());
  {
    std::size_t i = 0;
    for (auto& [name, slot] : p.slots) column_of_slot[slot] = i++;
  }
  std::vector<std::size_t> sorted(p.keys.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
  std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return p.keys[a] < p.keys[b]; });
  std::vector<std::size_t> out_row(p.keys.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) out_row[sorted[i]] = i;
  const PivotSums s = sum_amounts(amount, p, out_row, column_of_slot);

  const std::size_t nk = p.keys.size();
  Table out;
  RowLabel label{std::string(key_column), {}};
  for (std::size_t i : sorted) label.values.emplace_back(p.keys[i]);
  label.values.emplace_back(names::kCumulatedYear);
  for (auto& [name, slot] : p.slots) {
    const std::size_t pc = column_of_slot[slot];
    Column c(name, ColumnKind::Double);
    c.reserve(nk + 1);
    for (std::size_t kr = 0; kr < nk; ++kr) {
      const PivotCell& cell = s.cells[kr * s.columns + pc];
      push_sum(c, cell.sum, cell.booked);
    }
    push_sum(c, s.column_total[pc], s.column_total[pc].any());
    out.columns.push_back(std::move(c));
  }
  Column total(std::string(names::kCumulatedYear), ColumnKind::Double);
  for (std::size_t kr = 0; kr < nk; ++kr) push_sum(total, s.row_total[kr], s.row_total[kr].any());
  total.push_double(s.grand);
  out.columns.push_back(std::move(total));
  out.label = std::move(label);
  return out;
}

Table& split_account_segments(Table& t, std::string_view source) {
  constexpr std::string_view kSegments[] = {names::kMake,       names::kSite,         names::kAccount,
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
