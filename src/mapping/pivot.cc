#include "mapping/pivot.h"

#include <algorithm>
#include <unordered_map>

#include "table/compensated_sum.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {

namespace {

struct PivotCell {
  CompensatedSum sum;
  bool booked = false;  // any input row, with or without amount
};

std::string prefixed(std::string_view source, const std::string& message) {
  return source.empty() ? message : std::string(source) + ": " + message;
}

constexpr std::uint32_t kNone = UINT32_MAX;

// Dense ids of the texts of a column, numbered in order of first appearance
// among the rows asked for: by text code in a Text column, by text in a
// mixed one. `on_new` sees each text when it first appears.
template <class OnNew>
class FirstSeenIds {
 public:
  FirstSeenIds(const Column& column, OnNew on_new)
      : column_(column), on_new_(std::move(on_new)), coded_(column.kind() == ColumnKind::Text) {
    if (coded_) id_of_code_.assign(column.pool_size(), kNone);
  }
  // The id of the text of `row`; a row without text throws (Column::text_at).
  std::uint32_t operator()(std::size_t row) {
    if (!coded_ || column_.is_missing(row)) return by_text(column_.text_at(row));
    std::uint32_t& id = id_of_code_[column_.codes()[row]];
    if (id == kNone) id = add(column_.text_of_code(column_.codes()[row]));
    return id;
  }
  const std::vector<std::string_view>& texts() const { return texts_; }

