#include "mapping/pivot.h"

#include "mapping/account_translation.h"

#include <algorithm>
#include <unordered_map>

#include "platform/folder.h"
#include "table/compensated_sum.h"
#include "table/error.h"
#include "table/names.h"
#include "table/reserve_large.h"

namespace tarvek {

namespace {

// A cell's compensated sum; whether any row was booked to it is kept apart,
// so that the cells of a large month take 16 bytes each.
struct PivotCell {
  double sum = 0.0, compensation = 0.0;
};

std::string prefixed(std::string_view source, const std::string& message) {
  return source.empty() ? message : platform::shown_path(std::string(source)) + ": " + message;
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
  // True when every row's id is its code's: a Text column without missing cells.
  bool by_code() const { return coded_ && column_.missing_marks().empty(); }
  // `by_id` of the id of every code that has one; for by_code() columns.
  std::vector<std::uint32_t> by_code_of(const std::vector<std::uint32_t>& by_id) const {
    std::vector<std::uint32_t> out(id_of_code_.size(), kNone);
    for (std::size_t code = 0; code < out.size(); ++code)
      if (id_of_code_[code] != kNone) out[code] = by_id[id_of_code_[code]];
    return out;
  }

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
  std::vector<std::uint8_t> booked;  // by cell: any row, with or without amount
  std::vector<CompensatedSum> row_total, col_total;
  // The meeting cell is a plain sum from 0.0: a pivot without any amount
  // still has a grand total, 0.0.
  double grand = 0.0;
};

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
      if (s.booked[kr * np + pc]) out.columns[pc].push_double(s.cells[kr * np + pc].sum);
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

// The rows of a table, each its own key row and value row.
struct TableRows {
  std::size_t n;
  template <class F>
  void for_each(F f) const {
    for (std::size_t r = 0; r < n; ++r) f(r, r);
  }
};

// The joined rows of a month: the key is the translation row's, the period
// and the amount are the booking row's.
struct JoinedRows {
  const JoinOrder& order;
  template <class F>
  void for_each(F f) const {
    order.for_each([&](std::uint32_t booking, std::uint32_t translation) { f(translation, booking); });
  }
};

// The distinct keys of the rows in text order: each key's id (its code in a
// Text column read by pool order, else its id in order of first appearance)
// and each id's position among them.
struct OrderedKeys {
  std::vector<std::uint32_t> position;   // by id
  std::vector<std::string_view> texts;   // in text order
  std::vector<std::uint32_t> first_row;  // by position: the first key row that holds the key
};

// Key ids of a Text column whose pool's order the run keeps: keys are codes,
// and the pool's order puts them in text order without comparing a text.
class PoolOrderKeys {
 public:
  PoolOrderKeys(const Column& key, PoolOrders& orders) : key_(key), orders_(orders) {
    first_of_code_.assign(key.pool_size(), kNone);
  }
  // The id of the key of `row` (which has one); `on_new` sees its text when
  // it is first met.
  template <class OnNew>
  std::uint32_t operator()(std::size_t row, OnNew& on_new) {
    const std::uint32_t code = key_.codes()[row];
    if (first_of_code_[code] == kNone) {
      on_new(key_.text_of_code(code));
      first_of_code_[code] = static_cast<std::uint32_t>(row);
    }
    return code;
  }
  // The position of the key of `row` (kNone when it has none) in `keys`,
  // which ordered() made.
  auto positions(const OrderedKeys& keys) const {
    const std::uint32_t* codes = key_.codes().data();
    const std::uint8_t* missing = key_.missing_marks().empty() ? nullptr : key_.missing_marks().data();
    const std::uint32_t* position = keys.position.data();
    return [=](std::size_t row) { return missing != nullptr && missing[row] ? kNone : position[codes[row]]; };
  }
  OrderedKeys ordered() {
    OrderedKeys out;
    out.position.assign(first_of_code_.size(), kNone);
    for (std::uint32_t code : orders_.of(key_).sorted) {
      if (first_of_code_[code] == kNone) continue;
      out.position[code] = static_cast<std::uint32_t>(out.texts.size());
      out.texts.push_back(key_.text_of_code(code));
      out.first_row.push_back(first_of_code_[code]);
    }
    return out;
  }

 private:
  const Column& key_;
  PoolOrders& orders_;
  std::vector<std::uint32_t> first_of_code_;
};

// Key ids of any key column: keys become ids at their first row, and the
// distinct texts are sorted.
class SortedKeys {
  struct NoCheck {
    void operator()(std::string_view) const {}
  };

 public:
  explicit SortedKeys(const Column& key) : key_(key), ids_(key, NoCheck{}) {}
  template <class OnNew>
  std::uint32_t operator()(std::size_t row, OnNew& on_new) {
    const std::size_t known = ids_.texts().size();
    const std::uint32_t id = ids_(row);
    if (id == known) {
      on_new(ids_.texts()[id]);
      first_of_id_.push_back(static_cast<std::uint32_t>(row));
    }
    return id;
  }
  auto positions(const OrderedKeys& keys) {
    return [this, &keys](std::size_t row) { return key_.is_missing(row) ? kNone : keys.position[ids_(row)]; };
  }
  OrderedKeys ordered() {
    OrderedKeys out;
    std::vector<std::uint32_t> sorted;
    out.position = text_order_positions(ids_.texts(), &sorted);
    for (std::uint32_t id : sorted) {
      out.texts.push_back(ids_.texts()[id]);
      out.first_row.push_back(first_of_id_[id]);
    }
    return out;
  }

