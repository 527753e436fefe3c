#include "table/row_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvek {
namespace {

// The key of a row of the given columns.
std::string row_key(const std::vector<const Column*>& columns, std::size_t row) {
  std::string key;
  for (const Column* c : columns) append_cell_key(key, *c, row);
  return key;
}

TEST(RowKey, EqualCellsHaveEqualKeysWhateverTheirColumnsKind) {
  Column text = Column::of_texts("t", {"1", "1.5", "", "x"});
  text.set_missing(3);
  const Column ints = Column::of_ints("i", {1, 2, 0, 7});
  Column doubles = Column::of_doubles("d", {1.0, 1.5, -0.0, 7.0});
  doubles.set_missing(3);
  const Column flags = Column::of_flags("f", {1, 0, 0, 1});
  auto key = [](const Column& c, std::size_t row) { return row_key({&c}, row); };

  EXPECT_EQ(key(ints, 0), key(doubles, 0));   // 1 and 1.0 are one number
  EXPECT_EQ(key(ints, 2), key(doubles, 2));   // 0 and -0.0 too
  EXPECT_EQ(key(text, 3), key(doubles, 3));   // missing is missing
  EXPECT_NE(key(text, 0), key(ints, 0));      // the text "1" is no number
  EXPECT_NE(key(text, 1), key(doubles, 1));
  EXPECT_NE(key(text, 2), key(text, 3));      // an empty text is not missing
  EXPECT_NE(key(flags, 0), key(ints, 0));     // True is no number
  EXPECT_NE(key(doubles, 0), key(doubles, 1));
}

TEST(RowKey, TheCellsOfARowDoNotRunIntoEachOther) {
  const Column a = Column::of_texts("a", {"ab", "a", ""});
  const Column b = Column::of_texts("b", {"c", "bc", "abc"});
  EXPECT_NE(row_key({&a, &b}, 0), row_key({&a, &b}, 1));
  EXPECT_NE(row_key({&a, &b}, 1), row_key({&a, &b}, 2));
  EXPECT_EQ(row_key({&a, &b}, 0), row_key({&a, &b}, 0));
}

}  // namespace
}  // namespace tarvek
