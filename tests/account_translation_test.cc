#include "mapping/account_translation.h"

#include <gtest/gtest.h>

#include "table/error.h"
#include "table/names.h"
#include "test_tables.h"

namespace tarvek {
namespace {

using testing::amounts;
using testing::column_texts;
using testing::table;
using testing::texts;

const std::string kDealer(names::kDealerAccount);

Table translation(std::vector<std::string> dealer, std::vector<std::string> skr, std::vector<std::string> make,
                  std::vector<std::string> make_code, std::vector<std::string> site,
                  std::vector<std::string> site_code) {
  return table({texts(kDealer, dealer), texts("Konto_Nr_SKR51", skr), texts("Marke", make),
                texts("Marke_HBV", make_code), texts("Standort", site), texts("Standort_HBV", site_code)});
}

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
  bookings.at(kDealer).set_missing(4);
  Table t = translation({"B", "B", "A"}, {"x", "y", "z"}, {"01", "01", "01"}, {"c", "c", "c"}, {"01", "01", "01"},
                        {"s", "s", "s"});
  TranslationIndex index(t);
  DealerTranslations dealers(index);
  Table joined = join_translation(bookings, t, dealers, {"tag", "amount"});
  EXPECT_EQ(column_texts(joined, "tag"), (std::vector<std::string>{"B1", "B1", "B2", "B2", "A1", "A2"}));
  EXPECT_EQ(column_texts(joined, "Konto_Nr_SKR51"), (std::vector<std::string>{"x", "y", "x", "y", "z", "z"}));
  EXPECT_EQ(joined.at("amount").doubles(), (std::vector<double>{2.0, 2.0, 7.0, 7.0, 3.0, 6.0}));
}

TEST(AccountTranslation, DealerLookupsFollowTheTextAcrossPoolsAndGrowingPools) {
  Table t = translation({"B", "A", "B"}, {"x", "y", "z"}, {"01", "01", "01"}, {"c", "c", "c"}, {"01", "01", "01"},
                        {"s", "s", "s"});
  TranslationIndex index(t);
  DealerTranslations dealers(index);
  auto rows = [&](const Column& c, std::size_t r) {
    const std::vector<std::uint32_t>* found = dealers.rows_of(c, r);
    return found ? *found : std::vector<std::uint32_t>{99};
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
    EXPECT_EQ(joined.at("Marke_HBV").text(0), c.make_code);
  }
}

TEST(AccountTranslation, MakeAndSiteListsSortStablyInTextOrder) {
  Table joined = translation({"a", "b", "c", "d", "e", "f", "g"}, {"", "", "", "", "", "", ""},
                             {"99", "1", "02", "01", "01", "99", "01"},
                             {"00001", "x1", "x2", "y", "z", "00002", "y"},
                             {"01", "01", "01", "02", "01", "01", "01"}, {"s", "s", "s", "t", "u", "s", "07_q"});
  normalise_codes(joined);
  std::vector<std::string> makes;
  for (const MakeEntry& m : make_list(joined)) makes.push_back(m.make + ":" + m.make_code);
  EXPECT_EQ(makes, (std::vector<std::string>{"01:y", "01:z", "02:x2", "1:x1", "99:00001", "99:00002"}));
  std::vector<std::string> sites;
  for (const SiteEntry& s : site_list(joined)) sites.push_back(s.make + ":" + s.site + ":" + s.site_code);
  EXPECT_EQ(sites, (std::vector<std::string>{"01:01:u", "01:01:0000", "01:02:t", "02:01:s", "1:01:s", "99:01:0000"}));
}

TEST(AccountTranslation, BookingColumnNamedLikeATranslationColumnFailsAtFirstUse) {
  Table bookings = table({texts(kDealer, {"A"}), texts("Marke", {"zz"}), amounts("amount", {1.0}),
                          texts("period", {"P"})});
  Table t = translation({"A"}, {"x"}, {"01"}, {"c"}, {"01"}, {"s"});
  TranslationIndex index(t);
  DealerTranslations dealers(index);
  Table joined = join_translation(bookings, t, dealers, {kDealer, "Marke", "amount", "period"});
  EXPECT_NE(joined.find("Marke_x"), nullptr);
  EXPECT_NE(joined.find("Marke_y"), nullptr);
  EXPECT_THROW(normalise_codes(joined), Error);
}

}  // namespace
}  // namespace tarvek
