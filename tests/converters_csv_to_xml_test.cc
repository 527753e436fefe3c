// A document built from CSV records: read_records_csv, convert_csv_to_xml, and
// the round trip from a document to CSV and back.
#include "output/converters.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <iterator>
#include <string>
#include <vector>

#include "converter_folder.h"
#include "ledger/fiscal_calendar.h"
#include "march_document.h"
#include "output/hbv_fields.h"
#include "output/hbv_xml.h"
#include "table/error.h"
#include "test_support.h"

namespace tarvek {
namespace {

using testing::march_document_head;
using testing::read_file;
using Converters = testing::ConverterFolder;

// The order matters: the round trip test picks texts by position, [2] for Site and [9] for
// CumulatedYear.
const std::vector<std::string> kTenNames = {"Account",     "Make",         "Site",           "Origin",
                                            "SalesChannel", "CostCarrier", "CostAccountingString",
                                            "Decimals",    "OpeningBalance", "CumulatedYear"};

// ---- read_records_csv ------------------------------------------------------

TEST_F(Converters, ReadRecordsCsv) {
  // The header has four positions, 0 to 3, but only three names. A is read from position 2, so
  // whatever stands in position 0 is dropped.
  const std::string csv = put("in.csv",
                              "A;B;A;C\r\n"
                              "1;2;3;4;5;6\r\n"   // fields beyond the header are ignored
                              "\r\n"
                              "  \t\r\n"          // blank lines are skipped
                              "\"x;y\";\"q\"\"t\";\"a\r\nb\";K\xF6ln\n"
                              "u;v\r"             // short row, lone CR line end
                              ";\r\n");           // two empty fields
  const Table t = read_records_csv(csv);
  // A name given twice: one column, holding the later field.
  ASSERT_EQ(t.names(), (std::vector<std::string>{"A", "B", "C"}));
  // Seven line ends after the header, yet four rows: two lines are blank, and the break inside the
  // quotes belongs to its field. The line with a lone semicolon does count, as it has two fields.
  ASSERT_EQ(t.rows(), 4u);
  // Values stay text even where they are all digits, so leading zeros as in "01" survive.
  for (const Column& c : t.columns) EXPECT_EQ(c.kind(), ColumnKind::Text) << c.name;

  const Column& a = t.at("A");
  const Column& b = t.at("B");
  const Column& c = t.at("C");
  // From 1;2;3;4;5;6 the A column takes 3, not 1; B takes 2 and C takes 4.
  EXPECT_EQ(a.text_at(0), "3");
  EXPECT_EQ(b.text_at(0), "2");
  EXPECT_EQ(c.text_at(0), "4");
  EXPECT_EQ(a.text_at(1), "a\r\nb");
  EXPECT_EQ(b.text_at(1), "q\"t");
  EXPECT_EQ(c.text_at(1), "K\xF6ln");  // Latin-1 bytes kept
  // The row u;v ends at position 1. The "u" stands under the first A, but it is not used as a
  // substitute for the later one.
  EXPECT_TRUE(a.is_missing(2));         // the row lacks the field A is taken from
  EXPECT_EQ(b.text_at(2), "v");
  EXPECT_TRUE(c.is_missing(2));
  // The row has empty fields at positions 0 and 1. Only B reads one of them; A and C want
  // positions 2 and 3, which do not exist, so they are missing and not empty.
  EXPECT_TRUE(a.is_missing(3));
  EXPECT_EQ(b.text_at(3), "");  // an empty field is a value, not missing
  EXPECT_FALSE(b.is_missing(3));
  EXPECT_TRUE(c.is_missing(3));
  EXPECT_FALSE(a.is_missing(0));
}

TEST_F(Converters, ReadRecordsCsvEmptyAndHeaderOnly) {
  const Table empty = read_records_csv(put("empty.csv", ""));
  EXPECT_EQ(empty.cols(), 0u);
  EXPECT_EQ(empty.rows(), 0u);
  // Blank lines are skipped before the header too; otherwise the line with one space would become
  // a column name.
  const Table blank = read_records_csv(put("blank.csv", "\r\n \r\n"));
  EXPECT_EQ(blank.cols(), 0u);
  EXPECT_EQ(blank.rows(), 0u);
  // A header alone still gives its columns, each with no rows, unlike an empty file, which gives
  // no columns.
  const Table header = read_records_csv(put("header.csv", "Account;Make\r\n"));
  EXPECT_EQ(header.names(), (std::vector<std::string>{"Account", "Make"}));
  EXPECT_EQ(header.rows(), 0u);
}

TEST_F(Converters, ReadRecordsCsvFailures) {
  const std::string missing = path("none.csv");
  try {
    read_records_csv(missing);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.what(), testing::shown(missing) + ": cannot read: No such file or directory");
  }
  const std::string open_quote = put("quote.csv", "A;B\r\n1;\"open\r\n");
  try {
    read_records_csv(open_quote);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(testing::shown(open_quote) + ": line 2"), std::string::npos) << e.what();
  }
}

