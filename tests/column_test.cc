/*
 * Tests how columns store, view, append and take cells, and how the text pool under text columns
 * behaves. A helper builds five two-row columns, one per kind, and the tests on accessors, views
 * and missing rows loop over them, so a rule is checked on every kind at once. It builds new
 * columns at each call, so a test may change them freely. The append and take tests build text
 * columns of their own, since they follow codes and pool size, and the last test drives the pool
 * without a column.
 */
#include "table/column.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "table/error.h"
#include "table/table.h"

namespace tarvek {
namespace {

// One column of each kind, each with a missing cell in its second row.
std::vector<Column> one_of_each_kind() {
  Column text("t", ColumnKind::Text), ints("i", ColumnKind::Int), dbl("d", ColumnKind::Double),
      flag("f", ColumnKind::Flag), mixed("m", ColumnKind::Int);
  text.push_text("x");
  ints.push(Cell::of_int(-4));
  dbl.push_double(2.5);
  flag.push_flag(true);
  mixed.push(Cell::of_text("y"));  // turns the column mixed
  // Pointers, because a braced list of the columns themselves would hold copies and the missing
  // cells would be lost.
  for (Column* c : {&text, &ints, &dbl, &flag}) c->push_missing();
  mixed.push_missing();
  return {text, ints, dbl, flag, mixed};
}

// Five columns meet eleven accessors, 55 pairs: the 11 whose kind matches must work, the other 44
// must throw an error that names the column, such as "column 't'".
TEST(Column, StorageAccessorsAnswerOnlyForTheirOwnKind) {
  using Access = std::function<void(Column&)>;
  const std::vector<std::pair<ColumnKind, Access>> accessors = {
      {ColumnKind::Text, [](Column& c) { (void)c.codes(); }},
      {ColumnKind::Text, [](Column& c) { (void)c.pool_size(); }},
      {ColumnKind::Text, [](Column& c) { (void)c.text(0); }},
      {ColumnKind::Text, [](Column& c) { (void)c.intern("z"); }},
      {ColumnKind::Text, [](Column& c) { (void)c.mutable_codes(); }},
      {ColumnKind::Int, [](Column& c) { (void)c.ints(); }},
      {ColumnKind::Double, [](Column& c) { (void)c.doubles(); }},
      {ColumnKind::Double, [](Column& c) { (void)c.mutable_doubles(); }},
      {ColumnKind::Flag, [](Column& c) { (void)c.flags(); }},
      {ColumnKind::Mixed, [](Column& c) { (void)c.cells(); }},
      {ColumnKind::Mixed, [](Column& c) { (void)c.mutable_cells(); }},
  };
  for (Column& column : one_of_each_kind()) {
    for (std::size_t a = 0; a < accessors.size(); ++a) {
      SCOPED_TRACE(column.name + " accessor " + std::to_string(a));
      if (accessors[a].first == column.kind()) {
        EXPECT_NO_THROW(accessors[a].second(column));
        continue;
      }
      try {
        accessors[a].second(column);
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("column '" + column.name + "'"), std::string::npos) << e.what();
      }
    }
    // Missing marks: every kind but Mixed keeps them beside the values.
    if (column.kind() == ColumnKind::Mixed) {
      EXPECT_THROW(column.mutable_missing(), Error);
      EXPECT_TRUE(column.missing_marks().empty());
    } else {
      // On the text column intern("z") has already run here. The marks still number two, because a
      // text in the pool is not a row.
      EXPECT_EQ(column.missing_marks(), (std::vector<std::uint8_t>{0, 1})) << column.name;
    }
  }
}

// A view must agree with the copied cell in kind and value, and its Missing kind with is_missing,
// which covers both ways of storing missing cells.
TEST(Column, ViewReadsTheSameCellsAsCopies) {
  for (const Column& column : one_of_each_kind()) {
    ASSERT_EQ(column.size(), 2u) << column.name;
    for (std::size_t r = 0; r < column.size(); ++r) {
      const Cell copy = column.cell(r);
      const CellView view = column.view(r);
      EXPECT_EQ(view.kind, copy.kind) << column.name << " row " << r;
      EXPECT_TRUE(view.to_cell() == copy) << column.name << " row " << r;
      EXPECT_EQ(view.kind == CellKind::Missing, column.is_missing(r)) << column.name << " row " << r;
    }
  }
}

TEST(Column, AppendAcrossPoolsKeepsTextsAndMarks) {
  Column a = Column::of_texts("k", {"p", "q"});
  Column b("k", ColumnKind::Text);
  b.push_text("q");
  b.push_missing();
  b.push_text("r");
  // The codes of b count in its own pool, where "q" came first, while in a it came second; append
  // has to translate them, not copy them.
  a.append(b);
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a.missing_marks(), (std::vector<std::uint8_t>{0, 0, 0, 1, 0}));
  const std::vector<std::string> want = {"p", "q", "q", "", "r"};
  for (std::size_t r = 0; r < want.size(); ++r) EXPECT_EQ(a.text(r), want[r]) << r;
  // Rows 1 and 2 both hold "q", one from each column.
  EXPECT_EQ(a.codes()[1], a.codes()[2]);  // one text, one code, whichever pool it came from
}

