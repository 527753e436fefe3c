/*
 * Checks that trailing_periods gives the twelve months before the clock's month, oldest first and
 * without the current month. periods_on builds a run on a fixed clock, so the results do not
 * depend on the day of the test.
 */
#include "export/trailing_periods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/clock.h"
#include "export/tarvek.h"

namespace tarvek {
namespace {

std::vector<std::string> periods_on(int year, int month) {
  TARVEK run("/nonexistent", fixed_clock(year, month, 15));
  std::vector<std::string> out;
  for (const Period& p : run.trailing_periods()) out.push_back(p.text());
  return out;
}

TEST(TrailingPeriods, TwelveMonthsOldestFirst) {
  EXPECT_EQ(periods_on(2024, 1),
            (std::vector<std::string>{"2023-01", "2023-02", "2023-03", "2023-04", "2023-05", "2023-06", "2023-07",
                                      "2023-08", "2023-09", "2023-10", "2023-11", "2023-12"}));
  EXPECT_EQ(periods_on(2024, 3),
            (std::vector<std::string>{"2023-03", "2023-04", "2023-05", "2023-06", "2023-07", "2023-08", "2023-09",
                                      "2023-10", "2023-11", "2023-12", "2024-01", "2024-02"}));
  // December still reaches back to the December before, while January, above, gives exactly the
  // whole previous year.
  EXPECT_EQ(periods_on(2026, 12),
            (std::vector<std::string>{"2025-12", "2026-01", "2026-02", "2026-03", "2026-04", "2026-05", "2026-06",
                                      "2026-07", "2026-08", "2026-09", "2026-10", "2026-11"}));
}

}  // namespace
}  // namespace tarvek
