#include "ledger/period_classes.h"

#include "table/distinct_texts.h"
#include "table/error.h"
#include "table/names.h"
#include "table/reserve_large.h"

namespace tarvek {

namespace {

enum : std::uint8_t { kOpening = 1, kPrevYear = 2, kWindow = 4 };

std::uint8_t period_class(std::string_view key, const FilterKeys& keys) {
  std::uint8_t c = 0;
  if (key == keys.opening) c |= kOpening;
  if (key == keys.prev_opening || (key >= keys.prev && key < keys.from)) c |= kPrevYear;
  if (key >= keys.from && key <= keys.to) c |= kWindow;
  return c;
}

// The class of every code of a Text column, and the rows each class holds.
struct CodeClasses {
  std::vector<std::uint8_t> of_code;
  std::size_t sizes[3] = {0, 0, 0};  // by class bit: opening, previous year, window
};

CodeClasses classes_of_codes(const Column& period, const FilterKeys& keys) {
  const std::vector<std::uint32_t>& codes = period.codes();
  const std::vector<std::uint8_t>& missing = period.missing_marks();
  // The rows of each key are counted first, so that each list gets its
  // room at once; a month of an account-rich dealer has a million rows.
  std::vector<std::size_t> rows_of_code(period.pool_size());
  for (std::size_t r = 0, n = period.size(); r < n; ++r)
    if (missing.empty() || !missing[r]) ++rows_of_code[codes[r]];
  CodeClasses out;
  out.of_code.resize(period.pool_size());
  for (std::uint32_t code = 0; code < out.of_code.size(); ++code) {
    out.of_code[code] = period_class(period.text_of_code(code), keys);
    for (int c = 0; c < 3; ++c)
      if (out.of_code[code] & (1 << c)) out.sizes[c] += rows_of_code[code];
  }
  // With opening rows, the previous year's rows are not used.
  if (out.sizes[0] > 0) {
    for (std::uint8_t& c : out.of_code) c &= static_cast<std::uint8_t>(~kPrevYear);
    out.sizes[1] = 0;
  }
  return out;
}

// A Text column: its codes are classified, then its rows sorted by code.
PeriodClasses rows_by_code_class(const Column& period, const FilterKeys& keys) {
  const CodeClasses classes = classes_of_codes(period, keys);
  const std::vector<std::uint32_t>& codes = period.codes();
  const std::vector<std::uint8_t>& missing = period.missing_marks();
  PeriodClasses out;
  // Every row is written to each list and kept where it belongs, which
  // spares a branch per row and list: one slot more than the list keeps.
  std::vector<std::uint32_t>* lists[3] = {&out.opening, &out.prev_year, &out.window};
  std::uint32_t* at[3];
  for (int c = 0; c < 3; ++c) {
    reserve_large(*lists[c], classes.sizes[c] + 1);
    lists[c]->resize(classes.sizes[c] + 1);
    at[c] = lists[c]->data();
  }
  for (std::size_t r = 0, n = period.size(); r < n; ++r) {
    const std::uint8_t c = missing.empty() || !missing[r] ? classes.of_code[codes[r]] : 0;
    const auto row = static_cast<std::uint32_t>(r);
    *at[0] = row;
    at[0] += c & kOpening;
    *at[1] = row;
    at[1] += (c & kPrevYear) >> 1;
    *at[2] = row;
    at[2] += (c & kWindow) >> 2;
  }
  for (std::vector<std::uint32_t>* list : lists) list->pop_back();
  return out;
}

// Any other column: each row's text is classified once per distinct text.
PeriodClasses rows_by_text_class(const Column& period, const FilterKeys& keys, const RowOrigin& origin) {
  PeriodClasses out;
  DistinctTextMap class_of(period, [&](std::string_view key, std::size_t) { return period_class(key, keys); });
  for (std::size_t r = 0, n = period.size(); r < n; ++r) {
    if (period.is_missing(r)) continue;
    period_key(period, r, origin);  // a number fails naming its row
    const std::uint8_t c = class_of(r);
    const auto row = static_cast<std::uint32_t>(r);
    if (c & kOpening) out.opening.push_back(row);
    if (c & kPrevYear) out.prev_year.push_back(row);
    if (c & kWindow) out.window.push_back(row);
  }
  return out;
}

}  // namespace

PeriodClasses rows_by_period_class(const Column& period, const FilterKeys& keys, const RowOrigin& origin) {
  if (period.kind() == ColumnKind::Text) return rows_by_code_class(period, keys);
  return rows_by_text_class(period, keys, origin);
}

std::optional<std::string_view> period_key(const Column& period, std::size_t row, const RowOrigin& origin) {
  const CellView key = period.view(row);
  if (key.kind == CellKind::Missing) return std::nullopt;
  if (key.kind == CellKind::Text) return key.text;
  throw Error(origin.describe(row) + ": column '" + std::string(names::kBookkeepPeriod) +
              "' holds a number, not a period key text");
}

}  // namespace tarvek
