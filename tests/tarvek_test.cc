#include "export/tarvek.h"

#include <gtest/gtest.h>

#include "export/clock.h"

namespace tarvek {
namespace {

TEST(RunObject, PathsOfAPeriod) {
  TARVEK run("/base", fixed_clock(2024, 1, 2));
  EXPECT_EQ(run.account_translation, "/base/data/Kontenrahmen_uebersetzt.csv");
  EXPECT_EQ(run.first_month_of_financial_year, 1);
  EXPECT_EQ(run.export_filename_for_period("2023", "04"), "/base/Export/2023/export_2023-04.xml");
}

}  // namespace
}  // namespace tarvek
