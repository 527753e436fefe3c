/*
 * Checks how a month is read from a text such as "2024-03", written back, bounded and ordered.
 * parse_period reports a bad text as a fault value and gives a period only when there is no fault,
 * while the Period constructor throws Error for a month outside 1 to 12. The tests share no state
 * and can run in any order.
 */
#include "ledger/period.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/error.h"

namespace tarvek {
namespace {

TEST(Period, ParsesYearDashMonthAndChecksTheMonth) {
  struct Case {
    std::string text;
    PeriodFault fault;
    int year = 0, month = 0;  // when there is no fault
  };
  const std::vector<Case> cases = {
      {"2024-03", PeriodFault::kNone, 2024, 3},
      {"2024-01", PeriodFault::kNone, 2024, 1},
      {"2024-12", PeriodFault::kNone, 2024, 12},
      {"0999-07", PeriodFault::kNone, 999, 7},
      {"2024-00", PeriodFault::kMonth},
      {"2024-13", PeriodFault::kMonth},
      {"2024-99", PeriodFault::kMonth},
      {"2024-3", PeriodFault::kShape},
      {"24-03", PeriodFault::kShape},
      {"2024-003", PeriodFault::kShape},
      {"2024/03", PeriodFault::kShape},
      {"202403", PeriodFault::kShape},
      {"2024-0a", PeriodFault::kShape},
      {"-024-03", PeriodFault::kShape},
      {"2024-+3", PeriodFault::kShape},
      {" 2024-03", PeriodFault::kShape},
      {"2024-03 ", PeriodFault::kShape},
      {"", PeriodFault::kShape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    const ParsedPeriod parsed = parse_period(c.text);
    EXPECT_EQ(parsed.fault, c.fault);
    // Without this check, a faultless case that gave no period would slip through the `continue`
    // below with its year and month never compared.
    ASSERT_EQ(parsed.period.has_value(), c.fault == PeriodFault::kNone);
    if (!parsed.period) continue;
    EXPECT_EQ(parsed.period->year(), c.year);
    EXPECT_EQ(parsed.period->month(), c.month);
    EXPECT_EQ(parsed.period->text(), c.text);  // the value gives back the text it came from
  }
}

TEST(Period, TextsOfTheFileNames) {
  const Period march(2024, 3);
  EXPECT_EQ(march.year_text(), "2024");
  EXPECT_EQ(march.month_text(), "03");
  EXPECT_EQ(march.text(), "2024-03");
  EXPECT_EQ(Period(2024, 12).month_text(), "12");
  // Four digits are a minimum width: a shorter year gets leading zeros, a longer one is not cut.
  EXPECT_EQ(year_digits(24), "0024");
  EXPECT_EQ(year_digits(12345), "12345");
}

TEST(Period, OnlyAMonthOneToTwelveIsAPeriod) {
  for (int month : {0, 13, -1}) {
    SCOPED_TRACE(month);
    EXPECT_THROW(Period(2024, month), Error);
  }
  EXPECT_NO_THROW(Period(2024, 1));
}

TEST(Period, PeriodsOrderByTime) {
  EXPECT_LT(Period(2023, 12), Period(2024, 1));
  // October against February tells order by number from order by unpadded text, where "10" would
  // come before "2".
  EXPECT_LT(Period(2024, 2), Period(2024, 10));
  EXPECT_EQ(Period(2024, 3), *parse_period("2024-03").period);
}

}  // namespace
}  // namespace tarvek
