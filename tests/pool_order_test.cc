#include "table/pool_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/error.h"

namespace tarvek {
namespace {

Column text_column(const std::vector<std::string>& values) {
  Column c("k", ColumnKind::Text);
  for (const std::string& v : values) c.push_text(v);
  return c;
}

// The pool's texts in the order given.
std::vector<std::string> in_order(const Column& c, const PoolOrder& order) {
  std::vector<std::string> out;
  for (std::uint32_t code : order.sorted) out.emplace_back(c.text_of_code(code));
  for (std::uint32_t i = 0; i < order.sorted.size(); ++i) EXPECT_EQ(order.rank[order.sorted[i]], i);
  return out;
}

TEST(PoolOrders, SortsEveryTextOfThePoolInByteOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> texts, sorted;
  };
  const Case cases[] = {
      {"byte order, not number order", {"9", "10", "1"}, {"1", "10", "9"}},
      {"the empty text first, Latin-1 letters after ASCII", {"\xE4", "z", "", "A"}, {"", "A", "z", "\xE4"}},
      {"a text before a longer one that begins with it", {"ab", "a", "abc"}, {"a", "ab", "abc"}},
      {"a text met twice is one code", {"b", "a", "b"}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    PoolOrders orders;
    const Column column = text_column(c.texts);
    EXPECT_EQ(in_order(column, orders.of(column)), c.sorted) << c.what;
  }
}

TEST(PoolOrders, FollowsAGrowingPoolAndKeepsPoolsApart) {
  PoolOrders orders;
  Column first = text_column({"m", "c"});
  const Column shares = first.take(std::vector<std::uint32_t>{1, UINT32_MAX});  // adds the empty text, its cell for a gap
  EXPECT_EQ(in_order(first, orders.of(first)), (std::vector<std::string>{"", "c", "m"}));
  // A column taken from another shares its pool, and so its order; a text
  // added through either reaches the order at the next call.
  first.push_text("a");
  EXPECT_EQ(in_order(shares, orders.of(shares)), (std::vector<std::string>{"", "a", "c", "m"}));
  const Column other = text_column({"z", "b"});
  EXPECT_EQ(in_order(other, orders.of(other)), (std::vector<std::string>{"b", "z"}));
  EXPECT_EQ(in_order(first, orders.of(first)), (std::vector<std::string>{"", "a", "c", "m"}));
  for (const char* t : {"n", "b", "\xE4", "ca"}) first.push_text(t);
  EXPECT_EQ(in_order(first, orders.of(first)), (std::vector<std::string>{"", "a", "b", "c", "ca", "m", "n", "\xE4"}));
  // Pools come and go (a month's own pools): a new one is never taken for a gone one.
  for (int month = 0; month < 20; ++month) {
    const Column own = text_column({std::to_string(month), "x"});
    EXPECT_EQ(in_order(own, orders.of(own)), (std::vector<std::string>{std::to_string(month), "x"}));
  }
}

TEST(PoolOrders, AColumnWithoutPoolHasNoCodesAndOtherKindsThrow) {
  PoolOrders orders;
  EXPECT_TRUE(orders.of(Column("k", ColumnKind::Text)).sorted.empty());
  EXPECT_THROW(orders.of(Column::of_doubles("k", {1.0})), Error);
}

}  // namespace
}  // namespace tarvek
