/*
 * Checks how account texts are split at their hyphens into named columns, and which inputs are
 * refused. Each test pivots a small list of accounts first, so the split sees them in text order
 * with a CumulatedYear row at the end, not in the order they are listed.
 */
#include "mapping/account_segments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mapping/pivot.h"
#include "table/error.h"
#include "pivot_support.h"
#include "test_tables.h"

namespace tarvek {
namespace {

using testing::column_texts;
using testing::pivot_input;
using testing::pivot_kept_order;

TEST(Segments, SplitAtMostSixTimes) {
  // The inputs cover six parts, five parts, an empty part in the middle, an empty part at the end,
  // no hyphen at all and the empty text.
  Table p = pivot_periods(pivot_input({"01-01-4712-11-01", "01-01-4713--01-00", "01-01-4711-11-01-", "ABC", "",
                                       "01-01-4000-10-00-01"},
                                      {"Period01", "Period01", "Period01", "Period01", "Period01", "Period01"},
                                      {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}),
                          "Konto_Nr_SKR51");
  split_account_segments(p);
  // Rows in text order: "", 01-01-4000..., 4711, 4712, 4713, ABC, CumulatedYear.
  EXPECT_EQ(column_texts(p, "Konto_Nr_SKR51"),
            (std::vector<std::string>{"", "01-01-4000-10-00-01", "01-01-4711-11-01-", "01-01-4712-11-01",
                                      "01-01-4713--01-00", "ABC", "CumulatedYear"}));
  // The first part is present even without a hyphen, so "ABC" and "CumulatedYear" land here whole
  // and the empty account gives an empty text, not a missing cell.
  EXPECT_EQ(column_texts(p, "Marke"), (std::vector<std::string>{"", "01", "01", "01", "01", "ABC", "CumulatedYear"}));
  EXPECT_EQ(column_texts(p, "Standort"),
            (std::vector<std::string>{"<missing>", "01", "01", "01", "01", "<missing>", "<missing>"}));
  // This is the fourth part: the double hyphen in 01-01-4713--01-00 makes it empty, while an
  // account with too few parts has it missing.
  EXPECT_EQ(column_texts(p, "Kostenstelle"),
            (std::vector<std::string>{"<missing>", "10", "11", "11", "", "<missing>", "<missing>"}));
  // The sixth part: the closing hyphen of 01-01-4711-11-01- yields an empty one, but
  // 01-01-4712-11-01 has only five parts and gets a missing cell. The column name is Latin-1, with
  // E4 as a single byte.
  EXPECT_EQ(column_texts(p, "Kostentr\xE4ger"),
            (std::vector<std::string>{"<missing>", "01", "", "<missing>", "00", "<missing>", "<missing>"}));
  EXPECT_EQ(p.cols(), 2u + 7u);
}

TEST(Segments, LargestPartCountMustBeSix) {
  // A valid six-part account beside it does not make up for the one with seven.
  Table seven = pivot_periods(
      pivot_input({"01-01-4000-10-00-01-99", "01-01-4000-10-00-01"}, {"Period01", "Period01"}, {1.0, 1.0}),
      "Konto_Nr_SKR51");
  EXPECT_THROW(split_account_segments(seven), Error);
  Table five = pivot_periods(pivot_input({"01-01-4000-10-00"}, {"Period01"}, {1.0}), "Konto_Nr_SKR51");
  EXPECT_THROW(split_account_segments(five), Error);
}

TEST(Segments, TheErrorNamesTheFirstAccountWithTheMostParts) {
  struct Case {
    std::vector<std::string> accounts;
    std::string message;
  };
  // Both cases list the expected account after or among others with as many parts: "a-..." wins
  // over "b-..." although it comes second, and "b-1-2" wins over "c-1-2", so ties go to the first
  // in text order.
  const Case cases[] = {
      {{"b-1-2-3-4-5-6", "a-1-2-3-4-5-6", "c-1-2-3-4-5"},
       "translation.csv: SKR51 account 'a-1-2-3-4-5-6' has more than six segments"},
      {{"b-1-2", "a-1", "c-1-2"},
       "translation.csv: no SKR51 account has six segments (the most is 3, account 'b-1-2')"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> periods(c.accounts.size(), "Period01");
    const std::vector<std::optional<double>> values(c.accounts.size(), 1.0);
    // Both overloads must report the same message, with and without the kept keys; the orders and
    // segments are new in each pass, so nothing carries over.
    for (bool kept : {false, true}) {
      PoolOrders orders;
      AccountSegments segments;
      PivotWithKeys p = pivot_kept_order(pivot_input(c.accounts, periods, values), "Konto_Nr_SKR51", orders);
      try {
        if (kept) split_account_segments(p.table, p.keys, segments, "translation.csv");
        else split_account_segments(p.table, "translation.csv");
        // Reached only when the split did not throw.
        ADD_FAILURE() << c.message;
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
    }
  }
}

}  // namespace
}  // namespace tarvek
