#include "ledger/input_csv.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "table/error.h"
#include "table/names.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;

const double kInf = std::numeric_limits<double>::infinity();

template <class F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

struct Record {
  std::size_t line;
  std::vector<std::string> fields;
  bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Record& r) {
  os << "{line " << r.line << ":";
  for (const auto& f : r.fields) os << " [" << f << "]";
  return os << "}";
}

std::vector<Record> split(std::string_view bytes) {
  std::vector<Record> out;
  split_csv_records(bytes, "f.csv", [&](std::vector<std::string>& fields, std::size_t line) {
    out.push_back({line, fields});
  });
  return out;
}

// Each cell with its kind: an Int 1 and a Double 1.0 are different results here.
void expect_cells(const Column& col, const std::vector<Cell>& want) {
  ASSERT_EQ(col.size(), want.size()) << col.name;
  for (std::size_t r = 0; r < want.size(); ++r) {
    Cell got = col.cell(r);
    EXPECT_EQ(got.kind, want[r].kind) << col.name << " row " << r;
    EXPECT_TRUE(got == want[r]) << col.name << " row " << r << ": text [" << got.text << "] i " << got.i << " d "
                                << got.d;
  }
}

Cell T(std::string s) { return Cell::of_text(std::move(s)); }
Cell I(std::int64_t v) { return Cell::of_int(v); }
Cell D(double v) { return Cell::of_double(v); }
const Cell M = Cell::missing();

// ---- Splitting --------------------------------------------------------------

struct SplitCase {
  const char* what;
  std::string bytes;
  std::vector<Record> want;
};

TEST(SplitCsvRecords, Dialect) {
  const std::vector<SplitCase> cases = {
      {"CR LF", "a;b\r\n1;2\r\n", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
      {"LF, no line end at the end", "a;b\n1;2", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
      {"CR only", "a\r1;2\r\r3\r", {{1, {"a"}}, {2, {"1", "2"}}, {4, {"3"}}}},
      {"mixed line ends", "a\r\nb\nc\rd", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}, {4, {"d"}}}},
      {"blank lines skipped but counted", "\n \t\r\na\n\n\t\nb\n   ", {{3, {"a"}}, {6, {"b"}}}},
      {"separators only are a record", "h\n;;\n", {{1, {"h"}}, {2, {"", "", ""}}}},
      {"blanks before a separator are a record", "h\n  ;\n", {{1, {"h"}}, {2, {"  ", ""}}}},
      {"quoted separator and line breaks",
       "h\n\"x;y\";\"l1\r\nl2\nl3\";z\nnext\n",
       {{1, {"h"}}, {2, {"x;y", "l1\r\nl2\nl3", "z"}}, {5, {"next"}}}},
      {"blank line inside quotes belongs to the field", "\"a\n\n \"\nb", {{1, {"a\n\n "}}, {4, {"b"}}}},
      {"CR inside quotes", "\"a\rb\"\r\nc", {{1, {"a\rb"}}, {3, {"c"}}}},
      {"doubled quotes", "\"say \"\"hi\"\"\";\"\"\"\"\n", {{1, {"say \"hi\"", "\""}}}},
      {"quoted empty fields", "\"\";x;\"\"\n", {{1, {"", "x", ""}}}},
      {"quote inside an unquoted field is a character", "ab\"c;d\"\n", {{1, {"ab\"c", "d\""}}}},
      {"text after the closing quote", "\"ab\"cd;e\n", {{1, {"abcd", "e"}}}},
      {"a blank before a quote keeps the quotes", " \"a\";b\n", {{1, {" \"a\"", "b"}}}},
      {"Latin-1 bytes kept", "Konto_Nr_H\xE4ndler;\x80\xFF\n", {{1, {"Konto_Nr_H\xE4ndler", "\x80\xFF"}}}},
      {"empty input", "", {}},
      {"blank input", " \r\n\t\n\r", {}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(split(c.bytes), c.want) << c.what;
}

TEST(SplitCsvRecords, UnclosedQuoteNamesTheLineWhereTheRecordStarts) {
  EXPECT_EQ(error_of([] { split("h\n\nx;\"abc\nxyz"); }), "f.csv: line 3: quoted field not closed");
  EXPECT_EQ(error_of([] { split("\"a\"\""); }), "f.csv: line 1: quoted field not closed");
}

// ---- Reading files ------------------------------------------------------------

class InputCsvFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "input_csv_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  Table read(const std::string& bytes, std::size_t text_columns = 0) {
    InputOptions options;
    options.text_columns = text_columns;
    return read_input_csv(write("in.csv", bytes), options);
  }

  std::string dir_;
};

