// The forms of tarvek-explain's text: keys that would hide a blank or a
// control character are quoted, and long lists of values wrap at 100
// columns with each name kept with its value.

#include <gtest/gtest.h>

#include "explain/explain_text_forms.h"

namespace tarvek {
namespace {

TEST(ShownKey, QuotedWhereABlankOrAControlCharacterWouldHide) {
  const struct {
    std::string latin1, shown;
  } cases[] = {
      {"H-8100-1", "H-8100-1"},
      {"H-8100-1 ", "'H-8100-1 '"},
      {" H-8100-1", "' H-8100-1'"},
      {"H 8100", "'H 8100'"},
      {"H-\t1", "'H-\\t1'"},
      {std::string("H-\x01-1"), "'H-\\x01-1'"},
      {"H-\r\n", "'H-\\r\\n'"},
      {"", "''"},
      {"Erl\xF6se", "Erl\xC3\xB6se"},  // Latin-1 shown in UTF-8, not quoted
      {"Erl\xF6se ", "'Erl\xC3\xB6se '"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_key(c.latin1), c.shown) << c.latin1;
}

TEST(Wrapped, ItemsWrapBeforeTheHundredthColumn) {
  std::vector<std::string> items;
  for (int m = 1; m <= 12; ++m) items.push_back("Period" + std::string(m < 10 ? "0" : "") + std::to_string(m) + " -1000,12");
  items.emplace_back("CumulatedYear -12001,44");
  const std::string head = "     pivot cells      ";
  const std::string text = wrapped(head, items, 22);
  std::size_t lines = 0, at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
    const std::string line = text.substr(at, end - at);
    EXPECT_LE(line.size(), kTextColumns) << line;
    if (lines > 0) {
      EXPECT_EQ(line.substr(0, 22), std::string(22, ' '));
    }
    // No name stands apart from its value.
    EXPECT_NE(line.back(), 'd') << line;
    EXPECT_EQ(line.find("   -"), std::string::npos) << line;
  }
  EXPECT_EQ(at, text.size());
  EXPECT_GT(lines, 1u);
  // Every item is there, in order: the wraps stand where the separators were.
  std::string unwrapped = text, one_line = head;
  for (std::size_t at2; (at2 = unwrapped.find("\n" + std::string(22, ' '))) != std::string::npos;)
    unwrapped.replace(at2, 23, "   ");
  for (std::size_t i = 0; i < items.size(); ++i) one_line += (i ? "   " : "") + items[i];
  EXPECT_EQ(unwrapped, one_line + "\n");
  // A short list stays on one line.
  EXPECT_EQ(wrapped("   ", {"a 1", "b 2"}, 5), "   a 1   b 2\n");
}

}  // namespace
}  // namespace tarvek
