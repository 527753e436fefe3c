#include "export/trailing_periods.h"

#include "table/number_text.h"

namespace tarvek {

std::vector<Period> trailing_periods(const std::tm& now) {
  int year = now.tm_year + 1900, month = now.tm_mon + 1;
  std::vector<Period> periods;
  for (int m = month; m <= 12; ++m) periods.push_back({std::to_string(year - 1), two_digits(m)});
  for (int m = 1; m < month; ++m) periods.push_back({std::to_string(year), two_digits(m)});
  return periods;
}

}  // namespace tarvek