struct InferCase {
  const char* what;
  std::vector<std::string> fields;  // as written in the file
  ColumnKind kind;
  std::vector<Cell> want;
};

TEST_F(InputCsvFiles, InferredColumns) {
  const std::vector<InferCase> cases = {
      {"whole numbers", {"1", "-2", "+3", "0042"}, ColumnKind::Int, {I(1), I(-2), I(3), I(42)}},
      {"blanks around whole numbers", {" 7 ", "\t8\t", " -9"}, ColumnKind::Int, {I(7), I(8), I(-9)}},
      {"64-bit range edges",
       {"9223372036854775807", "-9223372036854775808"},
       ColumnKind::Int,
       {I(std::numeric_limits<std::int64_t>::max()), I(std::numeric_limits<std::int64_t>::min())}},
      {"beyond 64 bits", {"9223372036854775808", "1"}, ColumnKind::Double, {D(9223372036854775808.0), D(1.0)}},
      {"an empty cell makes doubles", {"1", ""}, ColumnKind::Double, {D(1.0), M}},
      {"all empty", {"", ""}, ColumnKind::Double, {M, M}},
      {"missing words only", {"NA", "null", "#N/A N/A"}, ColumnKind::Double, {M, M, M}},
      {"decimal comma and exponents",
       {"-1234,56", " 12,5 ", "1,5e3", ",5", "5,", "1E-2", "-2e+1", "3,e1", "1e5"},
       ColumnKind::Double,
       {D(-1234.56), D(12.5), D(1500.0), D(0.5), D(5.0), D(0.01), D(-20.0), D(30.0), D(100000.0)}},
      {"1,50 equals 1,5", {"1,50", "1,5"}, ColumnKind::Double, {D(1.5), D(1.5)}},
      {"infinities",
       {"inf", "-Infinity", " +INF\t", "iNfInItY"},
       ColumnKind::Double,
       {D(kInf), D(-kInf), D(kInf), D(kInf)}},
      {"quoted number and quoted empty", {"\"12\"", "\"\"", "3"}, ColumnKind::Double, {D(12.0), M, D(3.0)}},
      {"a point is no decimal mark", {"1", "1.5"}, ColumnKind::Text, {T("1"), T("1.5")}},
      {"thousands separator", {"1.234,56"}, ColumnKind::Text, {T("1.234,56")}},
      {"text column keeps numbers as written, missing stays missing",
       {" 1", "NA", "abc", ""},
       ColumnKind::Text,
       {T(" 1"), M, T("abc"), M}},
      {"blanks only are text", {"1", "  "}, ColumnKind::Text, {T("1"), T("  ")}},
      {"NaN and nan are missing, NAN is text", {"NaN", "nan", "NAN"}, ColumnKind::Text, {M, M, T("NAN")}},
  };
  for (const InferCase& c : cases) {
    std::string bytes = "k;v\r\n";
    for (const std::string& f : c.fields) bytes += "r;" + f + "\r\n";
    Table t = read(bytes, 1);
    ASSERT_EQ(t.cols(), 2u) << c.what;
    EXPECT_EQ(t.columns[1].kind(), c.kind) << c.what;
    expect_cells(t.columns[1], c.want);
  }
}

