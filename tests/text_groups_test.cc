/*
 * Checks group_by_texts against groups of row numbers written out by hand. key_column turns lists
 * of texts into key columns, and as_lists unfolds the flat result so that both the order of the
 * groups and the order of rows within them are compared. The cases cover text order, several keys,
 * missing cells, excluded rows, large text pools and a key of the wrong kind.
 */
#include "table/text_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/error.h"

namespace tarvek {
namespace {

// Each group as the rows it holds, groups in their order.
std::vector<std::vector<std::uint32_t>> as_lists(const TextGroups& g) {
  std::vector<std::vector<std::uint32_t>> out;
  // Group i is the part of rows from starts[i] up to but not including starts[i + 1], so starts
  // holds one entry more than there are groups. Rows {3, 1, 0, 2} with starts {0, 1, 2, 4} give
  // {3}, {1}, {0, 2}.
  for (std::size_t i = 0; i < g.size(); ++i)
    out.emplace_back(g.rows.begin() + static_cast<std::ptrdiff_t>(g.starts[i]),
                     g.rows.begin() + static_cast<std::ptrdiff_t>(g.starts[i + 1]));
  return out;
}

// An empty second means a single key column, and an empty include keeps every row; otherwise each
// holds one entry per row of first.
struct Case {
  const char* what;
  std::vector<std::string> first, second;  // key texts; "~" marks a missing cell
  std::vector<std::uint8_t> include;
  std::vector<std::vector<std::uint32_t>> groups;
};

Column key_column(const std::vector<std::string>& texts) {
  Column c("k", ColumnKind::Text);
  for (const std::string& t : texts) {
    if (t == "~") c.push_missing();
    else c.push_text(t);
  }
  return c;
}

TEST(GroupByTexts, GroupsInTextOrderWithRowsInRowOrder) {
  const Case cases[] = {
      {"byte order, not number order or first appearance", {"9", "10", "9", "1"}, {}, {}, {{3}, {1}, {0, 2}}},
      {"the empty text first, Latin-1 letters after ASCII", {"\xE4", "", "z", "a"}, {}, {}, {{1}, {3}, {2}, {0}}},
      {"a text before a longer one that begins with it", {"ab", "a", "ab"}, {}, {}, {{1}, {0, 2}}},
      {"second key orders within the first", {"b", "a", "b", "a"}, {"2", "x", "1", "x"}, {}, {{1, 3}, {2}, {0}}},
      {"a missing key in either column leaves the row out", {"a", "~", "a"}, {"~", "x", "x"}, {}, {{2}}},
      {"excluded rows are left out", {"a", "a", "b"}, {}, {1, 0, 1}, {{0}, {2}}},
      {"no rows", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const Column first = key_column(c.first);
    const Column second = key_column(c.second);
    std::vector<const Column*> keys = {&first};
    if (!c.second.empty()) keys.push_back(&second);
    EXPECT_EQ(as_lists(group_by_texts(keys, c.first.size(), c.include)), c.groups) << c.what;
  }
}

TEST(GroupByTexts, KeysOfWidePoolsGroupAsKeysOfNarrowOnes) {
  // Key columns whose pools hold 2000 texts each need 11 bits a rank: three
  // of them are packed into one integer, seven are not. The same keys in
  // pools of their own few texts are counted. All must group alike.
  const std::vector<std::vector<std::string>> values = {
      {"b", "a", "b", "a", "c"}, {"1", "1", "1", "2", "1"}, {"x", "x", "x", "x", "x"}, {"p", "q", "p", "q", "p"},
      {"", "", "", "", ""},      {"7", "7", "7", "7", "7"}, {"z", "z", "y", "z", "z"}};
  std::vector<Column> wide, narrow;
  for (const std::vector<std::string>& v : values) {
    Column big("k", ColumnKind::Text);
    // The filler texts only widen the pool: 2000 texts need 11 bits, so three keys take 33 bits
    // and seven take 77, more than a 64-bit integer holds.
    for (int i = 0; i < 2000; ++i) big.push_text("t" + std::to_string(i));
    for (const std::string& t : v) big.push_text(t);
    std::vector<std::uint32_t> last;
    // Only the rows after the filler, 2000 to 2004, are taken; they become rows 0 to 4, as in the
    // narrow columns.
    for (std::uint32_t r = 2000; r < big.size(); ++r) last.push_back(r);
    wide.push_back(big.take(last));
    narrow.push_back(key_column(v));
  }
  // With three keys, rows 0 and 2 are both b, 1, x. The seventh key parts them: row 2 has "y" and
  // row 0 has "z", so row 2 comes first.
  const std::vector<std::vector<std::vector<std::uint32_t>>> want = {{{1}, {3}, {0, 2}, {4}},
                                                                     {{1}, {3}, {2}, {0}, {4}}};
  const std::size_t key_counts[] = {3, 7};
  for (std::size_t i = 0; i < 2; ++i) {
    std::vector<const Column*> wide_keys, narrow_keys;
    for (std::size_t c = 0; c < key_counts[i]; ++c) {
      // Points into the vectors, which must not grow from here on.
      wide_keys.push_back(&wide[c]);
      narrow_keys.push_back(&narrow[c]);
    }
    EXPECT_EQ(as_lists(group_by_texts(narrow_keys, 5)), want[i]) << key_counts[i] << " narrow keys";
    EXPECT_EQ(as_lists(group_by_texts(wide_keys, 5)), want[i]) << key_counts[i] << " wide keys";
  }
}

TEST(GroupByTexts, RejectsAKeyColumnThatIsNotText) {
  const Column numbers = Column::of_doubles("k", {1.0, 2.0});
  EXPECT_THROW(group_by_texts({&numbers}, 2), Error);
}

}  // namespace
}  // namespace tarvek
