/*
 * Checks what the mapping rules do to the segments of an account, to its kind and to the flag
 * columns. Accounts go through pivot, split, classification, make join and rules, without the
 * validation step, so the columns still carry their German names. The pivot sorts the accounts and
 * appends a total row, which the tests must allow for in row counts and sums. Most expectations
 * compare the segments of a row, joined back into one string, with the account it started from.
 */
#include "mapping/rules.h"

#include <gtest/gtest.h>

#include "mapping/account_segments.h"
#include "mapping/pivot.h"
#include "test_tables.h"

namespace tarvek {
namespace {

using testing::amounts;
using testing::column_texts;
using testing::table;
using testing::texts;

const std::string kCarrier = "Kostentr\xE4ger";

// The working table of the given accounts after classification, make join and rules.
Table run_rules(const std::vector<std::string>& accounts, const std::vector<MakeEntry>& makes) {
  // One booking of 1.0 per account in a single period, so a sum in the result tells how many
  // accounts went into it.
  std::vector<std::string> periods(accounts.size(), "Period01");
  std::vector<std::optional<double>> values(accounts.size(), 1.0);
  Table t = pivot_periods(testing::pivot_input(accounts, periods, values), "Konto_Nr_SKR51");
  split_account_segments(t);
  const RulePatterns patterns;
  classify(t, patterns);
  // Must run before the rules, which turn a make without a match into 99.
  join_make_codes(t, makes);
  apply_rules(t, patterns);
  return t;
}

// Writes a missing segment as a question mark and an empty one as nothing, so the two stay
// distinguishable: 8200-14-01- ends in an empty carrier, 5000-?-99-? in a missing one.
std::string joined_segments(const Table& t, std::size_t r) {
  std::string out;
  for (const char* c : {"Marke", "Standort", "Konto_Nr", "Kostenstelle", "Absatzkanal", "Kostentr\xE4ger"}) {
    Cell cell = t.at(c).cell(r);
    if (!out.empty()) out += "-";
    out += cell.is_missing() ? "?" : cell.text;
  }
  return out;
}

TEST(Rules, ResultsForSingleAccounts) {
  struct Case {
    std::string account, after, kind;
  };
  // Neighbouring cases differ in one segment to show where a rule stops. Centre A1 of 8000 becomes
  // 11, but the one-character centre 1 stays. Account 5005 with centre 1 gets channel 99 yet keeps
  // carrier 01, while 5007 with centre 4 still gets carrier 70. A carrier of 50 under make 01 is
  // 52 under makes 02 and 99. Some rules also fill a missing segment, as 7010 without a centre
  // gets 14.
  const std::vector<Case> cases = {
      {"01-01-7010-05-01-01", "01-01-7010-14-01-01", "2"},
      {"01-01-8000-A1-01-01", "01-01-8000-11-01-01", "2"},
      {"01-01-8000-1-01-01", "01-01-8000-1-01-01", "2"},
      {"01-01-8100-05-01-01", "01-01-8100-21-01-50", "2"},
      {"01-01-8100-20-01-01", "01-01-8100-20-01-50", "2"},
      {"01-01-8200-12-01-55", "01-01-8200-12-01-00", "2"},
      {"01-01-8200-14-01-", "01-01-8200-14-01-", "2"},
      {"01-01-8300-05-01-01", "01-01-8300-31-01-60", "2"},
      {"01-01-8420-05-01-01", "01-01-8420-42-01-70", "2"},
      {"01-01-8420-40-01-70", "01-01-8420-42-01-70", "2"},
      {"01-01-8500-05-01-01", "01-01-8500-51-01-01", "2"},
      {"01-01-9130-21-01-01", "01-01-9130-21-01-50", "3"},
      {"01-01-1200-10-00-07", "01-01-1200-10-00-00", "1"},
      {"01-01-5005-33-01-01", "01-01-5005-20-99-50", "2"},
      {"01-01-5005-1-01-01", "01-01-5005-1-99-01", "2"},
      {"01-01-5007-42-01-01", "01-01-5007-41-99-70", "2"},
      {"01-01-5007-45-01-01", "01-01-5007-45-99-70", "2"},
      {"01-01-5007-4-01-01", "01-01-5007-4-99-70", "2"},
      {"01-01-5100-30-01-01", "01-01-5100-30-99-60", "2"},
      {"01-01-9143-20-01-01", "01-01-9143-20-99-70", "3"},
      {"01-01-9143-20-01-71", "01-01-9143-20-99-71", "3"},
      {"01-01-9144-20-01-01", "01-01-9144-20-01-70", "3"},
      {"02-01-8100-05-01-01", "02-01-8100-21-01-52", "2"},
      {"03-01-9130-21-01-01", "99-01-9130-21-01-52", "3"},
      {"01-01-0100", "01-01-0100-?-?-00", "1"},
      {"01-01-5000", "01-01-5000-?-99-?", "2"},
      {"01-01-7010", "01-01-7010-14-?-?", "2"},
      {"01-01-8100_STK-05-01-01", "01-01-8100_STK-21-01-50", "3"},
      {"01-01-9000-05-01-01", "01-01-9000-05-01-01", "3"},
  };
  std::vector<std::string> accounts;
  for (const Case& c : cases) accounts.push_back(c.account);
  Table t = run_rules(accounts, {{"01", "1844"}, {"02", "2210"}});
  std::vector<std::string> skr = column_texts(t, "Konto_Nr_SKR51");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    // Rows are in sorted order, not case order, so the untouched original account serves as the
    // key.
    std::size_t r = std::find(skr.begin(), skr.end(), c.account) - skr.begin();
    ASSERT_LT(r, skr.size());
    EXPECT_EQ(joined_segments(t, r), c.after);
    EXPECT_EQ(t.at("Kontoart").text(r), c.kind);
  }
}

TEST(Rules, TotalRowAndFlagKinds) {
  Table t = run_rules({"01-01-8000-05-01-01", "01-01-1200-10-00-07"}, {{"01", "1844"}});
  std::size_t total = t.rows() - 1;
  EXPECT_EQ(t.at("Konto_Nr_SKR51").text(total), "CumulatedYear");
  // The total row has no segments to split, so it ends up with the make for unmatched rows.
  EXPECT_EQ(t.at("Marke").text(total), "99");
  EXPECT_TRUE(t.at("Bilanz").is_missing(total));
  EXPECT_EQ(t.at("Kontoart").text(total), "2");
  // On a row without segments some flags are missing and others are a plain 0. The two groups are
  // checked separately because a missing flag is not the same as a false one.
  EXPECT_TRUE(t.at("Konto_1").is_missing(total));
  EXPECT_TRUE(t.at("Marke_HBV").is_missing(total));
  EXPECT_TRUE(t.at("Konto_7010").is_missing(total));
  EXPECT_TRUE(t.at("GW_Verkauf_x420").is_missing(total));
  for (const char* flag : {"NW_Verkauf_1", "GW_Verkauf_2", "GW_Verkauf_50", "Konto_5er", "Service_40_70"}) {
    EXPECT_FALSE(t.at(flag).is_missing(total)) << flag;
    EXPECT_EQ(t.at(flag).flags()[total], 0) << flag;
  }
  for (const char* seg : {"Standort", "Konto_Nr", "Kostenstelle", "Absatzkanal", "Kostentr\xE4ger"})
    EXPECT_TRUE(t.at(seg).is_missing(total)) << seg;
  EXPECT_EQ(t.at("NW_Verkauf_1").flags()[1], 1);  // 8000 sorts after 1200
  // The row labels are plain positions written as text, not accounts.
  EXPECT_EQ(t.label->values, (std::vector<std::string>{"0", "1", "2"}));
  // Column order: the classification, the make code, then the flags in rule order.
  std::vector<std::string> names = t.names();
  std::vector<std::string> tail(names.end() - 20, names.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Bilanz", "Kontoart", "Konto_1", "Marke_HBV", "NW_Verkauf_1",
                                            "Konto_7010", "GW_Verkauf_2", "GW_Verkauf_3", "GW_Verkauf_4",
                                            "GW_Verkauf_x420", "GW_Verkauf_5", "GW_Verkauf_50", "NW_Verkauf_00",
                                            "GW_Stk_50", "Konto_5er", "Konto_5005", "Konto_5007", "Konto_914er",
                                            "Teile_30_60", "Service_40_70"}));
}