TEST_F(InputCsvFiles, NumberGrammarRejects) {
  // Each alone in an inferred column: not a number and not a missing word.
  for (std::string bad : {",", "e5", "1e", "1e+", ",e1", "1,2,3", "--1", "+-1", "1 2", "+", "-", "1,5 e3", "0x10",
                          "1_000", "in", "infinit", "infinityy", "+nan", " NA", "NA ", "na", "Null", "N/A N/A",
                          ",inf", "-,Infinity", "inf,"}) {
    Table t = read("k;v\nr;" + bad + "\n", 1);
    EXPECT_EQ(t.columns[1].kind(), ColumnKind::Text) << "[" << bad << "]";
    expect_cells(t.columns[1], {T(bad)});
  }
}

TEST_F(InputCsvFiles, EveryMissingWordIsMissing) {
  std::string bytes = "k;v\n";
  std::size_t n = 0;
  for (const char* w : {"#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND", "1.#QNAN", "<NA>",
                        "N/A", "NA", "NULL", "NaN", "n/a", "nan", "null"}) {
    bytes += std::string("r;") + w + "\n";
    ++n;
  }
  Table t = read(bytes, 1);
  EXPECT_EQ(t.columns[1].kind(), ColumnKind::Double);
  expect_cells(t.columns[1], std::vector<Cell>(n, M));
}

TEST_F(InputCsvFiles, TextColumnsKeepFieldsAsWritten) {
  Table t = read_translation_file(write("t.csv",
                                        "Konto_Nr_H\xE4ndler;Konto_Nr_SKR51;Marke;x\r\n"
                                        ";NA; 01;5\r\n"
                                        "\"a;b\"\r\n"));
  ASSERT_EQ(t.names(), (std::vector<std::string>{std::string(names::kDealerAccount), "Konto_Nr_SKR51", "Marke", "x"}));
  for (const Column& c : t.columns) {
    EXPECT_EQ(c.kind(), ColumnKind::Text) << c.name;
    EXPECT_FALSE(c.has_missing()) << c.name;
  }
  expect_cells(t.columns[0], {T(""), T("a;b")});
  expect_cells(t.columns[1], {T("NA"), T("")});
  expect_cells(t.columns[2], {T(" 01"), T("")});
  expect_cells(t.columns[3], {T("5"), T("")});
}

TEST_F(InputCsvFiles, TranslationFileInfersFromColumn201On) {
  auto line = [](const std::string& at200, const std::string& at201) {
    std::string s;
    for (int p = 1; p <= 199; ++p) s += ";";  // 199 empty fields, then the 200th
    return s + at200 + ";" + at201 + "\n";
  };
  std::string header;
  for (int p = 1; p <= 201; ++p) header += (p > 1 ? ";c" : "c") + std::to_string(p);
  Table t = read_translation_file(write("t.csv", header + "\n" + line("1,50", "1,50") + line("1,5", "1,5")));
  ASSERT_EQ(t.cols(), 201u);
  EXPECT_EQ(t.columns[0].kind(), ColumnKind::Text);
  expect_cells(t.columns[0], {T(""), T("")});
  EXPECT_EQ(t.columns[199].name, "c200");
  expect_cells(t.columns[199], {T("1,50"), T("1,5")});
  EXPECT_EQ(t.columns[200].name, "c201");
  EXPECT_EQ(t.columns[200].kind(), ColumnKind::Double);
  expect_cells(t.columns[200], {D(1.5), D(1.5)});
}

TEST_F(InputCsvFiles, BalanceFileAmountsAreAlwaysDouble) {
  Table t = read_balance_file(write("b.csv",
                                    "Bookkeep Period;Konto_Nr_H\xE4ndler;Debit Amount;Credit Amount;Debit Quantity;"
                                    "Credit Quantity;Extra\r\n"
                                    "202301;4711;100;-50;1;0;7\r\n"
                                    "202302;4712;200;-60;2;-0;8\r\n"));
  expect_cells(t.at("Bookkeep Period"), {T("202301"), T("202302")});
  expect_cells(t.at(names::kDealerAccount), {T("4711"), T("4712")});
  expect_cells(t.at(names::kDebitAmount), {D(100.0), D(200.0)});
  expect_cells(t.at(names::kCreditAmount), {D(-50.0), D(-60.0)});
  expect_cells(t.at(names::kDebitQuantity), {D(1.0), D(2.0)});
  expect_cells(t.at(names::kCreditQuantity), {D(0.0), D(0.0)});
  expect_cells(t.at("Extra"), {I(7), I(8)});
}

