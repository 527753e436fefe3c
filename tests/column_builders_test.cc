/*
 * Checks the builders that turn the fields of a file, pushed one at a time, into typed columns.
 * The number builder settles the kind as it goes: ints while it can, doubles when a field calls
 * for them, and text from the first field that is no number. In that last case its fields from
 * there on are handed to a text builder, so the caller need not read them again. The text builder
 * gives equal texts one code and treats missing words as missing only when asked.
 */
#include "ledger/column_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input_files.h"

namespace tarvek {
namespace {

using testing::D;
using testing::expect_cells;
using testing::I;
using testing::M;
using testing::T;

struct BuildCase {
  const char* what;
  std::vector<std::string> fields;
  // Asks for doubles even when each field is a whole number.
  bool never_int;
  bool is_text;
  // Unused when is_text is set, as no column is taken from the builder then.
  ColumnKind kind;  // when not text
  std::vector<Cell> want;
};

TEST(NumberColumnBuilder, KindComesFromEveryCell) {
  const std::vector<BuildCase> cases = {
      {"whole numbers", {"1", "-2"}, false, false, ColumnKind::Int, {I(1), I(-2)}},
      {"whole numbers forced to doubles", {"1", "-2"}, true, false, ColumnKind::Double, {D(1.0), D(-2.0)}},
      {"a missing cell after whole numbers", {"1", "NA"}, false, false, ColumnKind::Double, {D(1.0), M}},
      {"a comma after whole numbers", {"7", "0,5"}, false, false, ColumnKind::Double, {D(7.0), D(0.5)}},
      {"beyond 64 bits", {"1", "-9223372036854775809"}, false, false, ColumnKind::Double,
       {D(1.0), D(-9223372036854775809.0)}},
      // Whole numbers of a doubles column round as the decimal text does:
      // 2^53 + 1 lies halfway and goes to the even neighbour.
      {"whole numbers beyond 2^53 forced to doubles", {"9007199254740993", "+12", "-9223372036854775809"}, true,
       false, ColumnKind::Double, {D(9007199254740992.0), D(12.0), D(-9223372036854775809.0)}},
      {"a text after numbers", {"1", "x", "2"}, false, true, ColumnKind::Text, {}},
      {"a text first", {"x", "1"}, true, true, ColumnKind::Text, {}},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The builder is told the number of rows before the first push.
    NumberColumnBuilder b(c.fields.size(), c.never_int);
    for (const std::string& f : c.fields) b.push(f);
    EXPECT_EQ(b.is_text(), c.is_text);
    // A builder that has met a text has no number column to give, so the checks on take stop here.
    if (c.is_text) continue;
    const Column col = b.take("v");
    EXPECT_EQ(col.name, "v");
    EXPECT_EQ(col.kind(), c.kind);
    expect_cells(col, c.want);
  }
}

// The rows from the first text on are not read again: the builder gives
// them as written, missing words included.
TEST(NumberColumnBuilder, KeepsTheFieldsFromTheFirstTextOn) {
  struct KeepCase {
    const char* what;
    std::vector<std::string> fields;
    // Index of the first field that is a text; the fields before it are not among the kept ones.
    std::size_t text_from;
    std::vector<Cell> kept;
  };
  // Once a text is met, later numbers stay as written: 2,50 is kept with its comma and last zero,
  // not as 2.5. NA and empty fields still count as missing.
  const std::vector<KeepCase> cases = {
      {"a text first", {"x", "1", ""}, 0, {T("x"), T("1"), M}},
      {"a text after numbers and missing cells",
       {"1", "NA", "-0,5", "a b", "", "2,50", " y", "NA", "1"},
       3,
       {T("a b"), M, T("2,50"), T(" y"), M, T("1")}},
      {"a text last", {"1", "2", "z"}, 2, {T("z")}},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.what);
    NumberColumnBuilder b(c.fields.size(), false);
    for (const std::string& f : c.fields) b.push(f);
    ASSERT_TRUE(b.is_text());
    EXPECT_EQ(b.text_from(), c.text_from);
    // Sized for the kept fields, not for the whole column; true asks for missing words to be
    // recognised.
    TextColumnBuilder texts("t", c.kept.size(), true);
    b.push_kept_texts(texts);
    expect_cells(texts.take(), c.kept);
  }
}

TEST(NumberColumnBuilder, NegativeZeroKeepsItsSignOnceTheColumnIsDoubles) {
  for (bool never_int : {false, true}) {
    NumberColumnBuilder b(2, never_int);
    b.push("-0");
    // The empty field makes the column doubles in both rounds. With never_int false, -0 comes
    // first as a whole number, and since an integer has no negative zero, the sign must be kept
    // some other way until the kind changes.
    b.push("");
    const Column col = b.take("v");
    ASSERT_EQ(col.kind(), ColumnKind::Double);
    EXPECT_TRUE(std::signbit(col.doubles()[0])) << never_int;
  }
}

// The inline comparison loads overlapping words: every length around the
// word sizes, with one differing byte at each place.
TEST(TextColumnBuilder, SameTextAsStringEquality) {
  const std::string text = "01-01-0100-00-00-00;202401;Inventurdifferenz";
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const std::string a = text.substr(0, n);
    // The copy has storage of its own, so equality has to come from the bytes.
    EXPECT_TRUE(column_builders_detail::same_text(a, std::string(a))) << n;
    EXPECT_FALSE(column_builders_detail::same_text(a, a + "x")) << n;
    for (std::size_t i = 0; i < n; ++i) {
      std::string b = a;
      // Flipping one bit always changes the byte and keeps the length, so a comparison that skips
      // position i would wrongly pass.
      b[i] ^= 0x20;
      EXPECT_FALSE(column_builders_detail::same_text(a, b)) << n << " at " << i;
    }
  }
}

TEST(TextColumnBuilder, MissingWordsOnlyWhenAskedAndOneCodePerText) {
  const std::vector<std::string> fields = {"a", "a", "NA", "", "b", "a"};
  // The same fields go to both builders; they differ in the last argument, which makes NA and the
  // empty field missing in one and plain texts in the other.
  TextColumnBuilder inferred("t", fields.size(), true), kept("t", fields.size(), false);
  for (const std::string& f : fields) {
    inferred.push(f);
    kept.push(f);
  }
  const Column with_missing = inferred.take();
  expect_cells(with_missing, {T("a"), T("a"), M, M, T("b"), T("a")});
  expect_cells(kept.take(), {T("a"), T("a"), T("NA"), T(""), T("b"), T("a")});
  const std::vector<std::uint32_t>& codes = with_missing.codes();
  EXPECT_EQ(codes[0], codes[1]);
  EXPECT_EQ(codes[0], codes[5]);  // the same text after a run of others
  EXPECT_NE(codes[0], codes[4]);
}

}  // namespace
}  // namespace tarvek
