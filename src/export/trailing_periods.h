// The months a run considers: the twelve closed calendar months before the
// date, oldest first. The scheduler exports them and the status overview
// reports on them, so both take them from here.
#pragma once

#include <ctime>
#include <vector>

#include "ledger/period.h"

namespace tarvek {

// The twelve months before the month of `now` (its tm_year and tm_mon; the
// rest is ignored), oldest first, ending with the previous month; never fails.
std::vector<Period> trailing_periods(const std::tm& now);

}  // namespace tarvek