TEST_F(InputCsvFiles, HeaderNames) {
  EXPECT_EQ(read("a;;a;a.1;a;\n").names(),
            (std::vector<std::string>{"a", "Unnamed: 1", "a.1", "a.1.1", "a.2", "Unnamed: 5"}));
  EXPECT_EQ(read("a;a.1;a\n").names(), (std::vector<std::string>{"a", "a.1", "a.2"}));
  EXPECT_EQ(read("Unnamed: 1;\n").names(), (std::vector<std::string>{"Unnamed: 1", "Unnamed: 1.1"}));
  // Names are taken exactly as written, after blank lines.
  EXPECT_EQ(read("\r\n  \r\n A ;\"b;c\";\xE4\r\n").names(), (std::vector<std::string>{" A ", "b;c", "\xE4"}));
}

TEST_F(InputCsvFiles, ShapeOfRows) {
  // Trailing separators: one more column, unnamed and empty.
  Table trailing = read("x;y;\r\n1;2;\r\n");
  ASSERT_EQ(trailing.names(), (std::vector<std::string>{"x", "y", "Unnamed: 2"}));
  expect_cells(trailing.columns[0], {I(1)});
  expect_cells(trailing.columns[2], {M});

  // Header only: columns and no rows.
  Table header_only = read("a;b\r\n\r\n");
  EXPECT_EQ(header_only.cols(), 2u);
  EXPECT_EQ(header_only.rows(), 0u);

  // A short line gets empty trailing fields; a line of separators is a row.
  Table t = read("k;a;b\nr1\n;;\n\"q\";1\n", 1);
  ASSERT_EQ(t.rows(), 3u);
  expect_cells(t.columns[0], {T("r1"), T(""), T("q")});
  expect_cells(t.columns[1], {M, M, D(1.0)});
  expect_cells(t.columns[2], {M, M, M});
}

TEST_F(InputCsvFiles, LongLineIsAnErrorEvenOnTheFirstDataLine) {
  std::string p = write("long.csv", "k;v\n1;2;3\n2;3\n");
  EXPECT_EQ(error_of([&] { read_input_csv(p, {}); }), p + ": line 2: expected 2 fields, found 3");

  // Blank lines count; a record spread over lines is named by its first line.
  p = write("long2.csv", "k;v\n\n1;2\r\n\r\n\"x\ny\";2;3;4\n");
  EXPECT_EQ(error_of([&] { read_input_csv(p, {}); }), p + ": line 5: expected 2 fields, found 4");

  p = write("long3.csv", "Konto_Nr_H\xE4ndler;Bookkeep Period\n4711;202301;5\n");
  EXPECT_EQ(error_of([&] { read_balance_file(p); }), p + ": line 2: expected 2 fields, found 3");
}

TEST_F(InputCsvFiles, FileErrors) {
  std::string empty = write("empty.csv", "");
  EXPECT_EQ(error_of([&] { read_translation_file(empty); }), empty + ": no columns (the file is empty or blank)");
  std::string blank = write("blank.csv", " \r\n\t\n\n");
  EXPECT_EQ(error_of([&] { read_balance_file(blank); }), blank + ": no columns (the file is empty or blank)");

  std::string absent = dir_ + "/absent.csv";
  EXPECT_EQ(error_of([&] { read_translation_file(absent); }), absent + ": cannot read: No such file or directory");
  EXPECT_EQ(error_of([&] { read_translation_file(dir_); }), dir_ + ": cannot read: Is a directory");

  std::string open_quote = write("q.csv", "a;b\n\"1;2\n");
  EXPECT_EQ(error_of([&] { read_translation_file(open_quote); }), open_quote + ": line 2: quoted field not closed");
}

// ---- Joining balance files ----------------------------------------------------

Column col_with(std::string name, ColumnKind kind, const std::vector<Cell>& cells) {
  Column c(std::move(name), kind);
  for (const Cell& x : cells) c.push(x);
  return c;
}

