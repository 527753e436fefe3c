// The fiscal calendar of one period: the period map from period keys
// ("YYYYMM", month 00 = opening balance) to period columns, the filter keys
// that cut the booking set out of the balance rows, and period_no, the number
// of period columns the export document carries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ledger/period.h"

namespace tarvek {

// The first month of the fiscal year: January, so the fiscal year is the
// calendar year. The run's period map and filter keys, the document header
// and the converter all take it from here.
inline constexpr int kFirstMonthOfFinancialYear = 1;

struct PeriodEntry {
  std::string key;     // "202304"
  std::string column;  // "Period04"
};
// Thirteen entries: the opening key first, then the twelve months of the fiscal year.
using PeriodMap = std::vector<PeriodEntry>;

// The keys that cut a month's bookings out of the balance rows.
struct FilterKeys {
  std::string from;          // first month of the fiscal year: "202301"
  std::string to;            // the exported month: "202304"
  std::string prev;          // first month of the previous fiscal year
  std::string opening;       // the year's opening key: "202300"
  std::string prev_opening;  // the previous year's opening key
};

// The period key of `month` (0 for the opening balance, 1 to 12) of `year`:
// the year's digits (year_digits) and two digits of the month; never fails.
std::string period_key(int year, int month);

// The period map of the fiscal year that holds `period`: the opening key
// (<year>00) to OpeningBalance, then the twelve months from first_month on to
// Period01 ... Period12. Throws Error when first_month is not 1 to 12.
PeriodMap bookkeep_filter(const Period& period, int first_month);
// The filter keys of `period` in a fiscal year starting at first_month;
// never fails.
FilterKeys filter_keys(const Period& period, int first_month);
// Position (from 1) of filter_to in the map; throws naming the key when absent.
int period_no(const PeriodMap& map, const std::string& filter_to);
// The period column of a key, or nullptr.
const std::string* period_column(const PeriodMap& map, std::string_view key);

}  // namespace tarvek
