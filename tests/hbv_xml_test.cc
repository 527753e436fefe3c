/*
 * Checks the bytes of the XML export: layout, escaping, the text written for each kind of cell,
 * and the errors for values that cannot be written. Small tables are built in memory and passed to
 * hbv_document, which returns the whole text, or to stream_hbv_document, which hands it to a
 * callback in pieces. The element list decides which leaves a record gets and in what order; the
 * table only supplies the cells. Most tests look at the record list alone, cut out by
 * records_part, and several build the expected text with record_list.
 */
#include "output/hbv_xml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "table/error.h"
#include "march_document.h"
#include "test_support.h"

namespace tarvek {
namespace {

using testing::error_of;
using testing::march_header;

// These seven names open each record of the March document, in this order; march_elements puts the
// amounts behind them.
const std::vector<std::string> kAccountInfo = {"Account",     "Make",        "Site",
                                               "Origin",      "SalesChannel", "CostCarrier",
                                               "CostAccountingString"};

std::vector<std::string> march_elements() {
  std::vector<std::string> e = kAccountInfo;
  for (const char* n : {"Decimals", "OpeningBalance", "Period01", "Period02", "Period03", "CumulatedYear"})
    e.push_back(n);
  return e;
}

// One export record as the record stage hands it over: texts, Decimals 2,
// amounts in euros.
Table one_record(const std::string& site = "01") {
  // Column order plays no part in the output, since cells are looked up by element name. Only the
  // site can be chosen, so that tests can put special characters into one text.
  Table t;
  t.add(Column::of_texts("Account", {"8000"}));
  t.add(Column::of_texts("Make", {"01"}));
  t.add(Column::of_texts("Site", {site}));
  t.add(Column::of_texts("Origin", {"11"}));
  t.add(Column::of_texts("SalesChannel", {"00"}));
  t.add(Column::of_texts("CostCarrier", {"00"}));
  t.add(Column::of_texts("CostAccountingString", {"0101110000"}));
  t.add(Column::of_ints("Decimals", {2}));
  t.add(Column::of_doubles("OpeningBalance", {0.0}));
  t.add(Column::of_doubles("Period01", {-1234.56}));
  // The 0.0 only gives the column a row; the mark then makes the cell missing, which is a
  // different case from a stored zero.
  Column p2 = Column::of_doubles("Period02", {0.0});
  p2.set_missing(0);
  t.add(std::move(p2));
  // A remainder as left by adding and subtracting doubles. It is far below half a cent, so no
  // digit of it may show up in the document.
  t.add(Column::of_doubles("Period03", {-2.8e-17}));
  t.add(Column::of_doubles("CumulatedYear", {-1234.56}));
  return t;
}

TEST(HbvDocument, MarchExampleByteForByte) {
  EXPECT_EQ(hbv_document(march_header(), testing::kMarchMakes, testing::kMarchSites, march_elements(), one_record()),
            testing::march_document());
}

// `text` with its one `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first match is replaced. When nothing matches, the failure is recorded and the text
  // comes back unchanged, because calling replace with npos would throw and hide the message.
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(HbvDocument, EmptyListsAreEmptyElementTags) {
  Table no_records;
  // The columns exist but hold no cells, so the table has zero rows; the Table{} case below
  // reaches zero rows without columns.
  for (const std::string& n : march_elements()) no_records.add(Column(n, ColumnKind::Text));
  std::string expected = replaced(testing::march_document_head(), "<NumberOfMakes>1<", "<NumberOfMakes>0<");
  // The site list is passed unchanged, so only the make count, the make list and the record list
  // differ from the March document.
  expected = replaced(expected,
                      "  <MakeList>\r\n"
                      "    <MakeListEntry>\r\n"
                      "      <Make>01</Make>\r\n"
                      "      <MakeCode>1844</MakeCode>\r\n"
                      "    </MakeListEntry>\r\n"
                      "  </MakeList>\r\n",
                      "  <MakeList/>\r\n");
  expected += "  <RecordList/>\r\n</HbvData>\r\n";
  EXPECT_EQ(hbv_document(march_header("0"), {}, testing::kMarchSites, march_elements(), no_records), expected);
  // A table without any column has no rows either.
  EXPECT_EQ(hbv_document(march_header("0"), {}, testing::kMarchSites, march_elements(), Table{}), expected);
}

TEST(HbvDocument, EmptyTextsAreEmptyElementTags) {
  // An empty text is a value and gives an empty-element tag. A missing cell is not the same thing:
  // it is written as 0, as MissingColumnAndMissingCellGiveZero shows.
  Table rec;
  rec.add(Column::of_texts("Account", {"8000"}));
  rec.add(Column::of_texts("Origin", {""}));
  const std::string doc = hbv_document({}, {{"01", ""}}, {{"", "01", "12"}}, {"Account", "Origin"}, rec);
  EXPECT_EQ(doc,
            "<?xml version=\"1.0\" ?>\r\n"
            "<HbvData>\r\n"
            "  <Header/>\r\n"
            "  <MakeList>\r\n"
            "    <MakeListEntry>\r\n"
            "      <Make>01</Make>\r\n"
            "      <MakeCode/>\r\n"
            "    </MakeListEntry>\r\n"
            "  </MakeList>\r\n"
            "  <BmCodeList>\r\n"
            "    <BmCodeEntry>\r\n"
            "      <Make/>\r\n"
            "      <Site>01</Site>\r\n"
            "      <BmCode>12</BmCode>\r\n"
            "    </BmCodeEntry>\r\n"
            "  </BmCodeList>\r\n"
            "  <RecordList>\r\n"
            "    <Record>\r\n"
            "      <Account>8000</Account>\r\n"
            "      <Origin/>\r\n"
            "    </Record>\r\n"
            "  </RecordList>\r\n"
            "</HbvData>\r\n");
}

// The part of a document between its BmCodeList and its end.
std::string records_part(const std::string& doc) {
  // The pattern stops before the closing bracket, so it finds both <RecordList> and <RecordList/>.
  // Without a match the result is empty, and the comparison in the calling test fails instead of
  // substr throwing.
  auto from = doc.find("  <RecordList");
  return from == std::string::npos ? std::string() : doc.substr(from);
}

TEST(HbvDocument, EscapingAndUtf8) {
  // Special characters go into the header, the make list, the site list and a record, so each part
  // of the document is checked for escaping. The element list names only Site, so the other
  // columns of one_record must not appear.
  const std::string doc = hbv_document({{"MainBmCode", "A&B<C>"}}, {{"01", "\"q\" 'a'"}},
                                       {{"01", " \xE4 ", "A&B<C>"}}, {"Site"}, one_record("M\xFCnchen \xA4"));
  EXPECT_NE(doc.find("    <MainBmCode>A&amp;B&lt;C&gt;</MainBmCode>\r\n"), std::string::npos);
  // Double quotes are escaped, but apostrophes stay as they are.
  EXPECT_NE(doc.find("      <MakeCode>&quot;q&quot; 'a'</MakeCode>\r\n"), std::string::npos);
  // Latin-1 E4 becomes the two UTF-8 bytes C3 A4; spaces around it stay.
  EXPECT_NE(doc.find("      <Site> \xC3\xA4 </Site>\r\n"), std::string::npos);
  EXPECT_NE(doc.find("      <BmCode>A&amp;B&lt;C&gt;</BmCode>\r\n"), std::string::npos);
  // Latin-1 FC becomes C3 BC and A4 becomes C2 A4, while the ASCII letters keep their single byte.
  EXPECT_EQ(records_part(doc),
            "  <RecordList>\r\n"
            "    <Record>\r\n"
            "      <Site>M\xC3\xBCnchen \xC2\xA4</Site>\r\n"
            "    </Record>\r\n"
            "  </RecordList>\r\n"
            "</HbvData>\r\n");
}

TEST(HbvDocument, EveryLineBreakInATextIsOneCrLf) {
  // The text holds a lone LF, a CR LF, a lone CR, and then CR CR LF. The last counts as two
  // breaks, a lone CR and a CR LF, so an empty line appears between d and e. The tab is not a
  // break and stays.
  const std::string doc = hbv_document({}, {}, {}, {"Site"}, one_record("a\nb\r\nc\rd\r\r\ne\tf"));
  EXPECT_EQ(records_part(doc),
            "  <RecordList>\r\n"
            "    <Record>\r\n"
            "      <Site>a\r\nb\r\nc\r\nd\r\n\r\ne\tf</Site>\r\n"
            "    </Record>\r\n"
            "  </RecordList>\r\n"
            "</HbvData>\r\n");
}

TEST(HbvDocument, MissingColumnAndMissingCellGiveZero) {
  Table rec;
  // The second record has a missing Period01 over a stored 0.0, and the table has no Period02 at
  // all; both give 0. The amount 12.34 is written in cents as 1234.
  rec.add(Column::of_texts("Account", {"8000", "8100"}));
  Column p1 = Column::of_doubles("Period01", {12.34, 0.0});
  p1.set_missing(1);
  rec.add(std::move(p1));
  const std::string doc = hbv_document({}, {}, {}, {"Account", "Period01", "Period02"}, rec);
  EXPECT_EQ(records_part(doc),
            "  <RecordList>\r\n"
            "    <Record>\r\n"
            "      <Account>8000</Account>\r\n"
            "      <Period01>1234</Period01>\r\n"
            "      <Period02>0</Period02>\r\n"
            "    </Record>\r\n"
            "    <Record>\r\n"
            "      <Account>8100</Account>\r\n"
            "      <Period01>0</Period01>\r\n"
            "      <Period02>0</Period02>\r\n"
            "    </Record>\r\n"
            "  </RecordList>\r\n"
            "</HbvData>\r\n");
}

TEST(HbvDocument, MixedColumnCellsFollowTheValueRule) {
  Table rec;
  // The column starts out as Double and turns Mixed when a text is pushed; the assertion below
  // makes sure that the mixed case is really the one tested.
  Column mixed("Period01", ColumnKind::Double);
  mixed.push(Cell::of_double(1.005));
  mixed.push(Cell::of_text("nan"));
  mixed.push(Cell::of_text("12,34"));
  mixed.push(Cell::missing());
  mixed.push(Cell::of_int(7));
  ASSERT_EQ(mixed.kind(), ColumnKind::Mixed);
  rec.add(std::move(mixed));
  const std::string doc = hbv_document({}, {}, {}, {"Period01"}, rec);
  std::string expected = "  <RecordList>\r\n";
  // In the order pushed: 1.005 is stored slightly below that value, so it gives 100 and not 101;
  // the text nan gives 0; 12,34 is copied as text and not read as a number; the missing cell gives
  // 0; the integer 7 is not multiplied by 100.
  for (const char* v : {"100", "0", "12,34", "0", "7"})
    expected += std::string("    <Record>\r\n      <Period01>") + v + "</Period01>\r\n    </Record>\r\n";
  expected += "  </RecordList>\r\n</HbvData>\r\n";
  EXPECT_EQ(records_part(doc), expected);
}

// The record list of a document whose records have the given leaves; a
// value of nullptr is an empty-element tag.
std::string record_list(const std::vector<std::vector<std::pair<const char*, const char*>>>& records) {
  // Names and values are inserted as given, without escaping, so callers pass text that is already
  // escaped.
  std::string out = "  <RecordList>\r\n";
  for (const auto& leaves : records) {
    out += "    <Record>\r\n";
    for (const auto& [name, value] : leaves)
      out += value == nullptr ? std::string("      <") + name + "/>\r\n"
                              : std::string("      <") + name + ">" + value + "</" + name + ">\r\n";
    out += "    </Record>\r\n";
  }
  return out + "  </RecordList>\r\n</HbvData>\r\n";
}

// The column is taken by value, so a temporary can be marked and returned in one expression while
// the table is being filled.
Column with_missing(Column c, std::initializer_list<std::size_t> rows) {
  for (std::size_t r : rows) c.set_missing(r);
  return c;
}

// Each column kind gives the leaves value_text gives its cells: repeated
// texts are escaped on every row, a missing mark wins over the value stored
// under it, and a column the table lacks gives "0".
TEST(HbvDocument, ColumnKindsFollowTheValueRule) {
  // The rows cover one case each: in Account the text nan gives 0, the marked row 2 gives 0
  // although A&B is stored there, and the empty text gives an empty tag.
  Table rec;
  rec.add(with_missing(Column::of_texts("Account", {"A&B", "nan", "A&B", "", "A&B"}), {2}));
  rec.add(with_missing(Column::of_ints("Decimals", {2, -7, 0, 2, 2}), {3}));
  // Amounts are rounded to whole cents: 12345.678 gives 1234568. Negative values that round to
  // zero keep their sign, so -0.001 and -0.0 both give -0, while a NaN gives 0.
  rec.add(with_missing(Column::of_doubles("Period01", {1.005, -0.001, std::nan(""), -0.0, 12345.678}), {}));
  rec.add(with_missing(Column::of_flags("NW_Verkauf_1", {1, 0, 1, 0, 1}), {1}));
  const std::string doc =
      hbv_document({}, {}, {}, {"Account", "Decimals", "Period01", "NW_Verkauf_1", "Period02"}, rec);
  EXPECT_EQ(records_part(doc),
            record_list({
                {{"Account", "A&amp;B"}, {"Decimals", "2"}, {"Period01", "100"}, {"NW_Verkauf_1", "True"}, {"Period02", "0"}},
                {{"Account", "0"}, {"Decimals", "-7"}, {"Period01", "-0"}, {"NW_Verkauf_1", "0"}, {"Period02", "0"}},
                {{"Account", "0"}, {"Decimals", "0"}, {"Period01", "0"}, {"NW_Verkauf_1", "True"}, {"Period02", "0"}},
                {{"Account", nullptr}, {"Decimals", "0"}, {"Period01", "-0"}, {"NW_Verkauf_1", "False"}, {"Period02", "0"}},
                {{"Account", "A&amp;B"}, {"Decimals", "2"}, {"Period01", "1234568"}, {"NW_Verkauf_1", "True"}, {"Period02", "0"}},
            }));
}

// A few rows taken from a column of many distinct texts keep the whole pool;
// their leaves are escaped the same way.
TEST(HbvDocument, FewRowsOfALargePool) {
  std::vector<std::string> sites;
  for (int i = 0; i < 3000; ++i) sites.push_back("S<" + std::to_string(i) + ">");
  Table rec;
  // Row 2999 is taken twice, so a text shared by two records must come out correctly both times.
  rec.add(Column::of_texts("Site", std::move(sites)).take(std::vector<std::size_t>{2999, 7, 2999}));
  // Three rows must still carry a pool of more than 1500 texts; if take dropped the unused ones,
  // this test would no longer cover its case.
  ASSERT_GT(rec.columns[0].pool_size(), 500 * rec.rows());
  EXPECT_EQ(records_part(hbv_document({}, {}, {}, {"Site"}, rec)),
            record_list({{{"Site", "S&lt;2999&gt;"}}, {{"Site", "S&lt;7&gt;"}}, {{"Site", "S&lt;2999&gt;"}}}));
}

// Texts far longer than the guess the writer reserves for come out whole,
// also where every byte grows sixfold as it is escaped, in a mixed column,
// under an element name longer than any tag the writer expects.
TEST(HbvDocument, LongTextsOutgrowTheReservation) {
  const std::string long_text(300000, 'x');
  Table rec;
  rec.add(Column::of_texts("Site", {long_text, long_text + "&"}));
  // record_list receives bare pointers. The temporary string with the escaped ampersand lives
  // until the end of the full expression, which is long enough because record_list copies the
  // characters.
  EXPECT_EQ(records_part(hbv_document({}, {}, {}, {"Site"}, rec)),
            record_list({{{"Site", long_text.c_str()}}, {{"Site", (long_text + "&amp;").c_str()}}}));

  // Each quote becomes the six characters of &quot;, so 200000 bytes grow to 1200000.
  const std::string quotes(200000, '"'), long_name(60, 'N');
  std::string escaped;
  for (std::size_t i = 0; i < quotes.size(); ++i) escaped += "&quot;";
  Column mixed = Column::of_texts(long_name, {"a", quotes});
  // Putting a number into a text column makes it mixed; 1.5 is then written as 150, next to the
  // long text in the second row.
  mixed.set(0, Cell::of_double(1.5));
  Table big;
  big.add(Column::of_texts("Site", {quotes, "b"}));
  big.add(std::move(mixed));
  const std::vector<std::string> elements = {"Site", long_name};
  const std::string expected =
      record_list({{{"Site", escaped.c_str()}, {long_name.c_str(), "150"}}, {{"Site", "b"}, {long_name.c_str(), escaped.c_str()}}});
  std::string pieces;
  stream_hbv_document({}, {}, {}, elements, big, [&](std::string_view piece) { pieces += piece; });
  // A plain truth check is used because EXPECT_EQ would print both long strings on a failure.
  EXPECT_TRUE(records_part(pieces) == expected);
}

// The document handed over piece by piece is the whole document, byte for
// byte, also where it runs to megabytes; an error mid-way hands over no end.
TEST(HbvDocument, PieceByPieceGivesTheSameBytes) {
  std::vector<std::string> accounts;
  std::vector<double> amounts;
  for (int i = 0; i < 60000; ++i) {
    // The remainder leaves 977 different accounts over 60000 rows, so texts repeat often, while
    // the amounts run from -3000 upwards in steps of 1.25.
    accounts.push_back("01-01-" + std::to_string(4000 + i % 977) + "-11-01");
    amounts.push_back(i * 1.25 - 3000.0);
  }
  Table rec;
  rec.add(Column::of_texts("Account", accounts));
  rec.add(Column::of_doubles("Period01", amounts));
  const std::vector<std::string> elements = {"Account", "Period01", "Period02"};
  const std::string whole = hbv_document(march_header(), {{"01", "1844"}}, {{"01", "01", "1844"}}, elements, rec);
  // The document must exceed 3145728 bytes, so that the comparison covers a really large output.
  ASSERT_GT(whole.size(), std::size_t{3} << 20);
  std::string pieces;
  stream_hbv_document(march_header(), {{"01", "1844"}}, {{"01", "01", "1844"}}, elements, rec,
                      [&](std::string_view piece) { pieces += piece; });
  EXPECT_TRUE(pieces == whole);

  // The infinite amount stands in row 59000 of 60000, so the error comes up late in the record
  // list.
  rec.at("Period01").set(59000, Cell::of_double(HUGE_VAL));
  std::string broken;
  EXPECT_THROW(stream_hbv_document(march_header(), {}, {}, elements, rec,
                                   [&](std::string_view piece) { broken += piece; }),
               Error);
  // Pieces handed over before the error cannot be taken back; the lacking end tag is what shows
  // that the output is incomplete.
  EXPECT_EQ(broken.find("</HbvData>"), std::string::npos);
}

TEST(HbvDocument, ControlCharacterIsAnErrorNamingElementAndRecord) {
  Table rec = one_record("0\x01");
  rec.columns[0].text(0) = "8000";
  const std::string msg = error_of([&] { hbv_document(march_header(), {}, {}, march_elements(), rec); });
  EXPECT_NE(msg.find("control character"), std::string::npos) << msg;
  EXPECT_NE(msg.find("<Site>"), std::string::npos) << msg;
  EXPECT_NE(msg.find("8000"), std::string::npos) << msg;
  // The message must stay on one line.
  EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;

  // Tab, LF and CR are allowed; every other character below 0x20 is not.
  for (int c = 0; c < 0x20; ++c) {
    const bool allowed = c == '\t' || c == '\n' || c == '\r';
    // The character is added through a counted string, so that NUL also lands in the text instead
    // of ending it.
    const std::string text = "a" + std::string(1, static_cast<char>(c)) + "b";
    bool threw = false;
    try {
      // With no elements and no rows, the site list is the only place the error can come from.
      hbv_document({}, {}, {{"01", "01", text}}, {}, Table{});
    } catch (const Error&) {
      threw = true;
    }
    EXPECT_EQ(threw, !allowed) << "character " << c;
  }

  // The make list and the header must name their own element as well, not only the records.
  const std::string make_msg = error_of([] { hbv_document({}, {{"01", "\x1F"}}, {}, {}, Table{}); });
  EXPECT_NE(make_msg.find("<MakeCode>"), std::string::npos) << make_msg;
  const std::string header_msg = error_of([] { hbv_document({{"Year", "20\x0B"}}, {}, {}, {}, Table{}); });
  EXPECT_NE(header_msg.find("<Year>"), std::string::npos) << header_msg;
}

// A forbidden character in a text that several records share is reported for
// the first of them.
TEST(HbvDocument, ControlCharacterInASharedTextNamesTheFirstRecordWithIt) {
  Table rec;
  rec.add(Column::of_texts("Account", {"8000", "8100", "8200"}));
  // The first record holds a good text, so a message that merely named the first row of the table
  // would fail the check for 8100.
  rec.add(Column::of_texts("Site", {"01", "0\x01", "0\x01"}));
  const std::string msg = error_of([&] { hbv_document({}, {}, {}, {"Account", "Site"}, rec); });
  EXPECT_NE(msg.find("<Site>"), std::string::npos) << msg;
  EXPECT_NE(msg.find("8100"), std::string::npos) << msg;
}

TEST(HbvDocument, InfiniteAmountIsAnErrorNamingAccountAndElement) {
  Table rec = one_record();
  // The amounts before Period03 are finite or missing, so the message has to name the element that
  // actually holds the bad value.
  rec.at("Period03").mutable_doubles()[0] = -std::numeric_limits<double>::infinity();
  const std::string msg = error_of([&] { hbv_document(march_header(), {}, {}, march_elements(), rec); });
  EXPECT_NE(msg.find("infinite"), std::string::npos) << msg;
  EXPECT_NE(msg.find("<Period03>"), std::string::npos) << msg;
  EXPECT_NE(msg.find("8000"), std::string::npos) << msg;
}

TEST(HbvDocument, ManyRecordsKeepTheirOrder) {
  Table rec;
  Column acc("Account", ColumnKind::Text);
  Column amt("CumulatedYear", ColumnKind::Double);
  for (int i = 0; i < 1000; ++i) {
    acc.push_text(std::to_string(i));
    // Dividing by 100 cancels the conversion to cents, so record i shows i in both leaves,
    // provided rounding absorbs the error of the division.
    amt.push_double(i / 100.0);
  }
  rec.add(std::move(acc));
  rec.add(std::move(amt));
  const std::string doc = hbv_document({}, {}, {}, {"Account", "CumulatedYear"}, rec);
  std::size_t pos = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::string rec_text = "    <Record>\r\n      <Account>" + std::to_string(i) + "</Account>\r\n" +
                                 "      <CumulatedYear>" + std::to_string(i) + "</CumulatedYear>\r\n    </Record>\r\n";
    // Each search starts at the previous match, so a record that came too early would not be
    // found. The assertion ends the test at the first gap, since searching on from npos would fail
    // for every later record.
    pos = doc.find(rec_text, pos);
    ASSERT_NE(pos, std::string::npos) << "record " << i;
  }
}

}  // namespace
}  // namespace tarvek
