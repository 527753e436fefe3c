/*
 * Builds the list in two runs, last year's months and then this year's.
 */
#include "export/trailing_periods.h"

namespace tarvek {

std::vector<Period> trailing_periods(const std::tm& now) {
  const int year = now.tm_year + 1900, month = now.tm_mon + 1;
  std::vector<Period> periods;
  // For March 2024 this gives 2023-03 to 2023-12, the next loop 2024-01 and 2024-02.
  for (int m = month; m <= 12; ++m) periods.emplace_back(year - 1, m);
  for (int m = 1; m < month; ++m) periods.emplace_back(year, m);
  return periods;
}

}  // namespace tarvek
