#include "output/report_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "output/atomic_file.h"
#include "table/error.h"
#include "table/names.h"
#include "test_support.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;

Column with_missing(Column c, std::initializer_list<std::size_t> rows) {
  for (std::size_t r : rows) c.set_missing(r);
  return c;
}

TEST(ReportCsv, WholeFileWithLabelAndEveryKind) {
  Table t;
  t.label = RowLabel{"Konto_Nr", {"8000", "8100", "0861"}};
  t.add(Column::of_texts("Konto_Nr_SKR51", {"01-01-8000-11-00-00", "", "1.5"}));
  t.add(with_missing(Column::of_doubles("CumulatedYear", {1234.5, 0.0, 250.0}), {1}));
  t.add(Column::of_doubles("Period01", {0.1 + 0.2, -0.0, 1e16}));
  t.add(with_missing(Column::of_flags("NW_Verkauf_1", {1, 0, 0}), {1}));
  t.add(Column::of_ints("Decimals", {2, -3, 0}));
  t.add(with_missing(Column::of_ints("Anzahl", {5, 0, -7}), {1}));

  const std::string expected =
      "Konto_Nr;Konto_Nr_SKR51;CumulatedYear;Period01;NW_Verkauf_1;Decimals;Anzahl\r\n"
      "8000;01-01-8000-11-00-00;1234,5;0,30000000000000004;True;2;5,0\r\n"
      "8100;;;-0,0;;-3;\r\n"
      "0861;1.5;250,0;1e+16;False;0;-7,0\r\n";
  EXPECT_EQ(report_csv_text(t, true), expected);

  // Without the label the same table loses exactly its first field per line.
  const std::string without =
      "Konto_Nr_SKR51;CumulatedYear;Period01;NW_Verkauf_1;Decimals;Anzahl\r\n"
      "01-01-8000-11-00-00;1234,5;0,30000000000000004;True;2;5,0\r\n"
      ";;-0,0;;-3;\r\n"
      "1.5;250,0;1e+16;False;0;-7,0\r\n";
  EXPECT_EQ(report_csv_text(t, false), without);
}

TEST(ReportCsv, MissingMarksWithoutAGapKeepWholeNumbers) {
  // A column may carry a mark per row with none set; it is not a gap.
  Column ints = Column::of_ints("n", {4, 5});
  ints.mutable_missing() = {0, 0};
  Table t;
  t.add(std::move(ints));
  EXPECT_EQ(report_csv_text(t, false), "n\r\n4\r\n5\r\n");
}

TEST(ReportCsv, MixedColumnWritesEachCellByItsKind) {
  Column mixed("Konto_Nr", ColumnKind::Int);
  mixed.push(Cell::of_int(3));
  mixed.push(Cell::of_text("x;y"));
  mixed.push(Cell::of_double(2.5));
  mixed.push(Cell::missing());
  mixed.push(Cell::of_flag(false));
  mixed.push(Cell::of_double(std::nan("")));
  ASSERT_EQ(mixed.kind(), ColumnKind::Mixed);
  Table t;
  t.add(std::move(mixed));
  EXPECT_EQ(report_csv_text(t, false), "Konto_Nr\r\n3\r\n\"x;y\"\r\n2,5\r\n\r\nFalse\r\n\r\n");
}

// Text cells are codes into a pool that columns taken from one another share;
// a text that needs quotes keeps them on every row and in every column, and a
// missing mark wins over the code stored under it.
TEST(ReportCsv, RepeatedAndSharedTexts) {
  Column account = Column::of_texts("Konto", {"a;b", "plain", "a;b", "q\"", "plain", "", "a;b"});
  account.set_missing(4);
  Column copy = account.take(std::vector<std::size_t>{6, Column::kNoRow, 3, 0, 1, 2, 5});
  copy.name = "Kopie";
  Table t;
  t.add(std::move(account));
  t.add(std::move(copy));
  EXPECT_EQ(report_csv_text(t, false),
            "Konto;Kopie\r\n"
            "\"a;b\";\"a;b\"\r\n"
            "plain;\r\n"
            "\"a;b\";\"q\"\"\"\r\n"
            "\"q\"\"\";\"a;b\"\r\n"
            ";plain\r\n"
            ";\"a;b\"\r\n"
            "\"a;b\";\r\n");
}

