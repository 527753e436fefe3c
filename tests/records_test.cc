/*
 * Runs small bookings through the account mapping and checks what comes out at its end: the
 * validity mark of each row, the grouped records and the report of untranslated accounts. The
 * first two tests share a helper that pivots the bookings, splits the accounts, applies the rules
 * and validates, so their expected values already contain what the rules changed. The last test
 * bypasses that chain and joins raw bookings with a translation table directly.
 */
#include "mapping/records.h"

#include <gtest/gtest.h>

#include "mapping/account_segments.h"
#include "mapping/pivot.h"
#include "mapping/rules.h"
#include "table/names.h"
#include "test_tables.h"

namespace tarvek {
namespace {

using testing::amounts;
using testing::column_texts;
using testing::table;
using testing::texts;

// The three lists run in parallel, one entry per booking. All later steps change the one pivoted
// table in place, and the columns they add follow in the order of the calls.
Table working(const std::vector<std::string>& accounts, const std::vector<std::string>& periods,
              const std::vector<std::optional<double>>& values) {
  Table t = pivot_periods(testing::pivot_input(accounts, periods, values), "Konto_Nr_SKR51");
  split_account_segments(t);
  const RulePatterns patterns;
  classify(t, patterns);
  // Only make 01 is listed, so other makes read 99 after the rules.
  join_make_codes(t, {{"01", "1844"}});
  apply_rules(t, patterns);
  // Comes last because it judges the finished rows. It also leaves the segment columns under their
  // English names: Marke is read as Make from here on.
  validate_rows(t);
  return t;
}

TEST(Records, ValidationOfTheCostAccountingString) {
  struct Case {
    std::string account, cas;
    bool valid;
  };
  // The string joins make, site, cost centre, channel and carrier after the rules, without the
  // account number. For 8100_STK the centre 05 has become 21 and the carrier 01 has become 50,
  // giving 01 01 21 01 50. An empty centre adds nothing and stays valid, while an absent carrier
  // makes the whole string missing. The bytes B2 and B3, superscript digits in Latin-1, pass as
  // numeric.
  const std::vector<Case> cases = {
      {"01-01-4713--01-00", "01010100", true},
      {"01-01-47110-11-01-00", "0101110100", false},
      {"01-01-4714-1A-01-00", "01011A0100", false},
      {"01-01-8100_STK-05-01-01", "0101210150", false},
      {"01-01-4712-11-01", "<missing>", false},
      {"", "<missing>", false},
      {"1-01-4000-10-00-000", "99011000000", true},  // make 1 is not in the make list
      {"01-01-4000-\xB2\xB3-00-00", "0101\xB2\xB3" "0000", true},
      // Rows of the same parts share their string, not their account's check.
      {"01-02-4713-11-01-00", "0102110100", true},
      {"01-02-47131-11-01-00", "0102110100", false},
      {"01-02-A713-11-01-00", "0102110100", false},
      {"01-021-4000-1-01-00", "0102110100", true},  // other parts, the same string
  };
  std::vector<std::string> accounts;
  for (const Case& c : cases) accounts.push_back(c.account);
  Table t = working(accounts, std::vector<std::string>(accounts.size(), "Period01"),
                    std::vector<std::optional<double>>(accounts.size(), 1.0));
  std::vector<std::string> skr = column_texts(t, "Konto_Nr_SKR51");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    // The pivot sorts its rows, so each case is found by its original account, which the rules
    // leave unchanged.
    std::size_t r = std::find(skr.begin(), skr.end(), c.account) - skr.begin();
    ASSERT_LT(r, skr.size());
    EXPECT_EQ(column_texts(t, "CostAccountingString")[r], c.cas);
    EXPECT_EQ(t.at("IsNumeric").flags()[r], c.valid);
  }
  Table invalid = invalid_rows(t);
  EXPECT_FALSE(invalid.label.has_value());
  EXPECT_EQ(invalid.rows(), 7u + 1u);  // seven invalid accounts and the total row
  EXPECT_EQ(t.cols(), 1u + 30u);
  std::vector<std::string> names = t.names();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 9),
            (std::vector<std::string>{"Period01", "CumulatedYear", "Konto_Nr_SKR51", "Make", "Site", "Account",
                                      "Origin", "SalesChannel", "CostCarrier"}));
  EXPECT_EQ(names.back(), "IsNumeric");
}

