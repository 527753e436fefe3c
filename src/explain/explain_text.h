// tarvek-explain's text: the road of a key in its six steps, and a month's
// reconciliation, for a person to read. UTF-8, amounts in euros with a
// decimal comma as the inputs write them, record values as the XML has them.
#pragma once

#include <string>
#include <vector>

#include "explain/explain_road.h"
#include "explain/explain_totals.h"

namespace tarvek {

// The road as text, ending with a line end; never fails.
std::string road_text(const Road& road);

// The roads of every view of one key, one after the other after a line that
// names them when there are several; never fails.
std::string views_text(const std::vector<Road>& views);

// The reconciliation as text, ending with a line end; never fails.
std::string totals_text(const MonthTotals& totals);

}  // namespace tarvek
