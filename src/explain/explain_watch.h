// Whose rule writes explaining a key keeps, known before the month is worked
// out: the SKR51 accounts that the key's bookings reach through the
// translation table (the key as a dealer account, with its statistics
// spelling), the key itself as an SKR51 account, and every row when the key
// may be the CostAccountingString of a record, whose rows are known only
// after the rules.
#pragma once

#include <string>
#include <vector>

#include "explain/explain_month.h"

namespace tarvek {

// The watch for the spellings `keys` of one key, the translation read from
// `translation_file` with the export's own reader. Throws as that reading
// throws.
RuleWatch rule_watch(const std::string& translation_file, const std::vector<std::string>& keys);

}  // namespace tarvek