TEST(JoinBalanceTables, ColumnUnionAndRowOrder) {
  std::string K(names::kDealerAccount), P(names::kBookkeepPeriod), A(names::kDebitAmount);
  Table a, b, c;
  a.columns = {Column::of_texts(K, {"a1", "a2"}), Column::of_texts(P, {"p1", "p2"}), Column::of_doubles(A, {1.0, 2.0})};
  b.columns = {Column::of_texts(P, {"p3"}), Column::of_texts(K, {"b1"}), Column::of_ints("Extra", {9}),
               Column::of_doubles(A, {3.0})};
  c.columns = {Column::of_texts(K, {"c1"}), Column::of_texts(P, {"p4"}), Column::of_doubles(A, {4.0}),
               Column::of_texts("Note", {"n"})};
  Table j = join_balance_tables({a, b, c});
  ASSERT_EQ(j.names(), (std::vector<std::string>{K, P, A, "Extra", "Note"}));
  ASSERT_EQ(j.rows(), 4u);
  expect_cells(j.at(K), {T("a1"), T("a2"), T("b1"), T("c1")});
  expect_cells(j.at(P), {T("p1"), T("p2"), T("p3"), T("p4")});
  expect_cells(j.at(A), {D(1.0), D(2.0), D(3.0), D(4.0)});
  EXPECT_EQ(j.at("Extra").kind(), ColumnKind::Double);
  expect_cells(j.at("Extra"), {M, M, D(9.0), M});
  EXPECT_EQ(j.at("Note").kind(), ColumnKind::Text);
  expect_cells(j.at("Note"), {M, M, M, T("n")});
}

struct JoinCase {
  const char* what;
  std::string name;
  std::optional<Column> first, second;  // nullopt: the file lacks the column
  ColumnKind kind;
  std::vector<Cell> want;
};

TEST(JoinBalanceTables, KindsAfterTheJoin) {
  Column dbl_missing_first = col_with("c", ColumnKind::Double, {M, D(1.5)});
  const std::vector<JoinCase> cases = {
      {"int everywhere", "c", Column::of_ints("c", {1}), Column::of_ints("c", {2}), ColumnKind::Int, {I(1), I(2)}},
      {"int and double", "c", Column::of_ints("c", {1}), Column::of_doubles("c", {2.5}), ColumnKind::Double,
       {D(1.0), D(2.5)}},
      {"int and absent", "c", Column::of_ints("c", {1}), std::nullopt, ColumnKind::Double, {D(1.0), M}},
      {"absent and int", "c", std::nullopt, Column::of_ints("c", {2}), ColumnKind::Double, {M, D(2.0)}},
      {"text and absent", "c", Column::of_texts("c", {"x"}), std::nullopt, ColumnKind::Text, {T("x"), M}},
      {"absent and text", "c", std::nullopt, Column::of_texts("c", {"y"}), ColumnKind::Text, {M, T("y")}},
      {"int and text", "c", Column::of_ints("c", {1}), Column::of_texts("c", {"y"}), ColumnKind::Mixed, {I(1), T("y")}},
      {"all-missing double and text", "c", col_with("c", ColumnKind::Double, {M}), Column::of_texts("c", {"y"}),
       ColumnKind::Mixed, {M, T("y")}},
      {"text with missing and double", "c", col_with("c", ColumnKind::Text, {M}), Column::of_doubles("c", {2.5}),
       ColumnKind::Mixed, {M, D(2.5)}},
      {"amount of whole numbers", std::string(names::kDebitAmount), Column::of_ints("", {1}), Column::of_ints("", {2}),
       ColumnKind::Double, {D(1.0), D(2.0)}},
      {"missing marks only in the first", "c", dbl_missing_first, Column::of_doubles("c", {2.0}), ColumnKind::Double,
       {M, D(1.5), D(2.0)}},
      {"missing marks only in the second", "c", Column::of_doubles("c", {2.0}), dbl_missing_first, ColumnKind::Double,
       {D(2.0), M, D(1.5)}},
  };
  for (const JoinCase& c : cases) {
    std::vector<Table> tables;
    for (const std::optional<Column>& part : {c.first, c.second}) {
      Table t;
      std::size_t rows = part ? part->size() : 1;
      t.columns.push_back(Column::of_texts("K", std::vector<std::string>(rows, "k")));
      if (part) {
        Column col = *part;
        col.name = c.name;
        t.columns.push_back(std::move(col));
      }
      tables.push_back(std::move(t));
    }
    Table j = join_balance_tables(std::move(tables));
    ASSERT_EQ(j.names(), (std::vector<std::string>{"K", c.name})) << c.what;
    EXPECT_EQ(j.columns[1].kind(), c.kind) << c.what;
    expect_cells(j.columns[1], c.want);
  }
}