 private:
  std::uint32_t by_text(std::string_view text) {
    auto it = id_of_text_.find(text);
    return it != id_of_text_.end() ? it->second : id_of_text_[text] = add(text);
  }
  std::uint32_t add(std::string_view text) {
    on_new_(text);
    texts_.push_back(text);
    return static_cast<std::uint32_t>(texts_.size() - 1);
  }
  const Column& column_;
  OnNew on_new_;
  const bool coded_;
  std::vector<std::uint32_t> id_of_code_;
  std::unordered_map<std::string_view, std::uint32_t> id_of_text_;
  std::vector<std::string_view> texts_;
};

// The position of every id in text order of the ids' texts.
std::vector<std::uint32_t> text_order_positions(const std::vector<std::string_view>& texts,
                                                std::vector<std::uint32_t>* sorted) {
  sorted->resize(texts.size());
  for (std::uint32_t i = 0; i < sorted->size(); ++i) (*sorted)[i] = i;
  std::sort(sorted->begin(), sorted->end(), [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
  std::vector<std::uint32_t> position(texts.size());
  for (std::uint32_t i = 0; i < sorted->size(); ++i) position[(*sorted)[i]] = i;
  return position;
}

// The sums of one pivot: cells by key row and period column, the totals.
struct PivotSums {
  std::size_t np = 0;
  std::vector<PivotCell> cells;  // key row * np + period column
  std::vector<CompensatedSum> row_total, col_total;
  // The meeting cell is a plain sum from 0.0: a pivot without any amount
  // still has a grand total, 0.0.
  double grand = 0.0;
};

PivotSums pivot_sums(const Column& amount, const std::vector<std::uint32_t>& row_key,
                     const std::vector<std::uint32_t>& row_period, std::size_t nk, std::size_t np) {
  PivotSums s;
  s.np = np;
  s.cells.resize(nk * np);
  s.row_total.resize(nk);
  s.col_total.resize(np);
  const std::vector<double>& amounts = amount.doubles();
  for (std::size_t r = 0; r < row_key.size(); ++r) {
    if (row_key[r] == kNone) continue;
    const std::uint32_t kr = row_key[r], pc = row_period[r];
    PivotCell& cell = s.cells[kr * np + pc];
    cell.booked = true;
    if (amount.is_missing(r)) continue;
    const double v = amounts[r];
    cell.sum.add(v);
    s.row_total[kr].add(v);
    s.col_total[pc].add(v);
    s.grand += v;
  }
  return s;
}

// The pivot table: period columns in text order, the total column, the
// keys (in text order) and the total row as the label.
Table pivot_table(const PivotSums& s, const std::vector<std::string_view>& keys,
                  const std::vector<std::uint32_t>& sorted_keys, const std::vector<std::string_view>& periods,
                  const std::vector<std::uint32_t>& sorted_periods, std::string_view key_column) {
  const std::size_t nk = keys.size();
  Table out;
  RowLabel label{std::string(key_column), {}};
  label.values.reserve(nk + 1);
  for (std::uint32_t k : sorted_keys) label.values.emplace_back(keys[k]);
  label.values.emplace_back(names::kCumulatedYear);
  for (std::size_t pc = 0; pc < sorted_periods.size(); ++pc) {
    Column c(std::string(periods[sorted_periods[pc]]), ColumnKind::Double);
    c.reserve(nk + 1);
    for (std::size_t kr = 0; kr < nk; ++kr) {
      const PivotCell& cell = s.cells[kr * s.np + pc];
      if (cell.booked) c.push_double(cell.sum.value());
      else c.push_missing();
    }
    if (s.col_total[pc].any()) c.push_double(s.col_total[pc].value());
    else c.push_missing();
    out.columns.push_back(std::move(c));
  }
  Column total(std::string(names::kCumulatedYear), ColumnKind::Double);
  for (std::size_t kr = 0; kr < nk; ++kr) {
    if (s.row_total[kr].any()) total.push_double(s.row_total[kr].value());
    else total.push_missing();
  }
  total.push_double(s.grand);
  out.columns.push_back(std::move(total));
  out.label = std::move(label);
  return out;
}

}  // namespace

Table pivot_periods(const Table& rows, std::string_view key_column, std::string_view source) {
  const Column& key = rows.at(key_column, "pivot");
  const Column& period = rows.at(names::kPeriod, "pivot");
  const Column& amount = rows.at(names::kAmount, "pivot");

  // Keys and period columns become ids at their first row.
  FirstSeenIds key_ids(key, [&](std::string_view k) {
    if (k == names::kCumulatedYear)
      throw Error(prefixed(source, "account '" + std::string(k) + "' in " + std::string(key_column) +
                                       " collides with the total row of the pivot"));
  });
  FirstSeenIds period_ids(period, [](std::string_view) {});
  std::vector<std::uint32_t> row_key(rows.rows(), kNone), row_period(rows.rows(), kNone);
  for (std::size_t r = 0, n = rows.rows(); r < n; ++r) {
    if (key.is_missing(r)) continue;
    row_key[r] = key_ids(r);
    row_period[r] = period_ids(r);
  }
  if (key_ids.texts().empty())
    throw Error("no booking of the period has a translation to an " + std::string(key_column) +
                ": nothing to pivot");
  // Ids were handed out in order of appearance; rows and columns go in text order.
  std::vector<std::uint32_t> sorted_keys, sorted_periods;
  const std::vector<std::uint32_t> key_row = text_order_positions(key_ids.texts(), &sorted_keys);
  const std::vector<std::uint32_t> period_col = text_order_positions(period_ids.texts(), &sorted_periods);
  for (std::size_t r = 0, n = rows.rows(); r < n; ++r) {
    if (row_key[r] == kNone) continue;
    row_key[r] = key_row[row_key[r]];
    row_period[r] = period_col[row_period[r]];
  }
  const PivotSums sums = pivot_sums(amount, row_key, row_period, key_ids.texts().size(), period_ids.texts().size());
  return pivot_table(sums, key_ids.texts(), sorted_keys, period_ids.texts(), sorted_periods, key_column);
}

std::vector<const Column*> amount_columns(const Table& pivoted) {
  std::vector<const Column*> out;
  for (const Column& c : pivoted.columns) {
    out.push_back(&c);
    if (c.name == names::kCumulatedYear) break;
  }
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
