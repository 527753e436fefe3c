/*
 * Checks the UTF-8 decoder at the edges of each sequence length, and the conversion to Latin-1,
 * which stops at the first character it cannot keep and returns the problem as text, empty on
 * success.
 */
#include "table/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvek {
namespace {

TEST(Utf8, SequencesAndTheirCodePoints) {
  struct Case {
    std::string bytes;
    std::size_t length;  // 0: no character
    char32_t code_point;
  };
  // C3 A4 carries the bits 00011 and 100100, together 0xE4. The NUL case needs the counted
  // constructor, as a literal would end at the zero byte.
  const std::vector<Case> cases = {
      {"A", 1, U'A'},
      {std::string(1, '\0'), 1, 0},
      {"\xC3\xA4", 2, 0xE4},
      {"\xE2\x82\xAC", 3, 0x20AC},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\xC0\x80", 0, 0},          // overlong, two bytes
      {"\xC1\xBF", 0, 0},          // overlong, two bytes
      {"\xE0\x9F\xBF", 0, 0},      // overlong, three bytes
      {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong, four bytes
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},
      {"\x80", 0, 0},              // a continuation byte alone
      {"\xC3", 0, 0},              // cut short
      {"\xE2\x82", 0, 0},
      {"\xC3(", 0, 0},             // no continuation byte
      {"\xF6", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    char32_t cp = 0xFFFFFFFF;
    EXPECT_EQ(utf8_sequence(c.bytes, 0, &cp), c.length);
    if (c.length > 0) {
      EXPECT_EQ(cp, c.code_point);
    }
    // Each case holds at most one character, so the text is valid exactly when that character's
    // length is the whole size.
    EXPECT_EQ(is_utf8(c.bytes), c.length == c.bytes.size());
  }
  EXPECT_TRUE(is_utf8(""));
  EXPECT_FALSE(is_utf8("K\xC3\xB6ln \xF6"));
}

TEST(Utf8, ToLatin1KeepsTheFirstPlaneOfBytesAndNamesWhatCannotBeKept) {
  struct Case {
    std::string in, out, problem;
  };
  const std::vector<Case> cases = {
      {"", "", ""},
      {"K\xC3\xB6ln \xC3\xBF\x7F", "K\xF6ln \xFF\x7F", ""},
      {"a\xE2\x82\xAC", "a", "character U+20AC cannot be written in Latin-1"},
      {"\xF0\x9F\x98\x80", "", "character U+1F600 cannot be written in Latin-1"},
      {"K\xF6ln", "K", "invalid UTF-8 byte sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    // Filled beforehand to show that the conversion replaces the old text instead of appending to
    // it.
    std::string out = "left over";
    EXPECT_EQ(utf8_to_latin1(c.in, out), c.problem);
    EXPECT_EQ(out, c.out);  // as far as it got
  }
}

}  // namespace
}  // namespace tarvek
