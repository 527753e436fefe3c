#include "mapping/pivot.h"

#include <algorithm>
#include <unordered_map>

#include "table/compensated_sum.h"
#include "table/error.h"
#include "table/huge_pages.h"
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
  // Key row * np + period column: the rows of a dealer account, which stand
  // together, meet one key's cells side by side.
  std::vector<PivotCell> cells;
  std::vector<CompensatedSum> row_total, col_total;
  // The meeting cell is a plain sum from 0.0: a pivot without any amount
  // still has a grand total, 0.0.
  double grand = 0.0;
};

// Rows carry the ids their keys and periods got; `key_row` and `period_col`
// give an id's place in the table.
PivotSums pivot_sums(const Column& amount, const std::vector<std::uint32_t>& row_key,
                     const std::vector<std::uint32_t>& key_row, const std::vector<std::uint32_t>& row_period,
                     const std::vector<std::uint32_t>& period_col, std::size_t nk, std::size_t np) {
  PivotSums s;
  s.np = np;
  // Tens of megabytes on an account-rich month: faulted in by huge pages.
  s.cells.reserve(nk * np);
  prefer_huge_pages(s.cells);
  s.cells.resize(nk * np);
  s.row_total.resize(nk);
  s.col_total.resize(np);
  const std::vector<double>& amounts = amount.doubles();
  for (std::size_t r = 0; r < row_key.size(); ++r) {
    if (row_key[r] == kNone) continue;
    const std::uint32_t kr = key_row[row_key[r]], pc = period_col[row_period[r]];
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
Table pivot_table(const PivotSums& s, const std::vector<std::string_view>& sorted_keys,
                  const std::vector<std::string_view>& periods, const std::vector<std::uint32_t>& sorted_periods,
                  std::string_view key_column) {
  const std::size_t nk = sorted_keys.size();
  Table out;
  RowLabel label{std::string(key_column), {}};
  label.values.reserve(nk + 1);
  for (std::string_view k : sorted_keys) label.values.emplace_back(k);
  label.values.emplace_back(names::kCumulatedYear);
  // Filled key row by key row, so that the cells are read in place order.
  const std::size_t np = sorted_periods.size();
  for (std::size_t pc = 0; pc < np; ++pc) {
    out.columns.emplace_back(std::string(periods[sorted_periods[pc]]), ColumnKind::Double);
    out.columns.back().reserve(nk + 1);
  }
  for (std::size_t kr = 0; kr < nk; ++kr) {
    for (std::size_t pc = 0; pc < np; ++pc) {
      const PivotCell& cell = s.cells[kr * np + pc];
      if (cell.booked) out.columns[pc].push_double(cell.sum.value());
      else out.columns[pc].push_missing();
    }
  }
  for (std::size_t pc = 0; pc < np; ++pc) {
    if (s.col_total[pc].any()) out.columns[pc].push_double(s.col_total[pc].value());
    else out.columns[pc].push_missing();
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

// The distinct keys of the rows in text order: each row's key id (kNone
// where its key is missing) and each id's position among them.
struct OrderedKeys {
  std::vector<std::uint32_t> row_key;
  std::vector<std::uint32_t> position;   // by id
  std::vector<std::string_view> texts;   // in text order
  std::vector<std::uint32_t> first_row;  // by position: the first row that holds the key
};

// A key column of texts from a pool whose order the run keeps: keys are
// codes, and the pool's order puts them in text order without comparing a
// text. `each_row` sees every row with a key, after its key is known.
template <class OnNew, class EachRow>
OrderedKeys keys_by_pool_order(const Column& key, PoolOrders& orders, OnNew on_new, EachRow each_row) {
  OrderedKeys out;
  const std::size_t n = key.size();
  out.row_key.assign(n, kNone);
  std::vector<std::uint32_t> first_of_code(key.pool_size(), kNone);
  const std::vector<std::uint32_t>& codes = key.codes();
  for (std::size_t r = 0; r < n; ++r) {
    if (key.is_missing(r)) continue;
    const std::uint32_t code = codes[r];
    if (first_of_code[code] == kNone) {
      on_new(key.text_of_code(code));
      first_of_code[code] = static_cast<std::uint32_t>(r);
    }
    out.row_key[r] = code;
    each_row(r);
  }
  out.position.assign(first_of_code.size(), kNone);
  for (std::uint32_t code : orders.of(key).sorted) {
    if (first_of_code[code] == kNone) continue;
    out.position[code] = static_cast<std::uint32_t>(out.texts.size());
    out.texts.push_back(key.text_of_code(code));
    out.first_row.push_back(first_of_code[code]);
  }
  return out;
}

// Any key column: keys become ids at their first row, and the distinct
// texts are sorted.
template <class OnNew, class EachRow>
OrderedKeys keys_by_sorting(const Column& key, OnNew on_new, EachRow each_row) {
  OrderedKeys out;
  const std::size_t n = key.size();
  out.row_key.assign(n, kNone);
  FirstSeenIds key_ids(key, std::move(on_new));
  std::vector<std::uint32_t> first_of_id;
  for (std::size_t r = 0; r < n; ++r) {
    if (key.is_missing(r)) continue;
    out.row_key[r] = key_ids(r);
    if (out.row_key[r] == first_of_id.size()) first_of_id.push_back(static_cast<std::uint32_t>(r));
    each_row(r);
  }
  std::vector<std::uint32_t> sorted;
  out.position = text_order_positions(key_ids.texts(), &sorted);
  for (std::uint32_t id : sorted) {
    out.texts.push_back(key_ids.texts()[id]);
    out.first_row.push_back(first_of_id[id]);
  }
  return out;
}

// The pivot with its keys; `orders` null: no pool order is kept.
PivotWithKeys pivot(const Table& rows, std::string_view key_column, std::string_view source, PoolOrders* orders) {
  const Column& key = rows.at(key_column, "pivot");
  const Column& period = rows.at(names::kPeriod, "pivot");
  const Column& amount = rows.at(names::kAmount, "pivot");

  // Period columns become ids at their first row, after the row's key.
  auto check_key = [&](std::string_view k) {
    if (k == names::kCumulatedYear)
      throw Error(prefixed(source, "account '" + std::string(k) + "' in " + std::string(key_column) +
                                       " collides with the total row of the pivot"));
  };
  FirstSeenIds period_ids(period, [](std::string_view) {});
  std::vector<std::uint32_t> row_period(rows.rows(), kNone);
  auto period_of_row = [&](std::size_t r) { row_period[r] = period_ids(r); };
  OrderedKeys keys = orders != nullptr && key.kind() == ColumnKind::Text
                         ? keys_by_pool_order(key, *orders, check_key, period_of_row)
                         : keys_by_sorting(key, check_key, period_of_row);
  if (keys.texts.empty())
    throw Error("no booking of the period has a translation to an " + std::string(key_column) +
                ": nothing to pivot");
  // Period ids were handed out in order of appearance; columns go in text order.
  std::vector<std::uint32_t> sorted_periods;
  const std::vector<std::uint32_t> period_col = text_order_positions(period_ids.texts(), &sorted_periods);
  const PivotSums sums = pivot_sums(amount, keys.row_key, keys.position, row_period, period_col, keys.texts.size(),
                                    period_ids.texts().size());
  PivotWithKeys out{pivot_table(sums, keys.texts, period_ids.texts(), sorted_periods, key_column), {}};
  if (key.kind() == ColumnKind::Text) {
    out.keys = key.take(keys.first_row);
  } else {
    out.keys = Column::of_texts(std::string(key_column),
                                std::vector<std::string>(keys.texts.begin(), keys.texts.end()));
  }
  out.keys.name = std::string(key_column);
  out.keys.push_text(names::kCumulatedYear);
  return out;
}

}  // namespace

Table pivot_periods(const Table& rows, std::string_view key_column, std::string_view source) {
  return pivot(rows, key_column, source, nullptr).table;
}

Table pivot_periods(const Table& rows, std::string_view key_column, PoolOrders& orders, std::string_view source) {
  return pivot(rows, key_column, source, &orders).table;
}

PivotWithKeys pivot_with_keys(const Table& rows, std::string_view key_column, PoolOrders& orders,
                              std::string_view source) {
  return pivot(rows, key_column, source, &orders);
}

std::vector<const Column*> amount_columns(const Table& pivoted) {
  std::vector<const Column*> out;
  for (const Column& c : pivoted.columns) {
    out.push_back(&c);
    if (c.name == names::kCumulatedYear) break;
  }
  return out;
}

}  // namespace tarvek