TEST_F(InputCsvFiles, ReadBalanceRowsReadsAndJoinsInListOrder) {
  std::string first = write("GuV_Bilanz_Salden_2.csv",
                            "Konto_Nr_H\xE4ndler;Bookkeep Period;Debit Amount;Credit Amount\r\n"
                            "4711;202301;100;-50,5\r\n");
  std::string second = write("GuV_Bilanz_Salden_1.csv",
                             "Bookkeep Period;Konto_Nr_H\xE4ndler;Credit Amount;Debit Amount;Note\n"
                             "202302;4712;-1;2;hello\n"
                             "202303;4713;;3;\n");
  Table j = read_balance_rows({first, second});
  ASSERT_EQ(j.names(), (std::vector<std::string>{std::string(names::kDealerAccount), "Bookkeep Period", "Debit Amount",
                                                 "Credit Amount", "Note"}));
  expect_cells(j.at(names::kDealerAccount), {T("4711"), T("4712"), T("4713")});
  expect_cells(j.at(names::kBookkeepPeriod), {T("202301"), T("202302"), T("202303")});
  expect_cells(j.at(names::kDebitAmount), {D(100.0), D(2.0), D(3.0)});
  expect_cells(j.at(names::kCreditAmount), {D(-50.5), D(-1.0), M});
  EXPECT_EQ(j.at("Note").kind(), ColumnKind::Text);
  expect_cells(j.at("Note"), {M, T("hello"), M});

  EXPECT_EQ(error_of([] { read_balance_rows({}); }), "no balance file data/GuV_Bilanz_Salden*.csv: nothing to join");
  EXPECT_EQ(error_of([&] { read_balance_rows({first, dir_ + "/gone.csv"}); }),
            dir_ + "/gone.csv: cannot read: No such file or directory");
}

// ---- Listing balance files ------------------------------------------------------

TEST_F(InputCsvFiles, ListBalanceFilesMatchesWithoutRegardToCase) {
  std::string data = dir_ + "/data";
  fs::create_directory(data);
  const std::vector<std::string> matching = {"GuV_Bilanz_Salden_2023.csv", "guv_bilanz_salden.CSV",
                                             "GUV_BILANZ_SALDEN_x.Csv", "GuV_Bilanz_Salden.csv"};
  for (const std::string& n : matching) std::ofstream(data + "/" + n) << "x";
  for (const char* n : {"GuV_Bilanz_Salden.csv.bak", "Other.csv", "GuV_Bilanz_Saldenx.txt", "xGuV_Bilanz_Salden.csv",
                        "GuV_Bilanz_Salde.csv", "GuV_Bilanz_Salden.cs"})
    std::ofstream(data + "/" + n) << "x";

  std::vector<std::string> got = list_balance_files(data);

  // The file system's own order, unsorted.
  std::vector<std::string> listed;
  for (const auto& e : fs::directory_iterator(data)) {
    std::string n = e.path().filename().string();
    if (std::find(matching.begin(), matching.end(), n) != matching.end()) listed.push_back(data + "/" + n);
  }
  EXPECT_EQ(got, listed);
  std::vector<std::string> want;
  for (const std::string& n : matching) want.push_back(data + "/" + n);
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);

  EXPECT_TRUE(list_balance_files(dir_ + "/no_such_folder").empty());
}

}  // namespace
}  // namespace tarvek

