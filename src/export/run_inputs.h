// What a run reads and prepares once and every month then uses, and what one
// month passes from one stage of its export to the next.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/balance_rows.h"
#include "ledger/bookings.h"
#include "mapping/account_translation.h"
#include "mapping/make_site.h"
#include "table/table.h"

namespace tarvek {

// The translation file as read, the texts of its two log entries, and the
// prepared translation table with the index of its dealer accounts.
struct TranslationInputs {
  std::string size_entry;        // the file's size
  std::string duplicates_entry;  // the rendered duplicate report
  Table translation;
  std::vector<std::size_t> file_rows;  // the file's data row of each translation row (SIZE_MAX: none)
  TranslationIndex index;
  // The make and site columns of the translation rows, their codes
  // normalised: a month's make and site lists come from those that join.
  Table lists;
};

// The balance rows joined from every balance file with their amounts.
struct BalanceInputs : BalanceRows {
  // Balance columns named like a translated column: they hide it, and
  // a month with bookings fails on them.
  std::vector<std::string_view> clashing;
};

// A month's bookings (their period and amount) with the order of their join
// to the translation rows, the make and site lists, and the bookings of
// dealer accounts without translation (nullopt when none).
struct TranslatedMonth {
  Table bookings;
  std::optional<JoinOrder> order;
  std::vector<MakeEntry> makes;
  std::vector<SiteEntry> sites;
  std::optional<Table> unmapped;
};

}  // namespace tarvek