// ---- convert_csv_to_xml ----------------------------------------------------

TEST_F(Converters, CsvToXmlWholeFile) {
  // Origin is not a column; Period01 is one but the document does not carry it.
  const std::string csv =
      put("in.csv",
          "Account;Make;Site;SalesChannel;CostCarrier;CostAccountingString;Decimals;OpeningBalance;Period01;"
          "CumulatedYear\r\n"
          "8000;01;K\xF6ln;00;00;0101110000;2;nan;-123456;123,45\r\n"
          "\r\n"
          "\"A&B<C>\";01;;\"x;y\";NaN;\"q\"\"t\";2;0;5;-0;beyond the header\r\n"
          "8100;01\r\n");
  const std::string xml = path("out.xml");
  // The three records show what stands in for a value. An empty field gives an empty element, as
  // Site in the second record. A field or column that is not there gives 0: Origin in all three,
  // and eight of the ten elements in the third, which has only Account and Make. The text nan in
  // OpeningBalance also becomes 0, while NaN in CostCarrier stays as it is. Other numbers are not
  // reformatted: 123,45 keeps its comma and -0 its sign. The Latin-1 byte of the site name becomes
  // two UTF-8 bytes.
  convert_csv_to_xml(csv, xml, Period(2023, 3), april_5());
  EXPECT_EQ(read_file(xml), march_document_head() +
                            "  <RecordList>\r\n"
                            "    <Record>\r\n"
                            "      <Account>8000</Account>\r\n"
                            "      <Make>01</Make>\r\n"
                            "      <Site>K\xC3\xB6ln</Site>\r\n"
                            "      <Origin>0</Origin>\r\n"
                            "      <SalesChannel>00</SalesChannel>\r\n"
                            "      <CostCarrier>00</CostCarrier>\r\n"
                            "      <CostAccountingString>0101110000</CostAccountingString>\r\n"
                            "      <Decimals>2</Decimals>\r\n"
                            "      <OpeningBalance>0</OpeningBalance>\r\n"
                            "      <CumulatedYear>123,45</CumulatedYear>\r\n"
                            "    </Record>\r\n"
                            "    <Record>\r\n"
                            "      <Account>A&amp;B&lt;C&gt;</Account>\r\n"
                            "      <Make>01</Make>\r\n"
                            "      <Site/>\r\n"
                            "      <Origin>0</Origin>\r\n"
                            "      <SalesChannel>x;y</SalesChannel>\r\n"
                            "      <CostCarrier>NaN</CostCarrier>\r\n"
                            "      <CostAccountingString>q&quot;t</CostAccountingString>\r\n"
                            "      <Decimals>2</Decimals>\r\n"
                            "      <OpeningBalance>0</OpeningBalance>\r\n"
                            "      <CumulatedYear>-0</CumulatedYear>\r\n"
                            "    </Record>\r\n"
                            "    <Record>\r\n"
                            "      <Account>8100</Account>\r\n"
                            "      <Make>01</Make>\r\n"
                            "      <Site>0</Site>\r\n"
                            "      <Origin>0</Origin>\r\n"
                            "      <SalesChannel>0</SalesChannel>\r\n"
                            "      <CostCarrier>0</CostCarrier>\r\n"
                            "      <CostAccountingString>0</CostAccountingString>\r\n"
                            "      <Decimals>0</Decimals>\r\n"
                            "      <OpeningBalance>0</OpeningBalance>\r\n"
                            "      <CumulatedYear>0</CumulatedYear>\r\n"
                            "    </Record>\r\n"
                            "  </RecordList>\r\n"
                            "</HbvData>\r\n");
}

// A header without rows, an empty file and blank lines must all give the same valid document with
// an empty RecordList, not an error. From the second pass on, the conversion also replaces the
// out.xml of the pass before.
TEST_F(Converters, CsvToXmlWithoutRecords) {
  const std::string expected = march_document_head() +
                               "  <RecordList/>\r\n"
                               "</HbvData>\r\n";
  for (const char* bytes : {"Account;Make;Site\r\n", "", "\r\n\r\n"}) {
    SCOPED_TRACE(std::string("CSV: ") + bytes);
    const std::string csv = put("in.csv", bytes);
    convert_csv_to_xml(csv, path("out.xml"), Period(2023, 3), april_5());
    EXPECT_EQ(read_file(path("out.xml")), expected);
  }
}

