/*
 * Checks a map that applies a function to the texts of a column by row number. In a text column
 * the result is kept per distinct text, so repeated rows do not call the function again; in a
 * mixed column each row calls it. The tests count or record the calls, since the returned values
 * alone would not show whether a result was reused.
 */
#include "table/distinct_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "table/error.h"
#include "table/table.h"

namespace tarvek {
namespace {

struct Call {
  std::string text;
  std::size_t row;
  bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Call& c) { return os << "{" << c.text << " @" << c.row << "}"; }

TEST(DistinctTextMap, TextColumnCallsOncePerTextAtItsFirstRow) {
  // Codes in the pool run a, b, c; rows are walked backwards, so the order
  // of the calls follows the walk, not the codes.
  const Column col = Column::of_texts("k", {"a", "b", "a", "c", "b", "a"});
  std::vector<Call> calls;
  DistinctTextMap length_of(col, [&](std::string_view t, std::size_t row) {
    calls.push_back({std::string(t), row});
    // Joins the text length with the number of the call, which is already recorded here: "a" gives
    // 1 + 10 = 11, "b" 21 and "c" 31. A repeated call would show up as a larger number.
    return t.size() + 10 * calls.size();
  });
  std::vector<std::size_t> got;
  for (std::size_t r = col.size(); r-- > 0;) got.push_back(length_of(r));
  EXPECT_EQ(calls, (std::vector<Call>{{"a", 5}, {"b", 4}, {"c", 3}}));
  EXPECT_EQ(got, (std::vector<std::size_t>{11, 21, 31, 11, 21, 11}));
}

TEST(DistinctTextMap, ErrorsNameTheFirstRowAndLeaveTheTextUnknown) {
  const Column col = Column::of_texts("k", {"ok", "bad", "bad"});
  int calls = 0;
  DistinctTextMap check(col, [&](std::string_view t, std::size_t row) {
    ++calls;
    if (t == "bad") throw Error("row " + std::to_string(row));
    return 1;
  });
  EXPECT_EQ(check(0), 1);
  // A throwing call stores no result, so row 2 calls the function again and its error names row 2,
  // not row 1. With the good row that makes three calls.
  for (std::size_t row : {1u, 2u}) {
    try {
      check(row);
      ADD_FAILURE() << "no error at row " << row;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "row " + std::to_string(row));
    }
  }
  EXPECT_EQ(calls, 3);
}

TEST(DistinctTextMap, CellsWithoutTextFailAsTextAtDoes) {
  Column text("t", ColumnKind::Text);
  text.push_text("x");
  text.push_missing();
  Column mixed("m", ColumnKind::Text);
  mixed.push_text("x");
  mixed.push(Cell::of_int(7));
  mixed.push_text("x");
  ASSERT_EQ(mixed.kind(), ColumnKind::Mixed);

  int calls = 0;
  // Both maps below share this counter. The missing cell must fail before the function runs, or
  // the mixed column would not start at 1.
  auto count = [&](std::string_view, std::size_t) { return ++calls; };
  DistinctTextMap by_text(text, count);
  EXPECT_THROW(by_text(1), Error);
  EXPECT_EQ(calls, 0);

  DistinctTextMap by_mixed(mixed, count);
  EXPECT_EQ(by_mixed(0), 1);
  EXPECT_EQ(by_mixed(2), 2);  // a mixed column has no codes: each row is its own call
  try {
    by_mixed(1);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "column 'm': row 1 holds no text");
  }
}

TEST(DistinctTextMap, CodesMayBeRewrittenBehindTheWalk) {
  Column col = Column::of_texts("k", {"a", "b", "a", "b"});
  DistinctTextMap upper(col, [&](std::string_view t, std::size_t) { return col.intern(std::string(t) + "!"); });
  std::vector<std::uint32_t>& codes = col.mutable_codes();
  // The old code of a row is read before it is overwritten, and rows 2 and 3 reuse the results of
  // rows 0 and 1. The reference to the codes must stay valid while intern adds texts to the same
  // column.
  for (std::size_t r = 0; r < codes.size(); ++r) codes[r] = upper(r);
  std::vector<std::string> texts;
  for (std::size_t r = 0; r < col.size(); ++r) texts.emplace_back(col.text(r));
  EXPECT_EQ(texts, (std::vector<std::string>{"a!", "b!", "a!", "b!"}));
}

}  // namespace
}  // namespace tarvek
