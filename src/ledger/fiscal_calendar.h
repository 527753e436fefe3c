// The fiscal calendar of one period: the period map from period keys
// ("YYYYMM", month 00 = opening balance) to period columns, the filter keys
// that cut the booking set out of the balance rows, and period_no, the number
// of period columns the export document carries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvek {

struct PeriodEntry {
  std::string key;     // "202304"
  std::string column;  // "Period04"
};
// Thirteen entries: the opening key first, then the twelve months of the fiscal year.
using PeriodMap = std::vector<PeriodEntry>;

struct FilterKeys {
  std::string from, to, prev, opening, prev_opening;
};

// The texts of year - 1, year - 2 and year + 1; throws when the year is no
// decimal whole number.
std::string year_offset(const std::string& year, int offset);

PeriodMap bookkeep_filter(const std::string& year, const std::string& month,
                          const std::string& first_month);
FilterKeys filter_keys(const std::string& year, const std::string& month,
                       const std::string& first_month);
// Position (from 1) of filter_to in the map; throws naming the key when absent.
int period_no(const PeriodMap& map, const std::string& filter_to);
// The period column of a key, or nullptr.
const std::string* period_column(const PeriodMap& map, std::string_view key);

}  // namespace tarvek
