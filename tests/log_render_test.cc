/*
 * Builds small tables in code, renders them to text and compares the result down to each blank, so
 * a change of width, gap or alignment shows. Expected text is put together from sp and joined,
 * while lines_of takes long output apart so that single lines can be checked. The row-limit tests
 * get their tables from counted or fill one by hand, and the last two tests check the renderers
 * for single numbers and lists of names.
 */
#include "table/log_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tarvek {
namespace {

// Writing runs of blanks as counts lets the expected widths be worked out: a gap of two plus the
// fill of the cell.
std::string sp(std::size_t n) { return std::string(n, ' '); }

// Splits at line feeds. An empty text gives no lines at all.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) out.push_back(line);
  // getline reports nothing after a final line feed, so the empty last piece is added here: "a\n"
  // gives two entries and "a" gives one. A stray line end in the output thus changes the count.
  if (!text.empty() && text.back() == '\n') out.emplace_back();
  return out;
}

// Puts a line feed between lines and none after the last, as render_table ends its text without
// one.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

// Labels are aligned left and columns right, with two blanks between. The label column is 9 wide
// from LONGLABEL and amount is 7 wide from 1234.50, so Konto is followed by 4 + 2 + 1 = 7 blanks.
TEST(LogRender, LabelledTableOfEveryColumnKind) {
  Table t;
  t.label = RowLabel{"Konto", {"X1", "LONGLABEL"}};
  t.add(Column::of_doubles("amount", {1234.5, -0.01}));
  t.add(Column::of_ints("n", {7, -12}));
  t.add(Column::of_flags("ok", {1, 0}));
  Column txt("txt", ColumnKind::Text);
  txt.push_text("a");
  txt.push_missing();
  t.add(txt);

  EXPECT_EQ(render_table(t), joined({
                                 "Konto" + sp(7) + "amount" + sp(4) + "n" + sp(5) + "ok" + sp(2) + "txt",
                                 "X1" + sp(9) + "1234.50" + sp(4) + "7" + sp(3) + "True" + sp(4) + "a",
                                 "LONGLABEL" + sp(4) + "-0.01" + sp(2) + "-12" + sp(2) + "False" + sp(3) + "NA",
                             }));
}

TEST(LogRender, ColumnAxisJoinsTheLabelHeader) {
  Table t;
  t.label = RowLabel{"Konto_Nr_SKR51", {"1"}};
  t.add(Column::of_doubles("Period01", {2.0}));
  // The joined header is 21 characters wide, so the label 1 takes 20 blanks of fill. The cell 2.00
  // then stands after the gap of two and four more blanks, under the 8 characters of Period01.
  EXPECT_EQ(render_table(t, {}, "period"),
            "Konto_Nr_SKR51/period  Period01\n"
            "1" + sp(20) + "      2.00");
}

TEST(LogRender, PositionsMixedCellsAndLineBreaksInTexts) {
  Table t;
  // Pushing cells of other kinds into an Int column makes it Mixed, and each cell is then shown by
  // its own kind: 1.5 gets two decimals, the flag becomes True.
  Column m("m", ColumnKind::Int);
  m.push(Cell::of_int(5));
  m.push(Cell::of_text("abc"));
  m.push(Cell::of_double(1.5));
  m.push(Cell::of_flag(true));
  m.push_missing();
  ASSERT_EQ(m.kind(), ColumnKind::Mixed);
  t.add(m);
  // Each line-break character becomes one blank, so CR LF leaves two, and a row stays on one line.
  t.add(Column::of_texts("t", {"a\nb", "c\r\nd", "", "e", "f"}));

  // No label: the positions stand in, under an empty header; the empty text
  // is a value and shows as blanks, not as NA.
  EXPECT_EQ(render_table(t), joined({
                                 sp(6) + "m" + sp(5) + "t",
                                 "0" + sp(5) + "5" + sp(3) + "a b",
                                 "1" + sp(3) + "abc" + sp(2) + "c  d",
                                 "2  1.50" + sp(6),
                                 "3  True" + sp(5) + "e",
                                 "4" + sp(4) + "NA" + sp(5) + "f",
                             }));
}

// The sign survives rounding to zero: -0.001 shows as -0.00. Infinities are written as words and a
// NaN as NA.
TEST(LogRender, FixedDecimalsRoundLikePrintf) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    const char* text;
  };
  // 0.005 is stored a hair above, 2.675 and 1.005 a hair below the halfway point.
  const Case cases[] = {
      {0.0, "0.00"},     {-0.0, "-0.00"},      {-0.001, "-0.00"},  {0.005, "0.01"},
      {2.675, "2.67"},   {1.005, "1.00"},      {1234.5, "1234.50"}, {-12345.678, "-12345.68"},
      {-1e20, "-100000000000000000000.00"}, {inf, "inf"}, {-inf, "-inf"}, {std::nan(""), "NA"},
  };
  for (const Case& c : cases) {
    Table t;
    t.label = RowLabel{"k", {"r"}};
    t.add(Column::of_doubles("x", {c.x}));
    std::string cell = c.text;
    std::size_t w = std::max<std::size_t>(cell.size(), 1);
    // Both lines must end at the same place. For 0.01 the width is 4, so x follows 5 blanks and
    // the cell follows 2.
    std::string expected = "k" + sp(2 + w - 1) + "x\nr" + sp(2 + w - cell.size()) + cell;
    EXPECT_EQ(render_table(t), expected) << c.text;
  }
}