// A few rows taken from a column of many distinct texts keep the whole pool;
// their fields are the same as anywhere else.
TEST(ReportCsv, FewRowsOfALargePool) {
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back((i % 2 == 0 ? "t;" : "t") + std::to_string(i));
  const Column all = Column::of_texts("t", std::move(texts));
  Table t;
  t.add(all.take(std::vector<std::size_t>{1001, 1000, Column::kNoRow, 1000}));
  ASSERT_GT(t.columns[0].pool_size(), 500 * t.rows());
  EXPECT_EQ(report_csv_text(t, false), "t\r\nt1001\r\n\"t;1000\"\r\n\r\n\"t;1000\"\r\n");
}

// Numbers by column kind: whole numbers stay digits unless the column has a
// gap, then every cell is written as a double; doubles keep their exponent
// forms, NaN is empty, infinities are words.
TEST(ReportCsv, NumberColumns) {
  const double inf = std::numeric_limits<double>::infinity();
  Table t;
  t.add(Column::of_ints("whole", {12345678901234567, -100, 0, 7, 1}));
  t.add(with_missing(Column::of_ints("gap", {12345678901234567, -100, 0, 7, 1}), {3}));
  t.add(Column::of_doubles("amount", {1e-5, std::nan(""), -inf, inf, 17980.78}));
  t.add(with_missing(Column::of_doubles("sparse", {-0.0, 0.07, 1.5e16, 2.0, 5802.469999999999}), {3}));
  EXPECT_EQ(report_csv_text(t, false),
            "whole;gap;amount;sparse\r\n"
            "12345678901234567;1,2345678901234568e+16;1e-05;-0,0\r\n"
            "-100;-100,0;;0,07\r\n"
            "0;0,0;-inf;1,5e+16\r\n"
            "7;;inf;\r\n"
            "1;1,0;17980,78;5802,469999999999\r\n");
}

// Fields far longer than the guess the writer reserves for come out whole,
// also where every byte is a quote that doubles, on a line longer than the
// pieces a file is handed over in.
TEST(ReportCsv, LongFieldsOutgrowTheReservation) {
  const std::string long_text(300000, 'x'), long_quoted = long_text + ";" + long_text;
  const std::string quotes(700000, '"'), quotes_doubled(1400000, '"');
  Table t;
  t.add(Column::of_texts("t", {long_text, long_quoted, long_text, quotes}));
  t.add(Column::of_doubles("amount", {1.5, -2.0, 0.25, 3.0}));
  t.label = RowLabel{"key", {"a", quotes, "c", "d"}};
  const std::string expected = "t;amount\r\n" + long_text + ";1,5\r\n\"" + long_quoted + "\";-2,0\r\n" + long_text +
                               ";0,25\r\n\"" + quotes_doubled + "\";3,0\r\n";
  EXPECT_TRUE(report_csv_text(t, false) == expected);
  std::string pieces;
  stream_report_csv(t, true, [&](std::string_view piece) { pieces += piece; });
  EXPECT_TRUE(pieces == "key;t;amount\r\na;" + long_text + ";1,5\r\n\"" + quotes_doubled + "\";\"" + long_quoted +
                            "\";-2,0\r\nc;" + long_text + ";0,25\r\nd;\"" + quotes_doubled + "\";3,0\r\n");
}

// The file handed over piece by piece is the whole text, byte for byte.
TEST(ReportCsv, PieceByPieceGivesTheSameBytes) {
  std::vector<std::string> accounts;
  std::vector<double> amounts;
  for (int i = 0; i < 150000; ++i) {
    accounts.push_back(i % 5 == 0 ? "a;b\"" + std::to_string(i) : "01-01-" + std::to_string(i % 977));
    amounts.push_back(i * 0.37 - 99.0);
  }
  Table t;
  t.add(Column::of_texts("Konto", accounts));
  t.add(Column::of_doubles("Period01", amounts));
  t.label = RowLabel{"key", std::vector<std::string>(t.rows(), "k")};
  for (bool label : {false, true}) {
    const std::string whole = report_csv_text(t, label);
    ASSERT_GT(whole.size(), std::size_t{2} << 20);
    std::string pieces;
    stream_report_csv(t, label, [&](std::string_view piece) { pieces += piece; });
    EXPECT_TRUE(pieces == whole) << label;
  }
}

