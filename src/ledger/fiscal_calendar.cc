/*
 * Builds the period keys of a fiscal year and looks them up. The map and the filter keys both
 * begin in the year before the period's when first_month lies after its month. Given the same
 * first_month, the map therefore holds the exported month's key, which period_no needs.
 */
#include "ledger/fiscal_calendar.h"

#include "table/error.h"
#include "table/names.h"
#include "table/number_text.h"

namespace tarvek {

std::string period_key(int year, int month) { return year_digits(year) + two_digits(month); }

PeriodMap bookkeep_filter(const Period& period, int first_month) {
  if (first_month < 1 || first_month > 12)
    throw Error("first month of the fiscal year " + std::to_string(first_month) + " is not 1 to 12");
  // The fiscal year that holds the month begins in month `first_month` of
  // this year, or of the year before when that month lies after the period's.
  const int first_year = first_month > period.month() ? period.year() - 1 : period.year();
  PeriodMap map;
  map.push_back({period_key(period.year(), 0), std::string(names::kOpeningBalance)});
  for (int i = 0; i < 12; ++i) {
    const int m = first_month - 1 + i;  // months since January of first_year
    // With first_month 4 and a period in February 2023, first_year is 2022; i = 9 gives m = 12, so
    // key 202301 goes to Period10.
    map.push_back({period_key(first_year + m / 12, m % 12 + 1),
                   std::string(names::kPeriodColumnPrefix) + two_digits(i + 1)});
  }
  return map;
}

FilterKeys filter_keys(const Period& period, int first_month) {
  const int year = period.year();
  const bool starts_last_year = first_month > period.month();
  FilterKeys k;
  k.from = period_key(starts_last_year ? year - 1 : year, first_month);
  k.prev = period_key(starts_last_year ? year - 2 : year - 1, first_month);
  k.to = period_key(year, period.month());
  k.opening = period_key(year, 0);
  k.prev_opening = period_key(year - 1, 0);
  return k;
}

// The opening entry counts as 1, so with a January start April is 5.
int period_no(const PeriodMap& map, const std::string& filter_to) {
  for (std::size_t i = 0; i < map.size(); ++i)
    if (map[i].key == filter_to) return static_cast<int>(i) + 1;
  throw Error("period key " + filter_to + " of the exported month is not in the period map");
}

// The pointer is into the map and lasts only while the map is left unchanged.
const std::string* period_column(const PeriodMap& map, std::string_view key) {
  for (const PeriodEntry& e : map)
    if (e.key == key) return &e.column;
  return nullptr;
}

}  // namespace tarvek
