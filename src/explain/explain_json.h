// tarvek-explain's JSON: one document per question, its field names fixed
// so that scripts can rely on them. Amounts in euros are numbers (null where
// a cell is missing), record values the XML's texts, all texts UTF-8.
#pragma once

#include <string>

#include "explain/explain_road.h"
#include "explain/explain_totals.h"

namespace tarvek {

// {"month", "key", "kind", "balance_rows", "bookings", "translations",
// "unmapped", "unmapped_accounts", "working_rows", "records", "note"},
// ending with a line end; never fails.
std::string road_json(const Road& road);

// {"month", "euros": {"bookings", "records", "invalid", "unmapped",
// "counted_twice", "difference", "rows": {...}}, "units": {...}}, ending
// with a line end; never fails.
std::string totals_json(const MonthTotals& totals);

}  // namespace tarvek
