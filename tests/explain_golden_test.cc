// tarvek-explain's roads and reconciliations over every month the golden
// folders (tests/data/e2e_*) export, and what each kind of key picks out of
// a month of the open-year folder.

#include <gtest/gtest.h>

#include <set>

#include "explain_checks.h"
#include "export/clock.h"

namespace tarvek {
namespace {

using namespace testing;

const fs::path kTestData = TARVEK_TEST_DATA;

// A base folder holding a copy of a fixture's data, exported for every
// month a run on 5 April 2024 considers.
class GoldenFolder : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    fs::copy(kTestData / GetParam() / "data", dir_.path() / "data", fs::copy_options::recursive);
    tarvek_export(dir_.path().string(), fixed_clock(2024, 4, 5, 9, 7, 2));
  }
  ScratchFolder dir_;
};

TEST_P(GoldenFolder, EveryRecordIsTheSumOfItsContributors) { check_every_record(dir_.path()); }
TEST_P(GoldenFolder, EveryUnmappedAccountIsExplainedAsItsReportRow) { check_every_unmapped_account(dir_.path()); }
TEST_P(GoldenFolder, EveryMonthAddsUp) { check_every_month_adds_up(dir_.path()); }

INSTANTIATE_TEST_SUITE_P(Explain, GoldenFolder,
                         ::testing::Values("e2e_open_year", "e2e_closed_year", "e2e_missing_amounts"));

// What each kind of key picks out of March 2024 of the open-year fixture.
TEST(ExplainKey, EachKindOfKeyPicksItsRoad) {
  ScratchFolder dir;
  fs::copy(kTestData / "e2e_open_year" / "data", dir.path() / "data", fs::copy_options::recursive);
  TARVEK run(dir.path().string());
  struct Case {
    std::string key;
    KeyKind kind;
    std::set<std::string> booking_accounts, working_rows;
    std::set<std::string> booking_kinds;
  };
  const std::vector<Case> cases = {
      // Its statistics twin is booked under its own dealer account.
      {"H-8100-1", KeyKind::kDealerAccount, {"H-8100-1", "H-8100_STK-1"},
       {"01-01-8100-05-01-01", "01-01-8100_STK-05-01-01"}, {"window", "statistics"}},
      // Two translation rows: one booking reaches two working rows.
      {"H-4700-1", KeyKind::kDealerAccount, {"H-4700-1"}, {"01-01-4700-10-01-01", "01-02-4700-10-01-01"}, {"window"}},
      // Opening rows from the previous year (its period 13 included).
      {"H-1200-0", KeyKind::kDealerAccount, {"H-1200-0"}, {"01-01-1200-00-00-00"}, {"opening", "window"}},
      {"01-01-0861-00-00-00", KeyKind::kDealerAccount, {"01-01-0861-00-00-00"}, {"01-01-0861-00-00-00"}, {"opening"}},
      {"H-8000_STK-1", KeyKind::kDealerAccount, {"H-8000_STK-1"}, {}, {"statistics"}},
      {"01-01-4700-10-01-01", KeyKind::kSkrAccount, {"H-4700-1"}, {"01-01-4700-10-01-01"}, {"window"}},
      // Two accounts that the rules bring to one record.
      {"0101110101", KeyKind::kRecord, {"H-8000-1", "H-8000-2"}, {"01-01-8000-05-01-01", "01-01-8000-25-01-01"},
       {"window"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Json road = road_of(run, Period{2024, 3}, c.key, c.kind);
    std::set<std::string> accounts, kinds, rows;
    for (const Json& b : road["bookings"]) {
      accounts.insert(b["dealer_account"].get<std::string>());
      kinds.insert(b["kind"].get<std::string>());
    }
    for (const Json& w : road["working_rows"]) rows.insert(w["skr51_account"].get<std::string>());
    EXPECT_EQ(accounts, c.booking_accounts);
    EXPECT_EQ(kinds, c.booking_kinds);
    EXPECT_EQ(rows, c.working_rows);
  }

  // A foreign make: the make join finds no entry for make 05 and sets 99.
  const Json foreign = road_of(run, Period{2024, 3}, "H-8000-9", KeyKind::kDealerAccount);
  const Json& segments = foreign["working_rows"][0]["segments"];
  EXPECT_EQ(segments["split"]["Marke"], "05");
  EXPECT_EQ(segments["make_join"]["make"], "99");
  EXPECT_TRUE(segments["make_join"]["make_code"].is_null());
  // A dealer account with two translation rows is flagged, and each of its
  // rows has its whole amount as its share.
  const Json twice = road_of(run, Period{2024, 3}, "H-4700-1", KeyKind::kDealerAccount);
  for (const Json& t : twice["translations"]) EXPECT_TRUE(t["counted_twice"].get<bool>());
  for (const Json& w : twice["working_rows"]) EXPECT_EQ(w["share"]["CumulatedYear"].get<double>(), 60.0);
}

}  // namespace
}  // namespace tarvek