TEST(ReportCsv, QuotingRule) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {" a , b. ", " a , b. "},
      {"a;b", "\"a;b\""},
      {"q\"u", "\"q\"\"u\""},
      {"\"", "\"\"\"\""},
      {"a\rb", "\"a\rb\""},
      {"a\nb", "\"a\nb\""},
      {"a\r\nb", "\"a\r\nb\""},
      {"H\xE4ndler", "H\xE4ndler"},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

TEST(ReportCsv, QuotingAppliesToHeaderLabelAndCells) {
  Table t;
  t.label = RowLabel{"Konto;Nr", {"a\"b", "x\ny"}};
  t.add(Column::of_texts("Text\r", {"1;2", "ok"}));
  t.add(Column::of_doubles("amount", {1.0, -2.5}));
  EXPECT_EQ(report_csv_text(t, true),
            "\"Konto;Nr\";\"Text\r\";amount\r\n"
            "\"a\"\"b\";\"1;2\";1,0\r\n"
            "\"x\ny\";ok;-2,5\r\n");
}

TEST(ReportCsv, EmptyTableGivesTheHeaderAlone) {
  Table t;
  t.label = RowLabel{std::string(names::kDealerAccount), {}};
  t.add(Column::of_doubles("Period01", {}));
  t.add(Column::of_doubles("Period02", {}));
  EXPECT_EQ(report_csv_text(t, true), "Konto_Nr_H\xE4ndler;Period01;Period02\r\n");
  EXPECT_EQ(report_csv_text(t, false), "Period01;Period02\r\n");
}

TEST(ReportCsv, LatinOneBytesPassThrough) {
  Table t;
  t.label = RowLabel{std::string(names::kDealerAccount), {"01-\xE4\xFC"}};
  t.add(Column::of_texts(std::string(names::kCostCarrier), {"\xC4\xDF"}));
  const std::string text = report_csv_text(t, true);
  EXPECT_EQ(text, "Konto_Nr_H\xE4ndler;Kostentr\xE4ger\r\n01-\xE4\xFC;\xC4\xDF\r\n");
  EXPECT_EQ(static_cast<unsigned char>(text[10]), 0xE4u);
}

TEST(ReportCsv, LabelAskedButAbsentOrShortIsAnError) {
  Table t;
  t.add(Column::of_doubles("amount", {1.0}));
  EXPECT_THROW(report_csv_text(t, true), Error);
  t.label = RowLabel{"Konto_Nr", {}};
  EXPECT_THROW(report_csv_text(t, true), Error);
  EXPECT_EQ(report_csv_text(t, false), "amount\r\n1,0\r\n");
}

// A report written whole into its file, as the month's reports are staged.
void write_report_csv(const Table& table, const std::string& path, bool write_label) {
  write_file_atomically(path, [&](const TextSink& sink) { stream_report_csv(table, write_label, sink); });
}

TEST(ReportCsv, WriteReplacesTheFile) {
  const testing::ScratchFolder dir;
  const fs::path file = dir.path() / "debug_2023-03.csv";
  write_file_atomically(file.string(), "old content that is longer than the new one\r\n");
  Table t;
  t.label = RowLabel{"Konto_Nr", {"8000"}};
  t.add(Column::of_doubles("amount", {-1000.0}));
  write_report_csv(t, file.string(), true);
  EXPECT_EQ(testing::read_file(file), "Konto_Nr;amount\r\n8000;-1000,0\r\n");
  EXPECT_EQ(testing::entries(dir.path()), 1u);  // no temporary file left beside it
}

}  // namespace
}  // namespace tarvek
