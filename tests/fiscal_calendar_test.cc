/*
 * Checks how a month and the first month of the financial year become six-digit period keys,
 * balance columns and a period number. bookkeep_filter lays out thirteen entries, the opening
 * balance and then twelve months in fiscal order, and period_no gives a key's place among them,
 * counted from 1. The `to` key of filter_keys is looked up in the map built for the same period,
 * so the two must agree on the year in which the fiscal year began.
 */
#include "ledger/fiscal_calendar.h"

#include <gtest/gtest.h>

#include "table/error.h"
#include "table/table.h"

namespace tarvek {
namespace {

std::vector<std::string> keys_of(const PeriodMap& map) {
  std::vector<std::string> keys;
  for (const PeriodEntry& e : map) keys.push_back(e.key);
  return keys;
}

TEST(FiscalCalendar, CalendarYearMapIsTheSameForEveryMonth) {
  for (int month : {1, 4, 12}) {
    PeriodMap map = bookkeep_filter(Period(2023, month), kFirstMonthOfFinancialYear);
    // Stops the test on a wrong size, as the indices up to 12 below would run past a shorter map.
    ASSERT_EQ(map.size(), 13u);
    EXPECT_EQ(map[0].key, "202300");
    EXPECT_EQ(map[0].column, "OpeningBalance");
    EXPECT_EQ(map[1].key, "202301");
    EXPECT_EQ(map[1].column, "Period01");
    EXPECT_EQ(map[12].key, "202312");
    EXPECT_EQ(map[12].column, "Period12");
  }
}

struct MapCase {
  int first_month;
  int month;
  std::vector<std::string> keys;
  int period_no;
};

// With first month 4, February 2024 lies in the fiscal year that began in 2023, so its months run
// from 202304 to 202403. The opening key keeps the exported month's own calendar year, 202400.
// Counting that as 1 and 202304 as 2, 202402 comes to 12.
TEST(FiscalCalendar, MapsAndPeriodNoForOtherFirstMonths) {
  const std::vector<MapCase> cases = {
      {4, 5,
       {"202400", "202404", "202405", "202406", "202407", "202408", "202409", "202410", "202411", "202412",
        "202501", "202502", "202503"},
       3},
      {4, 2,
       {"202400", "202304", "202305", "202306", "202307", "202308", "202309", "202310", "202311", "202312",
        "202401", "202402", "202403"},
       12},
      {4, 4,
       {"202400", "202404", "202405", "202406", "202407", "202408", "202409", "202410", "202411", "202412",
        "202501", "202502", "202503"},
       2},
      {4, 3,
       {"202400", "202304", "202305", "202306", "202307", "202308", "202309", "202310", "202311", "202312",
        "202401", "202402", "202403"},
       13},
      {12, 12,
       {"202400", "202412", "202501", "202502", "202503", "202504", "202505", "202506", "202507", "202508",
        "202509", "202510", "202511"},
       2},
      {12, 11,
       {"202400", "202312", "202401", "202402", "202403", "202404", "202405", "202406", "202407", "202408",
        "202409", "202410", "202411"},
       13},
      {1, 1,
       {"202400", "202401", "202402", "202403", "202404", "202405", "202406", "202407", "202408", "202409",
        "202410", "202411", "202412"},
       2},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE("F " + std::to_string(c.first_month) + " M " + std::to_string(c.month));
    const Period period(2024, c.month);
    PeriodMap map = bookkeep_filter(period, c.first_month);
    EXPECT_EQ(keys_of(map), c.keys);
    // Columns are numbered by place in the fiscal year, not by calendar month: with first month 4,
    // Period12 belongs to March.
    EXPECT_EQ(map.back().column, "Period12");
    EXPECT_EQ(period_no(map, filter_keys(period, c.first_month).to), c.period_no);
  }
  EXPECT_EQ(period_no(bookkeep_filter(Period(2023, 4), 1), "202304"), 5);
  EXPECT_EQ(period_no(bookkeep_filter(Period(2023, 12), 1), "202312"), 13);
}

TEST(FiscalCalendar, FilterKeys) {
  FilterKeys k = filter_keys(Period(2023, 4), kFirstMonthOfFinancialYear);
  EXPECT_EQ(k.from, "202301");
  EXPECT_EQ(k.prev, "202201");
  EXPECT_EQ(k.to, "202304");
  EXPECT_EQ(k.opening, "202300");
  EXPECT_EQ(k.prev_opening, "202200");

  // `from` and `prev` follow the start of the fiscal year, while both opening keys follow the
  // calendar year of the month: 2024 and the year before.
  FilterKeys late = filter_keys(Period(2024, 2), 4);  // the fiscal year began in 2023
  EXPECT_EQ(late.from, "202304");
  EXPECT_EQ(late.prev, "202204");
  EXPECT_EQ(late.to, "202402");
  EXPECT_EQ(late.opening, "202400");
  EXPECT_EQ(late.prev_opening, "202300");
}

TEST(FiscalCalendar, KeyOutsideTheMapOrFirstMonthOutsideTheYearFails) {
  const PeriodMap map = bookkeep_filter(Period(2023, 12), kFirstMonthOfFinancialYear);
  try {
    period_no(map, "202313");
    // Without this line the test would pass when period_no throws nothing.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("202313"), std::string::npos);
  }
  // The same unknown key that makes period_no throw gives a null pointer here, so a caller must
  // check before reading the column.
  EXPECT_EQ(period_column(map, "202313"), nullptr);
  EXPECT_EQ(*period_column(map, "202300"), "OpeningBalance");
  // 0 and 13 lie just outside the months 1 to 12.
  for (int first_month : {0, 13}) EXPECT_THROW(bookkeep_filter(Period(2023, 4), first_month), Error);
}

// The keys of years before 1000 keep four digits, as the balance files write them.
TEST(FiscalCalendar, PeriodKeysHaveSixDigits) {
  EXPECT_EQ(period_key(2024, 0), "202400");
  EXPECT_EQ(period_key(2024, 12), "202412");
  EXPECT_EQ(period_key(999, 7), "099907");
  // The year 1000 has four digits itself, but its previous year is 999, so the padding matters
  // here too.
  const FilterKeys k = filter_keys(Period(1000, 3), kFirstMonthOfFinancialYear);
  EXPECT_EQ(k.prev, "099901");
  EXPECT_EQ(k.prev_opening, "099900");
}

}  // namespace
}  // namespace tarvek
