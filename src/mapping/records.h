// Validation and export records: the export names of the segment columns,
// the cost accounting string and its check, the records table grouped by the
// seven export keys, and the report of dealer accounts without translation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mapping/account_translation.h"
#include "table/table.h"

namespace tarvek {

// Whether `s` is not empty and all digits as the validation counts them:
// 0 to 9 and the Latin-1 superscripts one, two and three.
bool all_digits(std::string_view s);

// Renames the six segment columns to Make, Site, Account, Origin,
// SalesChannel, CostCarrier, then appends CostAccountingString and IsNumeric.
void validate_rows(Table& working);

// Why row `row` of a validated working table fails validation: the first
// check it fails, in the order validate_rows tests them; nullopt when the
// row is valid.
std::optional<std::string> validation_failure(const Table& validated, std::size_t row);

// Rows whose IsNumeric is false, without row label.
Table invalid_rows(const Table& working);

// The record of a working row that failed validation.
inline constexpr std::size_t kNoRecord = SIZE_MAX;

// Valid rows grouped by ACCOUNT_INFO in text order: compensated sums of the
// period columns and CumulatedYear, counts of the pure flags, Decimals 2.
// With `record_of_row`, also the record (row of the result) that each
// working row went into, kNoRecord for an invalid row.
Table records_table(const Table& working, std::vector<std::size_t>* record_of_row = nullptr);

// The bookings whose dealer account has no translation (a dealer account
// that is missing has none), as the join `order` of `bookings` found them;
// nullopt when there are none.
std::optional<Table> unmapped_bookings(const Table& bookings, const JoinOrder& order);

// The unmapped-account report: those bookings pivoted by dealer account.
// Throws as pivot_periods does.
Table unmapped_report(const Table& unmapped_bookings);

}  // namespace tarvek