TEST(LogRender, DecimalsFollowTheSettings) {
  Table t;
  t.label = RowLabel{"k", {"r"}};
  t.add(Column::of_doubles("x", {1234.5}));
  EXPECT_EQ(render_table(t, RenderSettings{500, 3}), "k" + sp(9) + "x\nr  1234.500");
  // 1234.5 is held exactly, so this is a true tie and goes to the even 1234. Without decimals the
  // point is dropped too.
  EXPECT_EQ(render_table(t, RenderSettings{500, 0}), "k" + sp(5) + "x\nr  1234");
}

TEST(LogRender, LabelOnlyTableHasNoPadding) {
  Table t;
  t.label = RowLabel{"k", {"a", "bbb"}};
  // With no column to follow, the labels are not filled up to the width of bbb.
  EXPECT_EQ(render_table(t), "k\na\nbbb");
}

TEST(LogRender, TableWithoutRowsNamesItsColumns) {
  Table t;
  t.add(Column::of_texts("a", {}));
  t.add(Column::of_doubles("b", {}));
  t.add(Column::of_flags("duplicated", {}));
  EXPECT_EQ(render_table(t), "Empty table (0 rows), columns: a, b, duplicated");
  t.label = RowLabel{"pos", {}};
  // The label's name pos is not listed, as it is no column.
  EXPECT_EQ(render_table(t), "Empty table (0 rows), columns: a, b, duplicated");
  EXPECT_EQ(render_table(Table{}), "Empty table (0 rows), columns:");
}

// Each value equals its row position, so a rendered line tells which row it came from.
Table counted(std::size_t n) {
  Table t;
  std::vector<std::int64_t> v;
  for (std::size_t r = 0; r < n; ++r) v.push_back(static_cast<std::int64_t>(r));
  t.add(Column::of_ints("v", v));
  return t;
}

TEST(LogRender, FiveHundredRowsAreWrittenWhole) {
  std::vector<std::string> lines = lines_of(render_table(counted(500)));
  // One header line and 500 rows, without a count at the end. Row r is therefore at lines[r + 1].
  ASSERT_EQ(lines.size(), 501u);
  EXPECT_EQ(lines[0], sp(7) + "v");
  EXPECT_EQ(lines[1], "0" + sp(6) + "0");
  EXPECT_EQ(lines[100], "99" + sp(4) + "99");
  EXPECT_EQ(lines[500], "499  499");
}

TEST(LogRender, MoreRowsShowTheFirstAndLastFive) {
  // One row more than the default settings write whole.
  const std::size_t n = 501;
  Table t;
  RowLabel label{"id", {}};
  std::vector<double> v;
  for (std::size_t r = 0; r < n; ++r) {
    label.values.push_back("r" + std::to_string(r));
    v.push_back(static_cast<double>(r) + 0.5);
  }
  // Widths come from the rows shown only, so this long hidden label is no matter.
  label.values[100] = "a_very_long_hidden_label";
  t.label = label;
  t.add(Column::of_doubles("v", v));
  t.add(Column::of_flags("w", std::vector<std::uint8_t>(n, 1)));

  std::vector<std::string> expected = {
      "id" + sp(9) + "v" + sp(5) + "w",
      "r0" + sp(6) + "0.50  True",
      "r1" + sp(6) + "1.50  True",
      "r2" + sp(6) + "2.50  True",
      "r3" + sp(6) + "3.50  True",
      "r4" + sp(6) + "4.50  True",
      "...",
      "r496  496.50  True",
      "r497  497.50  True",
      "r498  498.50  True",
      "r499  499.50  True",
      "r500  500.50  True",
      "",
      "(501 rows, 2 columns)",
  };
  std::vector<std::string> lines = lines_of(render_table(t));
  // Stops here on a wrong count, because the loop below indexes both lists.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;
}

TEST(LogRender, RowLimitFollowsTheSettings) {
  RenderSettings s;
  s.max_rows = 11;
  // A table of exactly max_rows rows is still written whole: 11 rows and the header.
  EXPECT_EQ(lines_of(render_table(counted(11), s)).size(), 12u);
  std::vector<std::string> lines = lines_of(render_table(counted(12), s));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[6], "...");
  // The second part starts at row 12 - 5 = 7, so rows 5 and 6 are the ones left out.
  EXPECT_EQ(lines[7], "7" + sp(4) + "7");
  EXPECT_EQ(lines[13], "(12 rows, 1 columns)");
}

TEST(LogRender, Numbers) {
  struct Case {
    double x;
    const char* text;
  };
  // A whole value keeps a .0, and the exponent form takes over between 1e15 and 1e16.
  const Case cases[] = {
      {0.0, "0.0"},           {-0.0, "-0.0"},          {1234.5, "1234.5"},        {-12345.67, "-12345.67"},
      {0.1, "0.1"},           {1e15, "1000000000000000.0"}, {1e16, "1e+16"},      {1.2345e17, "1.2345e+17"},
      {-3e20, "-3e+20"},
  };
  for (const Case& c : cases) EXPECT_EQ(render_number(c.x), c.text);
  // A single NaN is written nan, unlike in a table, where it shows as NA.
  EXPECT_EQ(render_number(std::nan("")), "nan");
}

TEST(LogRender, Names) {
  EXPECT_EQ(render_names({}), "[]");
  EXPECT_EQ(render_names({"amount"}), "[amount]");
  // The names go out byte for byte and without quotes.
  EXPECT_EQ(render_names({"Konto_Nr_H\xE4ndler", "Konto_Nr_SKR51", "Period01"}),
            "[Konto_Nr_H\xE4ndler, Konto_Nr_SKR51, Period01]");
}

}  // namespace
}  // namespace tarvek
