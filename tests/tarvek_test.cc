#include "export/tarvek.h"

#include <gtest/gtest.h>

#include "export/clock.h"
#include "test_support.h"

namespace tarvek {
namespace {

TEST(RunObject, PathsOfAPeriod) {
  TARVEK run("/base", fixed_clock(2024, 1, 2));
  EXPECT_EQ(run.account_translation, "/base/data/Kontenrahmen_uebersetzt.csv");
  EXPECT_EQ(run.first_month_of_financial_year, 1);
  EXPECT_EQ(run.export_filename_for_period("2023", "04"), "/base/Export/2023/export_2023-04.xml");
}

// The year and month texts of the run's operations are read as a period is:
// texts that are none fail before anything is read or written.
TEST(RunObject, TextsThatAreNoPeriodFail) {
  TARVEK run("/base", fixed_clock(2024, 1, 2));
  EXPECT_EQ(testing::error_of([&] { run.export_filename_for_period("2023", "13"); }),
            "no such period '2023-13': the month must be 01 to 12");
  EXPECT_EQ(testing::error_of([&] { run.export_period("2023", "4"); }), "no such period '2023-4': it is not YYYY-MM");
  EXPECT_EQ(period_of_texts("2023", "04"), Period(2023, 4));
}

}  // namespace
}  // namespace tarvek
