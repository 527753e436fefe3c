/*
 * Writes small semicolon-separated files into a folder made for the test, reads them back and
 * checks column kinds, cells, names and error texts. The fixture's read helper covers cases that
 * need just bytes and a count of leading text columns; tests that need a path in an error message,
 * two files at once or other options call write themselves. Cells are compared through
 * expect_cells, which also checks the kind, so an Int 1 does not pass for a Double 1.0.
 */
#include "ledger/input_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "input_files.h"
#include "ledger/balance_rows.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {
namespace {

using testing::D;
using testing::error_of;
using testing::expect_cells;
using testing::I;
using testing::M;
using testing::T;

const double kInf = std::numeric_limits<double>::infinity();

class InputCsvFiles : public testing::InputFiles {
 protected:
  // Each call writes to the same in.csv, so a test that needs two files side by side must name
  // them itself through write. With text_columns left at 0 the kind of every column is inferred,
  // the first included.
  Table read(const std::string& bytes, std::size_t text_columns = 0) {
    InputOptions options;
    options.text_columns = text_columns;
    return read_input_csv(write("in.csv", bytes), options);
  }
};

// want holds one cell per entry of fields, since expect_cells stops when the sizes differ.
struct InferCase {
  const char* what;
  std::vector<std::string> fields;  // as written in the file
  ColumnKind kind;
  std::vector<Cell> want;
};

// The kind belongs to the whole column, so one field can change how its neighbours come back.
// 9223372036854775808 is one past the 64-bit maximum and turns the 1 below it into 1.0; an empty
// cell does the same to whole numbers. A single text field makes the column Text, and the numbers
// beside it return as written, blanks included.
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
    // Column k puts an r on each row, so an empty field under test gives the line "r;" and not a
    // blank line, which would be skipped. Reading with one text column leaves k out of the
    // inference, and v at index 1 is the column under test.
    std::string bytes = "k;v\r\n";
    for (const std::string& f : c.fields) bytes += "r;" + f + "\r\n";
    Table t = read(bytes, 1);
    // Stops before columns[1] is touched if the header did not give two columns.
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
    // The field is the column's sole value, so nothing else can be the cause of a Text result.
    // Comparing with T(bad) also shows that blanks survive, as in " NA", which is neither trimmed
    // nor taken as the missing word NA.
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
    // Counts the words as they are added, so the expected cells follow the list when a word is
    // added or removed.
    ++n;
  }
  Table t = read(bytes, 1);
  // A column in which no number was seen still comes back as Double, with all its cells missing.
  EXPECT_EQ(t.columns[1].kind(), ColumnKind::Double);
  expect_cells(t.columns[1], std::vector<Cell>(n, M));
}