TEST(Records, GroupsByTheSevenKeysInTextOrder) {
  Table t = working({"01-01-8000-05-01-01", "01-01-8000-25-01-01", "01-01-8000-11-01-01", "01-02-8000-11-01-01",
                     "99-01-8000-11-01-01", "01-01-4000-11-01-01"},
                    {"Period01", "Period02", "Period01", "Period01", "Period01", "Period01"},
                    {1.0, 2.0, 4.0, 8.0, 16.0, 32.0});
  Table r = records_table(t);
  // Two period columns and 24 others.
  EXPECT_EQ(r.cols(), 2u + 24u);
  EXPECT_EQ(column_texts(r, "Account"), (std::vector<std::string>{"4000", "8000", "8000", "8000"}));
  EXPECT_EQ(column_texts(r, "Make"), (std::vector<std::string>{"01", "01", "01", "99"}));
  EXPECT_EQ(column_texts(r, "Site"), (std::vector<std::string>{"01", "01", "02", "01"}));
  // 8000 with cost centres 05 and 25 both become 11 and merge with the third account.
  EXPECT_EQ(r.at("Period01").doubles(), (std::vector<double>{32.0, 5.0, 8.0, 16.0}));
  EXPECT_EQ(r.at("Period02").doubles(), (std::vector<double>{0.0, 2.0, 0.0, 0.0}));
  EXPECT_EQ(r.at("CumulatedYear").doubles(), (std::vector<double>{32.0, 7.0, 8.0, 16.0}));
  // Flags are summed within a group: centres 05 and 25 were changed by the rule, 11 was not, hence
  // 2 of 3 rows.
  EXPECT_EQ(r.at("NW_Verkauf_1").ints(), (std::vector<std::int64_t>{0, 2, 0, 0}));
  EXPECT_EQ(r.at("IsNumeric").ints(), (std::vector<std::int64_t>{1, 3, 1, 1}));
  EXPECT_EQ(r.at("Decimals").ints(), (std::vector<std::int64_t>{2, 2, 2, 2}));
  // The seven keys lead the table, so the last of them is at index 6.
  EXPECT_EQ(r.names().front(), "Account");
  EXPECT_EQ(r.names()[6], "CostAccountingString");
}

TEST(Records, UnmappedReport) {
  Table bookings = table({texts(std::string(names::kDealerAccount), {"T", "U", "U_STK", "U", "T"}),
                          amounts("amount", {1.0, 2.0, 3.0, 4.0, 5.0}),
                          texts("period", {"Period01", "Period03", "Period03", "Period02", "Period01"})});
  // T is translated to an empty text, which still counts as mapped, so no T booking may show up in
  // the report.
  Table translation = table({texts(std::string(names::kDealerAccount), {"T"}), texts("Konto_Nr_SKR51", {""})});
  TranslationIndex index(translation);
  DealerTranslations dealers(index);
  std::optional<Table> unmapped =
      unmapped_bookings(bookings, JoinOrder(bookings.at(std::string(names::kDealerAccount)), dealers));
  ASSERT_TRUE(unmapped.has_value());
  std::optional<Table> report = unmapped_report(*unmapped);
  EXPECT_EQ(report->label->name, std::string(names::kDealerAccount));
  EXPECT_EQ(report->label->values, (std::vector<std::string>{"U", "U_STK", "CumulatedYear"}));
  // Period01 has no column because only T was booked in it.
  EXPECT_EQ(report->names(), (std::vector<std::string>{"Period02", "Period03", "CumulatedYear"}));

  // With every account translated the result is no table at all, not an empty one.
  Table all_mapped = table({texts(std::string(names::kDealerAccount), {"T", "U", "U_STK"}),
                            texts("Konto_Nr_SKR51", {"a", "b", "c"})});
  TranslationIndex all_index(all_mapped);
  DealerTranslations all_dealers(all_index);
  EXPECT_FALSE(
      unmapped_bookings(bookings, JoinOrder(bookings.at(std::string(names::kDealerAccount)), all_dealers)).has_value());
}

}  // namespace
}  // namespace tarvek
