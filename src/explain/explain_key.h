// tarvek-explain's two questions to a month: the road of one key through it,
// and its reconciliation. Both work the month out with the export's own
// stages (explain_month.h) and read nothing else but the lines of the rows
// they show and the month's XML file.
#pragma once

#include <string_view>

#include "explain/explain_road.h"
#include "explain/explain_totals.h"
#include "export/tarvek.h"
#include "ledger/period.h"

namespace tarvek {

// The road of `key` through `period`: as a dealer account, else as an SKR51
// account, else as the CostAccountingString of records; a key given in
// UTF-8 is also looked for in Latin-1, the inputs' own spelling. Throws
// Error naming the key and the month when it is none of them, and as
// explain_month does.
Road explain_key(TARVEK& run, const Period& period, std::string_view key);

// The reconciliation of `period`; throws as explain_month does.
MonthTotals explain_totals(TARVEK& run, const Period& period);

}  // namespace tarvek
