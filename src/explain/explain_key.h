// tarvek-explain's questions to a month: the roads of one key through it,
// and its reconciliation. Both work the month out with the export's own
// stages (explain_month.h) and read nothing else but the lines of the rows
// they show, the translation file and the month's XML file.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "explain/explain_road.h"
#include "explain/explain_totals.h"
#include "export/tarvek.h"
#include "ledger/period.h"

namespace tarvek {

// What explaining a key asks besides the key and the month.
struct ExplainAsk {
  std::optional<KeyKind> as;  // only the view of this kind
  // False for a month that no run exports (outside the twelve months before
  // today, or the open month): its missing XML file is no month to come.
  bool month_of_runs = true;
};

// Every view of `key` in `period`, in this order: as a dealer account, as an
// SKR51 account, as the CostAccountingString of records (those made now, or
// only those the XML file on disk holds); a key given in UTF-8 is also looked
// for in Latin-1, the inputs' own spelling. Throws Error naming the key, the
// month and where the base folder knows the key (translation file, balance
// rows) when it is none of them, and as explain_month does.
std::vector<Road> explain_key(TARVEK& run, const Period& period, std::string_view key, const ExplainAsk& ask = {});

// The reconciliation of `period`; throws as explain_month does.
MonthTotals explain_totals(TARVEK& run, const Period& period);

}  // namespace tarvek
