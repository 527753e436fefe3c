// tarvek-explain's JSON: one document per question, its field names fixed
// so that scripts can rely on them. Amounts in euros are numbers with at most
// two decimals, exactly the text's (euro_amounts.h; null where a cell is
// missing), record values the XML's texts, all texts UTF-8.
#pragma once

#include <string>
#include <vector>

#include "explain/explain_road.h"
#include "explain/explain_totals.h"

namespace tarvek {

// {"month", "key", "kind", "balance_rows", "bookings", "translations",
// "unmapped", "unmapped_accounts", "working_rows", "records", "note",
// "records_as_on_disk", "only_on_disk", "kinds"}, ending with a line end;
// never fails.
std::string road_json(const Road& road);

// One view as road_json; several as {"month", "key", "kinds", "views":
// [road documents without "kinds"]}. Never fails.
std::string views_json(const std::vector<Road>& views);

// {"month", "euros": {"bookings", "records", "invalid", "unmapped",
// "counted_twice", "difference", "rows": {...}}, "units": {...}}, ending
// with a line end; never fails.
std::string totals_json(const MonthTotals& totals);

}  // namespace tarvek
