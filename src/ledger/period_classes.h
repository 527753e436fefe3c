// The balance rows of a month sorted by the class of their period key: the
// opening key, the previous fiscal year, the fiscal year up to the month.
// Each distinct key is classified once: the balance rows hold a few dozen
// keys over millions of rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ledger/fiscal_calendar.h"
#include "ledger/row_origin.h"
#include "table/column.h"

namespace tarvek {

// The balance rows of the three period classes of a month, each in row
// order; a row may stand in more than one.
struct PeriodClasses {
  std::vector<std::uint32_t> opening;    // the opening key
  std::vector<std::uint32_t> prev_year;  // the previous fiscal year, its opening key included; may be
                                         // left empty where `opening` is not, which makes it unused
  std::vector<std::uint32_t> window;     // the fiscal year up to the month
};

// The rows of `period`, the balance rows' period key column, by class. Rows
// without period key stand in none; a number as a key fails naming its row.
PeriodClasses rows_by_period_class(const Column& period, const FilterKeys& keys, const RowOrigin& origin);

// The period key of a row, or nullopt when missing; a number there fails
// naming the row.
std::optional<std::string_view> period_key(const Column& period, std::size_t row, const RowOrigin& origin);

}  // namespace tarvek
