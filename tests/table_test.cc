#include "table/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvek {
namespace {

// A table handed to another thread reads its texts from pools of its own:
// the pools it came from may grow meanwhile.
TEST(Table, CopiedTextPoolsKeepCodesTextsAndSharing) {
  Column a = Column::of_texts("a", {"x", "y", "x"});
  Column b = a.take(std::vector<std::size_t>{1, 0});
  b.name = "b";
  Column c = Column::of_texts("c", {"z", "z", "z"});
  c.set_missing(1);
  Table t;
  t.add(a);
  t.add(b.take(std::vector<std::size_t>{0, 1, 0}));
  t.add(c);
  t.add(Column::of_doubles("d", {1.0, 2.0, 3.0}));
  t.copy_text_pools();
  EXPECT_NE(t.at("a").pool(), a.pool());
  EXPECT_EQ(t.at("a").pool(), t.at("b").pool()) << "columns that shared a pool share its copy";
  EXPECT_NE(t.at("c").pool(), c.pool());
  const std::size_t texts = a.pool_size();
  a.intern("w");  // the original pool grows
  EXPECT_EQ(t.at("a").pool_size(), texts);
  EXPECT_EQ(t.at("a").codes(), a.codes());
  for (std::size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(t.at("a").text(r), a.text(r));
    EXPECT_EQ(t.at("b").text(r), r == 1 ? "x" : "y");
  }
  EXPECT_TRUE(t.at("c").is_missing(1));
  EXPECT_EQ(t.at("c").text(2), "z");
  // A copy takes texts as its pool did: the known ones by their codes, a
  // new one after them, however long.
  Column& copied = t.at("a");
  EXPECT_EQ(copied.intern("y"), a.intern("y"));
  EXPECT_EQ(copied.intern("x"), a.intern("x"));
  const std::string long_text(100000, 'q');
  EXPECT_EQ(copied.intern(long_text), texts);
  EXPECT_EQ(copied.text_of_code(texts), long_text);
  EXPECT_EQ(copied.text(0), "x");
}

}  // namespace
}  // namespace tarvek