 private:
  const Column& key_;
  FirstSeenIds<NoCheck> ids_;
  std::vector<std::uint32_t> first_of_id_;
};

// Room for the sums of `nk` keys by `np` period columns.
PivotSums sized_sums(std::size_t nk, std::size_t np) {
  PivotSums s;
  s.np = np;
  // Tens of megabytes on an account-rich month: faulted in by huge pages.
  reserve_large(s.cells, nk * np);
  s.cells.resize(nk * np);
  s.booked.resize(nk * np);
  s.row_total.resize(nk);
  s.col_total.resize(np);
  return s;
}

// The sums of the rows, in row order: `key_position` gives the key row of a
// key row of the rows (kNone: left out), `period_col` the period column by
// period id of `period_ids`.
template <class Rows, class KeyPosition, class PeriodIds>
PivotSums pivot_sums(const Rows& rows, KeyPosition key_position, std::size_t nk, const Column& period,
                     PeriodIds& period_ids, const std::vector<std::uint32_t>& period_col, const Column& amount) {
  const std::size_t np = period_col.size();
  PivotSums s = sized_sums(nk, np);
  const double* amounts = amount.doubles().data();
  const std::uint8_t* no_amount = amount.missing_marks().empty() ? nullptr : amount.missing_marks().data();
  // Periods by code, the usual case, or through their ids.
  const std::vector<std::uint32_t> period_col_of_code =
      period_ids.by_code() ? period_ids.by_code_of(period_col) : std::vector<std::uint32_t>();
  const std::uint32_t* period_codes = period_ids.by_code() ? period.codes().data() : nullptr;
  rows.for_each([&](std::size_t key_row, std::size_t value_row) {
    const std::uint32_t kr = key_position(key_row);
    if (kr == kNone) return;
    const std::uint32_t pc = period_codes != nullptr ? period_col_of_code[period_codes[value_row]]
                                                     : period_col[period_ids(value_row)];
    s.booked[kr * np + pc] = 1;
    if (no_amount != nullptr && no_amount[value_row]) return;
    const double v = amounts[value_row];
    PivotCell& cell = s.cells[kr * np + pc];
    CompensatedSum::add(cell.sum, cell.compensation, v);
    s.row_total[kr].add(v);
    s.col_total[pc].add(v);
    s.grand += v;
  });
  return s;
}

// The label of each pivot row as a Text column named `key_column`: taken
// from the key column when that is a Text column, the total row's
// "CumulatedYear" last.
Column row_keys(const Column& key, const OrderedKeys& keys, std::string_view key_column) {
  Column out = key.kind() == ColumnKind::Text
                   ? key.take(keys.first_row)
                   : Column::of_texts(std::string(key_column),
                                      std::vector<std::string>(keys.texts.begin(), keys.texts.end()));
  out.name = std::string(key_column);
  out.push_text(names::kCumulatedYear);
  return out;
}

// The rows come from `rows` (pairs of a key row of `key` and a value row of
// `period` and `amount`); `key_column` names the keys.
template <class Rows, class KeyIds>
PivotWithKeys pivot_rows(const Rows& rows, const Column& key, const Column& period, const Column& amount,
                         KeyIds key_ids, std::string_view key_column, std::string_view source) {
  auto check_key = [&](std::string_view k) {
    if (k == names::kCumulatedYear)
      throw Error(prefixed(source, "account '" + std::string(k) + "' in " + std::string(key_column) +
                                       " collides with the total row of the pivot"));
  };
  // First the keys and the periods that occur: period columns become ids at
  // their first row, after the row's key.
  FirstSeenIds period_ids(period, [](std::string_view) {});
  rows.for_each([&](std::size_t key_row, std::size_t value_row) {
    if (key.is_missing(key_row)) return;
    key_ids(key_row, check_key);
    period_ids(value_row);
  });
  const OrderedKeys keys = key_ids.ordered();
  if (keys.texts.empty())
    throw Error("no booking of the period has a translation to an " + std::string(key_column) +
                ": nothing to pivot");
  // Period ids were handed out in order of appearance; columns go in text order.
  std::vector<std::uint32_t> sorted_periods;
  const std::vector<std::uint32_t> period_col = text_order_positions(period_ids.texts(), &sorted_periods);

  const PivotSums s =
      pivot_sums(rows, key_ids.positions(keys), keys.texts.size(), period, period_ids, period_col, amount);
  return {pivot_table(s, keys.texts, period_ids.texts(), sorted_periods, key_column),
          row_keys(key, keys, key_column)};
}

// The pivot of a table's rows.
PivotWithKeys pivot(const Table& rows, std::string_view key_column, std::string_view source) {
  const Column& key = rows.at(key_column, "pivot");
  const Column& period = rows.at(names::kPeriod, "pivot");
  const Column& amount = rows.at(names::kAmount, "pivot");
  return pivot_rows(TableRows{rows.rows()}, key, period, amount, SortedKeys(key), key_column, source);
}

}  // namespace

Table pivot_periods(const Table& rows, std::string_view key_column, std::string_view source) {
  return pivot(rows, key_column, source).table;
}

PivotWithKeys pivot_joined(const JoinOrder& order, const Column& key, const Column& period, const Column& amount,
                           PoolOrders& orders, std::string_view source) {
  return pivot_rows(JoinedRows{order}, key, period, amount, PoolOrderKeys(key, orders), key.name, source);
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
