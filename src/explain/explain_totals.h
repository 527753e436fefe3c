// Every euro of a month accounted for: the total of the month's bookings
// against what became of them, in euros and separately in statistics units
// (the bookings made from quantities): the records, the invalid rows (the
// pivot's total row left out) and the unmapped bookings, less what was added
// again where a booking reached two rows (a dealer account with two
// translation rows, a make number with two make-list entries).
#pragma once

#include <cstddef>
#include <string>

#include "explain/explain_month.h"

namespace tarvek {

struct TotalTerm {
  double amount = 0.0;  // rounded to the cent
  std::size_t rows = 0;  // bookings, records, working rows or joined rows that carry it
};

// bookings = records + invalid + unmapped - counted_twice, up to `difference`.
struct Reconciliation {
  TotalTerm bookings, records, invalid, unmapped, counted_twice;
  double difference = 0.0;  // rounded to the cent; 0 unless the program is at fault
};

struct MonthTotals {
  std::string month;  // "2024-03"
  Reconciliation euros, units;
  std::size_t records = 0;            // the Record elements of the month's document
  std::size_t invalid_rows = 0;       // the rows of the invalid-rows file, the pivot's total row left out
  std::size_t unmapped_accounts = 0;  // the dealer accounts of the unmapped-account report
};

// The reconciliation of a month worked out for explaining; never fails.
MonthTotals month_totals(const ExplainedMonth& month);

}  // namespace tarvek
