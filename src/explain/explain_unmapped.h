// The dealer accounts without translation as a to-do list: over the twelve
// months a run considers, each account with its unmapped amounts per month
// (in euros and in statistics units), the months it appears in and the
// balance rows its bookings came from, largest amount first; as text, JSON,
// or a draft of translation rows to fill in (explain_draft.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "explain/explain_cells.h"
#include "export/tarvek.h"
#include "ledger/period.h"

namespace tarvek {

struct UnmappedMonth {
  Period period;
  Amount euros, units;  // the sums of its bookings of each kind; nullopt: none of that kind
};

struct UnmappedAccount {
  std::string dealer_account;        // Latin-1, as the balance files write it
  std::vector<UnmappedMonth> months;  // the months it has bookings without translation in, oldest first
  std::size_t balance_rows = 0;       // the balance rows those bookings came from
  double largest = 0.0;               // the largest absolute amount of its months, euros or units
};

struct UnmappedList {
  std::vector<Period> months;             // the months asked about that have data, oldest first
  std::vector<UnmappedAccount> accounts;  // largest amount first, then in text order
};

// Works every month of `months` out with the export's own stages and
// gathers the bookings that found no translation, as the unmapped-account
// report of each month holds them. Months without data are left out. Throws
// as explain_month does for a month that fails.
UnmappedList unmapped_accounts(TARVEK& run, const std::vector<Period>& months);

// The list as text (UTF-8), ending with a line end; never fails.
std::string unmapped_text(const UnmappedList& list);

// {"months": [...], "accounts": [{"dealer_account", "months": [{"month",
// "euros", "units"}], "balance_rows"}]}, ending with a line end; never fails.
std::string unmapped_json(const UnmappedList& list);

// Writes the draft of translation rows for the list's accounts to `path`
// (explain_draft.h).
void write_draft(TARVEK& run, const UnmappedList& list, const std::string& path);

}  // namespace tarvek