TEST(Column, AppendMissingKeepsTheKind) {
  for (Column& column : one_of_each_kind()) {
    const ColumnKind kind = column.kind();
    // Row 0 keeps its value; row 1 was missing before, and rows 2 and 3 are the new ones.
    column.append_missing(2);
    EXPECT_EQ(column.kind(), kind) << column.name;
    ASSERT_EQ(column.size(), 4u) << column.name;
    EXPECT_FALSE(column.is_missing(0)) << column.name;
    for (std::size_t r = 1; r < 4; ++r) EXPECT_TRUE(column.is_missing(r)) << column.name << " row " << r;
  }
}

}  // namespace
}  // namespace tarvek

namespace tarvek {
namespace {

// A gap in the rows taken gives a missing cell; its text, the empty one,
// is added to the shared pool only when a gap is taken.
TEST(Column, TakeAddsTheEmptyTextForAGapOnly) {
  const Column a = Column::of_texts("a", {"x", "y"});
  const Column same = a.take(std::vector<std::uint32_t>{1, 0, 1});
  // Taking rows 1, 0, 1 only picks codes, so the result refers to the very same pool.
  EXPECT_EQ(same.pool(), a.pool());
  EXPECT_EQ(a.pool_size(), 2u);
  EXPECT_EQ(same.text(0), "y");
  EXPECT_EQ(same.text(1), "x");
  const Column gapped = a.take(std::vector<std::size_t>{Column::kNoRow, 0});
  EXPECT_TRUE(gapped.is_missing(0));
  EXPECT_FALSE(gapped.is_missing(1));
  EXPECT_EQ(gapped.text(1), "x");
  // a is const, yet its pool grew from 2 texts to 3: the gap added the empty text to the pool that
  // both columns share.
  EXPECT_EQ(a.pool_size(), 3u);
}

// The length of the longest text is exact: writers make room for a row from
// it, and room one byte short is silently made up by growing.
TEST(TextPool, LongestIsTheLengthOfTheLongestText) {
  // 65537 bytes, one more than 64 KiB.
  const std::string block_and_more(64 * 1024 + 1, 'q');
  const struct {
    const char* what;
    std::vector<std::string> texts;
    std::size_t longest;
  } cases[] = {
      {"no text", {}, 0},
      {"the empty text", {""}, 0},
      {"one byte", {"a"}, 1},
      {"longest first", {"abc", "de", ""}, 3},
      {"longest last", {"de", "", "abc"}, 3},
      {"the same text twice", {"ab", "ab"}, 2},
      {"bytes of every value", {std::string("\0\xE4\xFF", 3), "x"}, 3},
      {"longer than a block of texts", {"x", block_and_more, "yz"}, block_and_more.size()},
  };
  for (const auto& c : cases) {
    TextPool pool;
    for (const std::string& text : c.texts) pool.intern(text);
    EXPECT_EQ(pool.longest(), c.longest) << c.what;
    // A copied pool must carry the length along with the texts.
    EXPECT_EQ(pool.copy()->longest(), c.longest) << c.what << ", copied";
  }
}

}  // namespace
}  // namespace tarvek
