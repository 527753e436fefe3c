/*
 * Checks how bookings are joined to their account translation, and what the month derives from
 * that join: the pivot, the make list and the site list. Small tables built in memory feed a
 * TranslationIndex, a DealerTranslations over it looks up translation rows by dealer account, and
 * JoinOrder turns these into pairs of booking row and translation row. A plain join written out
 * here serves as the model: results computed straight from the join order must equal those of the
 * joined table. Other cases pin down the rewriting of make and site codes, the sort order of the
 * lists and the exact error texts.
 */
#include "mapping/account_translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "mapping/pivot.h"
#include "table/error.h"
#include "table/names.h"
#include "test_tables.h"

namespace tarvek {
namespace {

using testing::amounts;
using testing::column_texts;
using testing::table;
using testing::texts;

// An owned string with static lifetime, because the tests put it into lists of string_view that
// only point at its characters.
const std::string kDealer(names::kDealerAccount);

// The model the month's join order is checked against: the joined table in
// JoinOrder's order, the `carried` booking columns and then the translation
// columns; `dealers` looks up the rows of `translation`. A booking column
// named like a translated column keeps both under suffixed names, so that
// the plain name is gone and its first use fails.
Table join_translation(const Table& bookings, const Table& translation, DealerTranslations& dealers,
                       const std::vector<std::string_view>& carried) {
  // Parallel lists: entry i of both describes joined row i. A booking whose account has two
  // translation rows is entered twice.
  std::vector<std::uint32_t> booking_rows, translation_rows;
  const JoinOrder order(bookings.at(names::kDealerAccount, "bookings"), dealers);
  order.for_each([&](std::uint32_t b, std::uint32_t t) {
    booking_rows.push_back(b);
    translation_rows.push_back(t);
  });
  Table joined;
  // The order of the result comes from the bookings table; `carried` only selects columns, so the
  // order of its entries has no effect.
  for (const Column& c : bookings.columns)
    if (std::find(carried.begin(), carried.end(), c.name) != carried.end())
      joined.columns.push_back(c.take(booking_rows));
  const auto& translated = names::kTranslatedColumns;
  for (const Column& c : translation.columns) {
    // The key would repeat the booking's own dealer account, so it comes from the bookings side
    // alone, and only if carried.
    if (c.name == names::kDealerAccount) continue;
    Column right = c.take(translation_rows);
    // The clash is looked up in `bookings`, not in `joined`: a booking column that is not carried
    // still costs the translation column its plain name. Only the carried one has a left-hand
    // column to rename to "_x".
    if (std::find(translated.begin(), translated.end(), c.name) != translated.end() && bookings.find(c.name)) {
      if (Column* clash = joined.find(c.name)) clash->name += "_x";
      right.name += "_y";
    }
    joined.columns.push_back(std::move(right));
  }
  return joined;
}

// Builds a translation table from six parallel lists, where entry r of each belongs to row r.
// Tests that look only at some of the columns fill the others with constants.
Table translation(std::vector<std::string> dealer, std::vector<std::string> skr, std::vector<std::string> make,
                  std::vector<std::string> make_code, std::vector<std::string> site,
                  std::vector<std::string> site_code) {
  return table({texts(kDealer, dealer), texts("Konto_Nr_SKR51", skr), texts("Marke", make),
                texts("Marke_HBV", make_code), texts("Standort", site), texts("Standort_HBV", site_code)});
}

// B appears first, so both of its bookings come before A1, and each is repeated for translation
// rows x and y in table order: B1x, B1y, B2x, B2y, then A1z. C has no translation and drops out.
TEST(AccountTranslation, JoinOrderIsByFirstAppearanceOfTheDealerAccount) {
  Table bookings = table({texts(kDealer, {"B", "A", "B", "C"}), texts("tag", {"B1", "A1", "B2", "C1"}),
                          amounts("amount", {1.0, 2.0, 3.0, 4.0}), texts("period", {"P", "P", "P", "P"})});
  Table t = translation({"B", "B", "A"}, {"x", "y", "z"}, {"01", "01", "01"}, {"c", "c", "c"}, {"01", "01", "01"},
                        {"s", "s", "s"});
  TranslationIndex index(t);
  DealerTranslations dealers(index);
  Table joined = join_translation(bookings, t, dealers, {kDealer, "tag", "amount", "period"});
  EXPECT_EQ(column_texts(joined, "tag"), (std::vector<std::string>{"B1", "B1", "B2", "B2", "A1"}));
  EXPECT_EQ(column_texts(joined, "Konto_Nr_SKR51"), (std::vector<std::string>{"x", "y", "x", "y", "z"}));
  EXPECT_EQ(joined.names(), (std::vector<std::string>{kDealer, "tag", "amount", "period", "Konto_Nr_SKR51",
                                                      "Marke", "Marke_HBV", "Standort", "Standort_HBV"}));
}

TEST(AccountTranslation, AccountsWithoutTranslationOrTextJoinNothingAndTakeNoPlace) {
  Table bookings = table({texts(kDealer, {"C", "B", "A", "C", "B", "A", "B"}),
                          texts("tag", {"C1", "B1", "A1", "C2", "M1", "A2", "B2"}),
                          amounts("amount", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0}),
                          texts("period", {"P", "P", "P", "P", "P", "P", "P"})});
  // Row 4 (M1) was built with the text "B", which has two translation rows. Marked missing, it
  // must join nothing, so amount 5.0 does not turn up below.
  bookings.at(kDealer).set_missing(4);
  Table t = translation({"B", "B", "A"}, {"x", "y", "z"}, {"01", "01", "01"}, {"c", "c", "c"}, {"01", "01", "01"},
                        {"s", "s", "s"});
  TranslationIndex index(t);
  DealerTranslations dealers(index);
  Table joined = join_translation(bookings, t, dealers, {"tag", "amount"});
  // C appears first but joins nothing, so the order starts with B (booking rows 1 and 6, twice
  // each) and goes on with A (rows 2 and 5, once each).
  EXPECT_EQ(column_texts(joined, "tag"), (std::vector<std::string>{"B1", "B1", "B2", "B2", "A1", "A2"}));
  EXPECT_EQ(column_texts(joined, "Konto_Nr_SKR51"), (std::vector<std::string>{"x", "y", "x", "y", "z", "z"}));
  EXPECT_EQ(joined.at("amount").doubles(), (std::vector<double>{2.0, 2.0, 7.0, 7.0, 3.0, 6.0}));
}

TEST(AccountTranslation, DealerLookupsFollowTheTextAcrossPoolsAndGrowingPools) {
  Table t = translation({"B", "A", "B"}, {"x", "y", "z"}, {"01", "01", "01"}, {"c", "c", "c"}, {"01", "01", "01"},
                        {"s", "s", "s"});
  TranslationIndex index(t);
  DealerTranslations dealers(index);
  // Gives the found translation rows as a vector that can be compared, with 99 for an empty
  // result; the table has three rows, so 99 cannot be a real row number.
  auto rows = [&](const Column& c, std::size_t r) {
    const std::span<const std::uint32_t> found = dealers.rows_of(c, r);
    return found.empty() ? std::vector<std::uint32_t>{99} : std::vector<std::uint32_t>(found.begin(), found.end());
  };
  const std::vector<std::uint32_t> of_a{1}, of_b{0, 2}, none{99};
  Column first = Column::of_texts(kDealer, {"A", "B", "C"});
  EXPECT_EQ(rows(first, 0), of_a);
  EXPECT_EQ(rows(first, 2), none);
  // Another pool, whose codes mean other texts.
  const Column second = Column::of_texts(kDealer, {"B", "C", "A"});
  EXPECT_EQ(rows(second, 0), of_b);
  EXPECT_EQ(rows(second, 2), of_a);
  // Back to the first pool, which has grown meanwhile.
  first.push_text("B");
  first.push_text("D");
  // Row 1 was there before the pool grew, row 3 repeats a known text and row 4 brings a new one
  // without translation. All three must be answered by text, although another pool was looked up
  // in between.
  EXPECT_EQ(rows(first, 1), of_b);
  EXPECT_EQ(rows(first, 3), of_b);
  EXPECT_EQ(rows(first, 4), none);
  // A column that is not Text is looked up by its texts; a number fails.
  Column mixed = Column::of_texts(kDealer, {"A"});
  mixed.push(Cell::of_int(7));
  EXPECT_EQ(rows(mixed, 0), of_a);
  EXPECT_THROW(rows(mixed, 1), Error);
}

TEST(AccountTranslation, ForeignMakesAndSitesOfNoInterest) {
  struct Case {
    std::string make_code, site_code;
    bool foreign, no_interest;
    std::string make_after, site_code_after;
  };
  // A make code starting with four zeros is foreign: the make becomes 99 and the site code 0000,
  // while "000" is too short. A site code starting with exactly two digits and an underscore is of
  // no interest and becomes 0000 too, but the make stays: "07_Lager" matches, "7_Lager" and
  // "123_x" have the wrong number of digits, and "x07_y" does not start with them. The last case
  // meets both conditions and sets both flags; empty codes meet neither.
  const std::vector<Case> cases = {
      {"1844", "12", false, false, "01", "12"},      {"0000", "12", true, false, "99", "0000"},
      {"00001234", "12", true, false, "99", "0000"}, {"000", "12", false, false, "01", "12"},
      {"1844", "07_Lager", false, true, "01", "0000"}, {"1844", "7_Lager", false, false, "01", "7_Lager"},
      {"1844", "123_x", false, false, "01", "123_x"}, {"1844", "x07_y", false, false, "01", "x07_y"},
      {"", "", false, false, "01", ""},             {"0000x", "07_", true, true, "99", "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.make_code + " / " + c.site_code);
    Table joined = translation({"A"}, {"x"}, {"01"}, {c.make_code}, {"01"}, {c.site_code});
    normalise_codes(joined);
    EXPECT_EQ(joined.at("Fremdmarke").flags()[0], c.foreign);
    EXPECT_EQ(joined.at("Standort_egal").flags()[0], c.no_interest);
    EXPECT_EQ(joined.at("Marke").text(0), c.make_after);
    EXPECT_EQ(joined.at("Standort_HBV").text(0), c.site_code_after);
    // The make code itself stays as it was, even where it marks the make as foreign.
    EXPECT_EQ(joined.at("Marke_HBV").text(0), c.make_code);
  }
}

TEST(AccountTranslation, MakeAndSiteListsSortStablyInTextOrder) {
  // Rows d and g share make 01 with code y, and rows a and f become the same site entry once their
  // foreign codes turn into 0000; each pair must give one entry.
  Table joined = translation({"a", "b", "c", "d", "e", "f", "g"}, {"", "", "", "", "", "", ""},
                             {"99", "1", "02", "01", "01", "99", "01"},
                             {"00001", "x1", "x2", "y", "z", "00002", "y"},
                             {"01", "01", "01", "02", "01", "01", "01"}, {"s", "s", "s", "t", "u", "s", "07_q"});
  normalise_codes(joined);
  std::vector<std::string> makes;
  for (const MakeEntry& m : make_list(joined)) makes.push_back(m.make + ":" + m.make_code);
  // Makes compare as text, so "02" comes before "1", which a numeric order would turn round.
  EXPECT_EQ(makes, (std::vector<std::string>{"01:y", "01:z", "02:x2", "1:x1", "99:00001", "99:00002"}));
  std::vector<std::string> sites;
  for (const SiteEntry& s : site_list(joined)) sites.push_back(s.make + ":" + s.site + ":" + s.site_code);
  // Equal make and site keep the order of appearance: row e (u) stands before row g (0000),
  // although its code would sort after it.
  EXPECT_EQ(sites, (std::vector<std::string>{"01:01:u", "01:01:0000", "01:02:t", "02:01:s", "1:01:s", "99:01:0000"}));
}

TEST(AccountTranslation, BookingColumnNamedLikeATranslationColumnFailsAtFirstUse) {
  Table bookings = table({texts(kDealer, {"A"}), texts("Marke", {"zz"}), amounts("amount", {1.0}),
                          texts("period", {"P"})});
  Table t = translation({"A"}, {"x"}, {"01"}, {"c"}, {"01"}, {"s"});
  TranslationIndex index(t);
  DealerTranslations dealers(index);
  Table joined = join_translation(bookings, t, dealers, {kDealer, "Marke", "amount", "period"});
  // With "Marke" present on both sides neither column keeps the plain name, so normalise_codes
  // cannot find it.
  EXPECT_NE(joined.find("Marke_x"), nullptr);
  EXPECT_NE(joined.find("Marke_y"), nullptr);
  EXPECT_THROW(normalise_codes(joined), Error);
}

// A month sums its pivot straight from the join order and takes its make and
// site lists from the normalised translation rows that join: both must give
// what the joined table gives, bit for bit, whatever the order of the sums.
TEST(AccountTranslation, PivotAndListsFromTheJoinOrderMatchTheJoinedTable) {
  // Dealer accounts with two, one or no translation rows; SKR51 accounts
  // shared by several dealer accounts; amounts whose sum depends on its order.
  Table t = translation({"D3", "D1", "D3", "D2", "D4", "D5"}, {"S2", "S1", "S1", "S3", "S2", "S4"},
                        {"02", "01", "02", "01", "03", "01"}, {"x2", "0000", "x2", "y1", "z3", "y1"},
                        {"01", "01", "02", "07", "01", "03"}, {"s1", "s2", "07_q", "s3", "s4", "s5"});
  // D9 has no translation and entry 7 is marked missing below, so these three bookings drop out.
  // D1, D2 and D4 have two bookings with one translation row each, D3 has three with two rows: 2 +
  // 2 + 2 + 6 = 12 joined rows.
  const std::vector<std::string> dealers = {"D1", "D2", "D3", "D9", "D4", "D1", "D3", "", "D2", "D4", "D9", "D3"};
  const std::vector<std::string> periods = {"P02", "P01", "P01", "P01", "P03", "P01",
                                            "P02", "P01", "P01", "P01", "P04", "P01"};
  // At 1e16 neighbouring doubles are 2 apart, so a small amount can vanish: 1.0 - 1e16 + 1e16
  // gives 0, but -1e16 + 1e16 + 1.0 gives 1. Sums taken in another order would therefore show.
  const std::vector<std::optional<double>> values = {1e16, 0.1, -1e16, 5.0, std::nullopt, 1.0,
                                                     0.3,  7.0, 1e-3,  -1e16, 9.0, 1e16};
  Table bookings = table({texts(kDealer, dealers), texts("period", periods), amounts("amount", values)});
  bookings.at(kDealer).set_missing(7);
  TranslationIndex index(t);
  DealerTranslations lookups(index);

  const JoinOrder order(bookings.at(kDealer), lookups);
  Table joined = join_translation(bookings, t, lookups, {kDealer, "period", "amount"});
  ASSERT_EQ(order.rows(), joined.rows());

  PoolOrders orders;
  const Table want = pivot_periods(joined, "Konto_Nr_SKR51");
  const PivotWithKeys got = pivot_joined(order, t.at("Konto_Nr_SKR51"), bookings.at("period"),
                                         bookings.at("amount"), orders);
  EXPECT_EQ(got.table.label->values, want.label->values);
  // Stops the test on a mismatch, since the loop below looks up the columns of `got` by the names
  // of `want`.
  ASSERT_EQ(got.table.names(), want.names());
  for (const Column& w : want.columns) {
    const Column& g = got.table.at(w.name);
    for (std::size_t r = 0; r < w.size(); ++r) {
      // Missing cells must agree in place; their stored numbers are not compared.
      ASSERT_EQ(g.is_missing(r), w.is_missing(r)) << w.name << " row " << r;
      if (!w.is_missing(r)) {
        EXPECT_EQ(g.doubles()[r], w.doubles()[r]) << w.name << " row " << r;
      }
    }
  }
  EXPECT_EQ(column_texts(table({got.keys}), "Konto_Nr_SKR51"), want.label->values);

  Table lists;
  // The codes are normalised once per translation row and then spread over the join, whereas
  // `joined` is spread first and normalised after. Both ways agree only as long as normalising a
  // row depends on that row alone.
  for (const char* name : {"Marke", "Marke_HBV", "Standort", "Standort_HBV"}) lists.add(t.at(name));
  normalise_codes(lists);
  const Table joined_lists = lists.take(order.translation_rows());
  normalise_codes(joined);
  std::vector<std::string> want_makes, got_makes, want_sites, got_sites;
  for (const MakeEntry& m : make_list(joined)) want_makes.push_back(m.make + ":" + m.make_code);
  for (const MakeEntry& m : make_list(joined_lists)) got_makes.push_back(m.make + ":" + m.make_code);
  for (const SiteEntry& e : site_list(joined)) want_sites.push_back(e.make + ":" + e.site + ":" + e.site_code);
  for (const SiteEntry& e : site_list(joined_lists)) got_sites.push_back(e.make + ":" + e.site + ":" + e.site_code);
  EXPECT_EQ(got_makes, want_makes);
  EXPECT_EQ(got_sites, want_sites);
  // Fixed expectation beside the comparison, so that two lists wrong in the same way do not pass.
  // D1's code 0000 turns its make 01 into 99.
  EXPECT_EQ(got_makes, (std::vector<std::string>{"01:y1", "02:x2", "03:z3", "99:0000"}));
}

TEST(AccountTranslation, JoinOrderPivotRejectsWhatThePivotRejects) {
  // Account A translates to the name that the pivot uses for its total row, B to a harmless one.
  Table t = translation({"A", "B"}, {"CumulatedYear", "x"}, {"01", "01"}, {"c", "c"}, {"01", "01"}, {"s", "s"});
  TranslationIndex index(t);
  DealerTranslations lookups(index);
  PoolOrders orders;
  // Every call builds a fresh bookings table, while `lookups` and `orders` are kept from call to
  // call.
  auto pivot_of = [&](std::vector<std::string> accounts) {
    const std::vector<std::string> periods(accounts.size(), "P01");
    const std::vector<std::optional<double>> values(accounts.size(), 1.0);
    Table bookings = table({texts(kDealer, accounts), texts("period", periods), amounts("amount", values)});
    return pivot_joined(JoinOrder(bookings.at(kDealer), lookups), t.at("Konto_Nr_SKR51"), bookings.at("period"),
                        bookings.at("amount"), orders, "translation.csv");
  };
  // The colliding name is in the translation table here too, but no booking of A joins it, so it
  // must not fail.
  EXPECT_NO_THROW(pivot_of({"B", "C"}));
  EXPECT_THROW(pivot_of({"C"}), Error);  // nothing joins: nothing to pivot
  try {
    pivot_of({"B", "A"});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "translation.csv: account 'CumulatedYear' in Konto_Nr_SKR51 collides with the total row of the pivot");
  }
}

TEST(AccountTranslation, AHiddenTranslatedColumnFailsAsItsFirstUseWould) {
  // With several hidden columns the error names the one used first, wherever it stands in the
  // list: "Marke" is reported though listed after "Marke_HBV", and Konto_Nr_SKR51 only when
  // neither "Standort_HBV" nor "Standort" is hidden with it. The wording after the column name
  // differs with the place of use.
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"Konto_Nr_SKR51", "Standort_HBV"}, "missing column 'Standort_HBV' in translated bookings"},
      {{"Standort", "Konto_Nr_SKR51"}, "missing column 'Standort'"},
      {{"Konto_Nr_SKR51"}, "missing column 'Konto_Nr_SKR51' in pivot"},
      {{"Marke_HBV", "Marke"}, "missing column 'Marke' in translated bookings"},
  };
  for (const auto& [clashing, message] : cases) {
    try {
      fail_on_hidden_translated_column(clashing);
      ADD_FAILURE() << message;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // Without a clash there is nothing to report.
  EXPECT_NO_THROW(fail_on_hidden_translated_column({}));
}

}  // namespace
}  // namespace tarvek