TEST_F(Converters, CsvToXmlFailuresWriteNoXmlFile) {
  // A period outside 01 to 12 cannot reach the converter: parse_period and
  // the Period value refuse it (period_test.cc).
  struct Case {
    std::string csv, message;
  };
  // Building this list already writes bad.csv, so the file is there in both passes, including the
  // one that reads none.csv.
  const std::vector<Case> cases = {
      {path("none.csv"), testing::shown(path("none.csv")) + ": cannot read: No such file or directory"},
      {put("bad.csv", "Account\r\n\"8000\r\n"), testing::shown(path("bad.csv")) + ": line 2: quoted field not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Taken after the inputs are in place. Equal sets afterwards mean that neither out.xml nor a
    // temporary file was left behind.
    const std::set<std::string> before = entries();
    try {
      convert_csv_to_xml(c.csv, path("out.xml"), Period(2023, 3), april_5());
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_EQ(entries(), before);
  }
}

// ---- round trip ------------------------------------------------------------

// The texts of the named children of every Record of an XML file.
std::vector<std::vector<std::string>> record_texts(const std::string& file, const std::vector<std::string>& names) {
  pugi::xml_document doc;
  // By default pugixml drops text made up of white space only. The extra flag keeps it where it is
  // the only child of its element; without it the Origin " " would read as "" on both sides, and
  // its loss would go unseen.
  EXPECT_TRUE(doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single));
  std::vector<std::vector<std::string>> out;
  for (pugi::xml_node r : doc.child("HbvData").child("RecordList").children("Record")) {
    std::vector<std::string> texts;
    for (const std::string& n : names) {
      pugi::xml_node leaf = r.child(n.c_str());
      // child_value() gives "" for an absent node as well, so absence gets a mark of its own.
      // Otherwise a lost element would compare equal to an empty one.
      texts.push_back(leaf ? leaf.child_value() : "<absent>");
    }
    out.push_back(texts);
  }
  return out;
}

// Goes from document to CSV and back to a document, then compares the texts of the ten elements,
// not the bytes of the files.
TEST_F(Converters, RoundTripKeepsTheTenTexts) {
  // A March document as the export writes it, with a Latin-1 site name.
  Table records;
  records.add(Column::of_texts("Account", {"8000", "8100"}));
  records.add(Column::of_texts("Make", {"01", "02"}));
  records.add(Column::of_texts("Site", {"K\xF6ln", "01"}));
  records.add(Column::of_texts("Origin", {"11", " "}));
  // These texts are the ones a CSV could spoil: outer spaces, a separator inside the text, and in
  // the next column double quotes and an empty text.
  records.add(Column::of_texts("SalesChannel", {" 0 ", "a;b"}));
  records.add(Column::of_texts("CostCarrier", {"say \"x\"", ""}));
  records.add(Column::of_texts("CostAccountingString", {"0101110000", "A&B"}));
  records.add(Column::of_ints("Decimals", {2, 2}));
  records.add(Column::of_doubles("OpeningBalance", {12.5, 0.0}));
  records.add(Column::of_doubles("Period01", {-1234.56, 1.0}));
  records.add(Column::of_doubles("Period02", {0.0, 2.0}));
  records.add(Column::of_doubles("Period03", {1.0, 3.0}));
  // -2.8e-17 is written as -0, which the check on before[0][9] confirms. The sign must then pass
  // through the CSV unchanged.
  records.add(Column::of_doubles("CumulatedYear", {-2.8e-17, 6.0}));
  std::vector<std::string> columns;
  // The period columns come from the filter for March, so the original carries elements that the
  // way back has to drop.
  for (const PeriodEntry& e : bookkeep_filter(Period(2023, 3), kFirstMonthOfFinancialYear)) columns.push_back(e.column);
  const std::vector<MakeEntry> makes = {{"01", "1844"}};
  const std::vector<SiteEntry> sites = {{"01", "01", "12"}};
  const std::string original =
      put("export.xml", hbv_document(hbv_header(Period(2023, 3), kFirstMonthOfFinancialYear, makes, sites, april_5()),
                                     makes, sites, record_elements(columns, 4), records));

  convert_xml_to_csv(original, path("records.csv"));
  convert_csv_to_xml(path("records.csv"), path("back.xml"), Period(2023, 3), april_5());

  const auto before = record_texts(original, kTenNames);
  const auto after = record_texts(path("back.xml"), kTenNames);
  // Stops here when the count is wrong, since the next lines index into the first record. They
  // also make sure that the original holds the two difficult texts; two equally damaged documents
  // would otherwise pass the comparison.
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0][2], "K\xC3\xB6ln");
  EXPECT_EQ(before[0][9], "-0");
  EXPECT_EQ(after, before);
  // The other period columns are dropped: ten children per Record.
  pugi::xml_document back;
  // Default parsing drops the line breaks and indents between elements, so the count of children
  // below is a count of elements.
  ASSERT_TRUE(back.load_file(path("back.xml").c_str()));
  for (pugi::xml_node r : back.child("HbvData").child("RecordList").children("Record")) {
    EXPECT_EQ(std::distance(r.children().begin(), r.children().end()), 10);
    EXPECT_FALSE(r.child("Period01"));
  }
}

}  // namespace
}  // namespace tarvek