namespace tarvek {
namespace {

// Files are read in pieces: whatever the piece size, records that straddle
// two pieces (a CR LF split in the middle, a quote escaped across the cut, a
// quoted line break) read the same, and errors name the same line.
TEST_F(InputCsvFiles, PiecesOfAnySizeReadTheSame) {
  const std::string bytes =
      "a;b;\"c\"\"d\"\r\n"
      "\r\n"
      "x1;\"multi\r\nline;\"\"quoted\"\"\";1,5\r"
      "x2;;2\n"
      "  \t \n"
      "\"\"\"\";\"\";-3e2\r\n"
      "x4;\"a\"tail;inf\r\n"
      "x5;plain;7";
  const std::string path = write("pieces.csv", bytes);
  InputOptions options;
  options.text_columns = 2;
  const Table whole = read_input_csv(path, options);
  ASSERT_EQ(whole.rows(), 5u);
  EXPECT_EQ(whole.columns[1].text(0), "multi\r\nline;\"quoted\"");
  EXPECT_EQ(whole.columns[2].doubles()[4], 7.0);

  const std::string bad = write("bad.csv", bytes + "\r\n\"x\ny\";1;2;3\r\n");
  for (std::size_t size = 1; size <= 64; ++size) {
    SCOPED_TRACE(size);
    set_read_buffer_size(size);
    const Table t = read_input_csv(path, options);
    ASSERT_EQ(t.rows(), whole.rows());
    ASSERT_EQ(t.names(), whole.names());
    for (std::size_t c = 0; c < t.cols(); ++c)
      for (std::size_t r = 0; r < t.rows(); ++r) EXPECT_EQ(t.columns[c].cell(r), whole.columns[c].cell(r));
    EXPECT_EQ(error_of([&] { read_input_csv(bad, options); }), bad + ": line 10: expected 3 fields, found 4");
  }
  set_read_buffer_size(1u << 20);
}

}  // namespace
}  // namespace tarvek

namespace tarvek {
namespace {

// Files with the columns of the rows read so far are read straight into
// them; the result is the same as joining every file's own table, also when
// a later file turns an amount column into texts.
TEST_F(InputCsvFiles, ReadingOntoTheRowsEqualsJoiningEveryFile) {
  const std::string header = "Konto_Nr_H\xE4ndler;Bookkeep Period;Debit Amount;Credit Amount;Debit Quantity;Credit Quantity\r\n";
  std::vector<std::string> paths = {
      write("GuV_Bilanz_Salden_1.csv", header + "A;202301;1,5;-1;0;0\r\nB;202302;;2;1;0\r\n"),
      write("GuV_Bilanz_Salden_2.csv", header + "A;202303;3;-0,25;0;1\r\n"),
      write("GuV_Bilanz_Salden_3.csv", header + "C;202304;1.234,56;0;0;0\r\nA;202305;4;0;0;0\r\n"),
      write("GuV_Bilanz_Salden_4.csv", header + "D;202306;5;0;NA;0\r\n"),
  };
  std::vector<Table> tables;
  for (const std::string& p : paths) tables.push_back(read_balance_file(p));
  const Table joined = join_balance_tables(std::move(tables));
  std::vector<std::size_t> rows_per_file;
  const Table read = read_balance_rows(paths, &rows_per_file);
  EXPECT_EQ(rows_per_file, (std::vector<std::size_t>{2, 1, 2, 1}));
  ASSERT_EQ(read.names(), joined.names());
  ASSERT_EQ(read.rows(), 6u);
  for (std::size_t c = 0; c < read.cols(); ++c) {
    EXPECT_EQ(read.columns[c].kind(), joined.columns[c].kind()) << read.columns[c].name;
    for (std::size_t r = 0; r < read.rows(); ++r) EXPECT_EQ(read.columns[c].cell(r), joined.columns[c].cell(r));
  }
  EXPECT_EQ(read.at("Debit Amount").kind(), ColumnKind::Mixed);
  EXPECT_TRUE(read.at("Debit Quantity").is_missing(5));
}

}  // namespace
}  // namespace tarvek