TEST(Rules, MakeWithTwoCodesKeepsEachRowOnce) {
  // Two foreign make codes under "99": the row joins the first entry only.
  Table t = run_rules({"99-01-8000-11-01-00", "01-01-8000-11-01-00"}, {{"01", "1844"}, {"99", "0000A"}, {"99", "0000B"}});
  EXPECT_EQ(t.rows(), 3u);
  // The last row is the total: it gets no code although 99 is listed, so its own 99 is not used
  // for the join.
  EXPECT_EQ(column_texts(t, "Marke_HBV"), (std::vector<std::string>{"1844", "0000A", "<missing>"}));
}

TEST(Rules, EmptyMakeCodeCountsAsAMatch) {
  Table t = run_rules({"05-01-8000-11-01-00"}, {{"05", ""}});
  // A code that is empty text is not a missing one. Without a match the make would read 99, as 03
  // does above.
  EXPECT_EQ(t.at("Marke").text(0), "05");
  EXPECT_EQ(t.at("Marke_HBV").text(0), "");
}

TEST(Rules, DebugSumsLeaveOutMissingKeys) {
  // AB has no further segments, so its account number is missing, as it is in the total row.
  Table t = run_rules({"01-01-8000-11-01-00", "02-01-8000-11-01-00", "01-01-1200-10-00-00", "AB"}, {{"01", "x"}});
  DebugSums sums = debug_sums(t);
  // By kind: the total row (4.0) counts under "2".
  EXPECT_EQ(sums.by_kind.label->values, (std::vector<std::string>{"1", "2"}));
  // Kind 2 adds both 8000 rows, AB and the total row: 1 + 1 + 1 + 4 = 7.
  EXPECT_EQ(sums.by_kind.at("Period01").doubles(), (std::vector<double>{1.0, 7.0}));
  // AB and the total row have no first digit and drop out here, and likewise from the sums by
  // account, where 8000 keeps 2.0.
  EXPECT_EQ(sums.by_kind_and_first.label->values, (std::vector<std::string>{"1/1", "2/8"}));
  EXPECT_EQ(sums.by_account.label->name, "Konto_Nr");
  EXPECT_EQ(sums.by_account.label->values, (std::vector<std::string>{"1200", "8000"}));
  EXPECT_EQ(sums.by_account.at("Period01").doubles(), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(sums.by_account.names(), (std::vector<std::string>{"Period01", "CumulatedYear"}));
}

}  // namespace
}  // namespace tarvek