TEST_F(InputCsvFiles, TextColumnsKeepFieldsAsWritten) {
  // The last line has one field for four columns, and the other three are filled with empty text.
  // Its quoted semicolon belongs to the value and does not split the field.
  Table t = read_translation_file(write("t.csv",
                                        "Konto_Nr_H\xE4ndler;Konto_Nr_SKR51;Marke;x\r\n"
                                        ";NA; 01;5\r\n"
                                        "\"a;b\"\r\n"));
  ASSERT_EQ(t.names(), (std::vector<std::string>{std::string(names::kDealerAccount), "Konto_Nr_SKR51", "Marke", "x"}));
  // In a column read as text from the start, NA and an empty field are values. This differs from a
  // column that becomes Text by inference, where both stay missing.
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
  // Builds a line whose last two fields sit at positions 200 and 201, the two sides of the border
  // between text and inferred columns.
  auto line = [](const std::string& at200, const std::string& at201) {
    std::string s;
    for (int p = 1; p <= 199; ++p) s += ";";  // 199 empty fields, then the 200th
    return s + at200 + ";" + at201 + "\n";
  };
  std::string header;
  for (int p = 1; p <= 201; ++p) header += (p > 1 ? ";c" : "c") + std::to_string(p);
  // Both columns get the same spellings, 1,50 and 1,5. Index 199 must keep them apart as text,
  // while index 200 must read both as 1.5, so a border shifted by one column fails on either side.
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

TEST_F(InputCsvFiles, HeaderNames) {
  // Positions count from 0 and a suffix that is taken is passed over. The second a becomes a.1, so
  // the a.1 written at position 3 has to become a.1.1, and the last a becomes a.2. Empty names at
  // positions 1 and 5 turn into Unnamed: 1 and Unnamed: 5.
  EXPECT_EQ(read("a;;a;a.1;a;\n").names(),
            (std::vector<std::string>{"a", "Unnamed: 1", "a.1", "a.1.1", "a.2", "Unnamed: 5"}));
  // A name written in the header counts as taken when a repeat is numbered: the second a skips a.1
  // and gets a.2.
  EXPECT_EQ(read("a;a.1;a\n").names(), (std::vector<std::string>{"a", "a.1", "a.2"}));
  // The name made up for the empty field at position 1 is already in the header, so it gets a
  // suffix like any other repeat.
  EXPECT_EQ(read("Unnamed: 1;\n").names(), (std::vector<std::string>{"Unnamed: 1", "Unnamed: 1.1"}));
  // Names are taken exactly as written, after blank lines.
  EXPECT_EQ(read("\r\n  \r\n A ;\"b;c\";\xE4\r\n").names(), (std::vector<std::string>{" A ", "b;c", "\xE4"}));
}

TEST_F(InputCsvFiles, ShapeOfRows) {
  // Trailing separators: one more column, unnamed and empty.
  Table trailing = read("x;y;\r\n1;2;\r\n");
  ASSERT_EQ(trailing.names(), (std::vector<std::string>{"x", "y", "Unnamed: 2"}));
  // The empty third column does not affect this one: x stays Int.
  expect_cells(trailing.columns[0], {I(1)});
  expect_cells(trailing.columns[2], {M});

  // Header only: columns and no rows.
  Table header_only = read("a;b\r\n\r\n");
  EXPECT_EQ(header_only.cols(), 2u);
  EXPECT_EQ(header_only.rows(), 0u);

  // A short line gets empty trailing fields; a line of separators is a row.
  Table t = read("k;a;b\nr1\n;;\n\"q\";1\n", 1);
  // The line "r1" and the line ";;" both count as rows. In column a they are missing, which is why
  // the 1 of the last row comes back as 1.0.
  ASSERT_EQ(t.rows(), 3u);
  expect_cells(t.columns[0], {T("r1"), T(""), T("q")});
  expect_cells(t.columns[1], {M, M, D(1.0)});
  expect_cells(t.columns[2], {M, M, M});
}

// Columns that meet their first text on different rows: the rows before
// each one's first text are read again, the rest come from the first pass.
TEST_F(InputCsvFiles, ColumnsTurningTextOnDifferentRows) {
  // Column b has text on its first row, a on the fourth and c on the sixth. Earlier fields must
  // return as spelled in the file, " 2 " with its blanks and -0 with its sign, not as a number
  // printed again. The blank line after r2 is no row in either pass, or the fields would land one
  // row off.
  const Table t = read(
      "k;a;b;c\r\n"
      "r1;1;x;1,5\r\n"
      "r2; 2 ;NA;2\r\n"
      "\r\n"
      "r3;\"3\";\"y;z\";-0\r\n"
      "r4;text;4;NA\r\n"
      "r5;NA\r\n"
      "r6;5,0;;late\r\n"
      "r7;6;7;8\r\n",
      1);
  ASSERT_EQ(t.rows(), 7u);
  expect_cells(t.columns[1], {T("1"), T(" 2 "), T("3"), T("text"), M, T("5,0"), T("6")});
  expect_cells(t.columns[2], {T("x"), M, T("y;z"), T("4"), M, M, T("7")});
  expect_cells(t.columns[3], {T("1,5"), T("2"), T("-0"), M, M, T("late"), T("8")});
}

// Columns left unbuilt are read past: the table holds the others, in file
// order and as they would be read; the names hold every column; a required
// column is built whatever `builds` says; a record longer than the header
// still fails.
TEST_F(InputCsvFiles, ColumnsNotBuiltAreReadPast) {
  InputOptions options;
  // The two text columns are counted in the file, here note and k, not among the columns built. If
  // they were counted among those built, b would come back as Text and not Int.
  options.text_columns = 2;
  options.required = {"k"};
  options.builds = [](std::string_view name) { return name == "b" || name == "d"; };
  const std::string p = write("some.csv", "note;k;a;b;c;d\r\nx;r1;1;2;text;1,5\r\ny;r2;;3;NA\r\nz;r3;x;4;5;6\r\n");
  std::vector<std::string> names;
  const Table t = read_input_csv(p, options, &names);
  EXPECT_EQ(names, (std::vector<std::string>{"note", "k", "a", "b", "c", "d"}));
  ASSERT_EQ(t.names(), (std::vector<std::string>{"k", "b", "d"}));
  expect_cells(t.at("k"), {T("r1"), T("r2"), T("r3")});
  expect_cells(t.at("b"), {I(2), I(3), I(4)});
  expect_cells(t.at("d"), {D(1.5), M, D(6.0)});

  const std::string longer = write("longer.csv", "k;a;b\nr1;1;2\nr2;1;2;3\n");
  EXPECT_EQ(error_of([&] { read_input_csv(longer, options); }),
            testing::shown(longer) + ": line 3: expected 3 fields, found 4");
}

TEST_F(InputCsvFiles, LongLineIsAnErrorEvenOnTheFirstDataLine) {
  std::string p = write("long.csv", "k;v\n1;2;3\n2;3\n");
  EXPECT_EQ(error_of([&] { read_input_csv(p, {}); }), testing::shown(p) + ": line 2: expected 2 fields, found 3");

  // Blank lines count; a record spread over lines is named by its first line.
  p = write("long2.csv", "k;v\n\n1;2\r\n\r\n\"x\ny\";2;3;4\n");
  EXPECT_EQ(error_of([&] { read_input_csv(p, {}); }), testing::shown(p) + ": line 5: expected 2 fields, found 4");

  p = write("long3.csv", "Konto_Nr_H\xE4ndler;Bookkeep Period\n4711;202301;5\n");
  EXPECT_EQ(error_of([&] { read_balance_file(p); }), testing::shown(p) + ": line 2: expected 2 fields, found 3");
}

TEST_F(InputCsvFiles, FileErrors) {
  std::string empty = write("empty.csv", "");
  EXPECT_EQ(error_of([&] { read_translation_file(empty); }), testing::shown(empty) + ": no columns (the file is empty or blank)");
  // Lines of blanks or tabs count as blank, so no header is found and the message is that of an
  // empty file.
  std::string blank = write("blank.csv", " \r\n\t\n\n");
  EXPECT_EQ(error_of([&] { read_balance_file(blank); }), testing::shown(blank) + ": no columns (the file is empty or blank)");

  std::string absent = dir_ + "/absent.csv";
  // The words after "cannot read: " are the system's own text for the error, here and for the
  // folder below.
  EXPECT_EQ(error_of([&] { read_translation_file(absent); }), testing::shown(absent) + ": cannot read: No such file or directory");
  EXPECT_EQ(error_of([&] { read_translation_file(dir_); }), testing::shown(dir_) + ": cannot read: Is a directory");

  std::string open_quote = write("q.csv", "a;b\n\"1;2\n");
  EXPECT_EQ(error_of([&] { read_translation_file(open_quote); }), testing::shown(open_quote) + ": line 2: quoted field not closed");
}

// Files are read in pieces: whatever the piece size, records that straddle
// two pieces (a CR LF split in the middle, a quote escaped across the cut, a
// quoted line break) read the same, and errors name the same line.
TEST_F(InputCsvFiles, PiecesOfAnySizeReadTheSame) {
  // Mixes CR LF, a lone CR and a lone LF as record ends, two blank lines, doubled quotes, text
  // after a closing quote and a last record without a line end. That makes five rows.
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
  // Shows that the last record, which has no line break after it, is not lost.
  EXPECT_EQ(whole.columns[2].doubles()[4], 7.0);

  const std::string bad = write("bad.csv", bytes + "\r\n\"x\ny\";1;2;3\r\n");
  // A size of 1 asks for a cut after each byte, and even 64 is less than the 97 bytes of
  // pieces.csv.
  for (std::size_t size = 1; size <= 64; ++size) {
    SCOPED_TRACE(size);
    options.read_buffer_bytes = size;
    const Table t = read_input_csv(path, options);
    ASSERT_EQ(t.rows(), whole.rows());
    ASSERT_EQ(t.names(), whole.names());
    for (std::size_t c = 0; c < t.cols(); ++c)
      for (std::size_t r = 0; r < t.rows(); ++r) EXPECT_EQ(t.columns[c].cell(r), whole.columns[c].cell(r));
    // The lone CR and the break inside quotes count as line ends, while a CR LF counts once even
    // when cut in two. Counting it twice would move the number away from 10.
    EXPECT_EQ(error_of([&] { read_input_csv(bad, options); }), testing::shown(bad) + ": line 10: expected 3 fields, found 4");
  }
}

}  // namespace
}  // namespace tarvek
