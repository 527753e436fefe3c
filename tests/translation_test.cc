/*
 * Checks the report of duplicate rows and the translation table made from a chart-of-accounts
 * file. The file helper builds a seven-column input, from which translation_table keeps six
 * columns, drops repeated rows and adds a carry-forward row for 01-01-0861-00-00-00. The tests
 * also fix how that row gets its make and site, and which inputs are refused.
 */
#include "ledger/translation.h"

#include <gtest/gtest.h>

#include "table/error.h"
#include "table/names.h"
#include "test_tables.h"

namespace tarvek {
namespace {

using testing::column_texts;
using testing::table;
using testing::texts;

const std::string kDealer(names::kDealerAccount);

// All seven lists need the same length, one value per row. Note stands first and is the column
// translation_table leaves out.
Table file(std::vector<std::string> dealer, std::vector<std::string> skr, std::vector<std::string> make,
           std::vector<std::string> make_code, std::vector<std::string> site, std::vector<std::string> site_code,
           std::vector<std::string> note) {
  return table({texts("Note", note), texts(kDealer, dealer), texts("Konto_Nr_SKR51", skr), texts("Marke", make),
                texts("Marke_HBV", make_code), texts("Standort", site), texts("Standort_HBV", site_code)});
}

TEST(Translation, DuplicateReportMarksLaterCopiesInEveryColumn) {
  Table f = file({"a", "a", "b", "a", "a"}, {"x", "x", "y", "x", "x"}, {"01", "01", "01", "01", "01"},
                 {"1844", "1844", "1844", "1844", "1844"}, {"01", "01", "01", "01", "01"},
                 {"12", "12", "12", "12", "12"}, {"n", "n", "n", "n", "other"});
  Table report = duplicate_report(f);
  ASSERT_TRUE(report.label.has_value());
  // Labels are the row numbers of the input, counted from 0, as texts: rows 1 and 3 repeat row 0,
  // while row 4 has another note.
  EXPECT_EQ(report.label->values, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(report.names().back(), "duplicated");
  EXPECT_EQ(report.cols(), f.cols() + 1);

  // The row differing only in the note is no duplicate, but the six columns
  // keep it once; the carry-forward row is appended.
  Table t = translation_table(f, "Kontenrahmen_uebersetzt.csv");
  EXPECT_EQ(t.names(), (std::vector<std::string>{kDealer, "Konto_Nr_SKR51", "Marke", "Marke_HBV", "Standort",
                                                 "Standort_HBV"}));
  EXPECT_EQ(column_texts(t, kDealer), (std::vector<std::string>{"a", "b", "01-01-0861-00-00-00"}));
}

TEST(Translation, NumbersBeyondTheTextColumnsCompareAsNumbers) {
  Table f = file({"a", "a"}, {"x", "x"}, {"01", "01"}, {"c", "c"}, {"01", "01"}, {"s", "s"}, {"n", "n"});
  Column extra("Wert", ColumnKind::Double);
  extra.push_double(1.5);
  // The same double as 1.5, so the second row is a duplicate; the texts "1,5" and "1,50" below
  // differ and are none.
  extra.push_double(1.50);
  f.add(extra);
  EXPECT_EQ(duplicate_report(f).rows(), 1u);
  EXPECT_EQ(duplicate_report(table({texts("a", {"1,5", "1,50"})})).rows(), 0u);
}

TEST(Translation, CarryForwardRowTakesTheFirstMakeAndSiteInTextOrder) {
  struct Case {
    std::vector<std::string> make, make_code, site, site_code;
    std::vector<std::string> expected;  // make, code, site, site code of the carry-forward row
  };
  // The expected values are those of row 1 in each case. In the first, "01" sorts before "02" and
  // "1". In the second, the empty make comes first and brings its own site "07", although "01" is
  // the smaller site. In the third the makes are equal, so the site decides.
  const std::vector<Case> cases = {
      {{"1", "01", "02"}, {"a", "b", "c"}, {"01", "01", "01"}, {"s1", "s2", "s3"}, {"01", "b", "01", "s2"}},
      {{"01", "", "01"}, {"a", "e", "c"}, {"01", "07", "01"}, {"s1", "s2", "s3"}, {"", "e", "07", "s2"}},
      {{"01", "01", "01"}, {"a", "b", "c"}, {"02", "01", "01"}, {"s1", "s2", "s3"}, {"01", "b", "01", "s2"}},
  };
  for (const Case& c : cases) {
    Table f = file({"k1", "k2", "k3"}, {"x", "y", "z"}, c.make, c.make_code, c.site, c.site_code, {"", "", ""});
    Table t = translation_table(f, "t.csv");
    // No file row equals the carry-forward row here, so it is appended and stands last.
    std::size_t last = t.rows() - 1;
    EXPECT_EQ(t.at(kDealer).text(last), "01-01-0861-00-00-00");
    EXPECT_EQ(t.at("Konto_Nr_SKR51").text(last), "01-01-0861-00-00-00");
    EXPECT_EQ((std::vector<std::string_view>{t.at("Marke").text(last), t.at("Marke_HBV").text(last),
                                        t.at("Standort").text(last), t.at("Standort_HBV").text(last)}),
              std::vector<std::string_view>(c.expected.begin(), c.expected.end()));
  }
}

TEST(Translation, FileRowEqualToTheCarryForwardRowKeepsItsPlace) {
  // The first row already has the account in both columns and the make and site the carry-forward
  // row would take, so no second copy is appended and the order stays.
  Table f = file({"01-01-0861-00-00-00", "b"}, {"01-01-0861-00-00-00", "y"}, {"01", "01"}, {"c", "c"},
                 {"01", "01"}, {"s", "s"}, {"", ""});
  Table t = translation_table(f, "t.csv");
  EXPECT_EQ(column_texts(t, kDealer), (std::vector<std::string>{"01-01-0861-00-00-00", "b"}));
}

TEST(Translation, Errors) {
  Table missing = table({texts(kDealer, {"a"}), texts("Marke", {"01"})});
  try {
    translation_table(missing, "data/Kontenrahmen_uebersetzt.csv");
    FAIL() << "no error";
  } catch (const Error& e) {
    std::string msg = e.what();
    // The message lists the missing columns together, in the order of the table's columns.
    EXPECT_NE(msg.find("Konto_Nr_SKR51, Marke_HBV, Standort, Standort_HBV"), std::string::npos) << msg;
    EXPECT_NE(msg.find("Kontenrahmen_uebersetzt.csv"), std::string::npos) << msg;
  }
  // Having all the columns is not enough: a file without rows is refused too.
  Table empty = file({}, {}, {}, {}, {}, {}, {});
  EXPECT_THROW(translation_table(empty, "t.csv"), Error);
}

}  // namespace
}  // namespace tarvek
