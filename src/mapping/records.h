// Validation and export records: the export names of the segment columns,
// the cost accounting string and its check, the records table grouped by the
// seven export keys, and the report of dealer accounts without translation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mapping/account_translation.h"
#include "table/table.h"

namespace tarvek {

// Renames the six segment columns to Make, Site, Account, Origin,
// SalesChannel, CostCarrier, then appends CostAccountingString and IsNumeric.
void validate_rows(Table& working);

// Why row `row` of a validated working table fails validation: the first
// check it fails, in the order validate_rows tests them; nullopt when the
// row is valid.
std::optional<std::string> validation_failure(const Table& validated, std::size_t row);

// Rows whose IsNumeric is false, without row label.
Table invalid_rows(const Table& working);

// Valid rows grouped by ACCOUNT_INFO in text order: compensated sums of the
// period columns and CumulatedYear, counts of the pure flags, Decimals 2.
Table records_table(const Table& working);

// The bookings whose dealer account has no translation (a dealer account
// that is missing has none), as the join `order` of `bookings` found them;
// nullopt when there are none.
std::optional<Table> unmapped_bookings(const Table& bookings, const JoinOrder& order);

// The unmapped-account report: those bookings pivoted by dealer account.
// Throws as pivot_periods does.
Table unmapped_report(const Table& unmapped_bookings);

}  // namespace tarvek
