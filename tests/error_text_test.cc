/*
 * Checks how text of unknown encoding becomes fit to show: one function settles on UTF-8, one
 * writes control characters as \x and two hex digits, and the error line shows both effects
 * together.
 */
#include "table/error_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/control_characters.h"

namespace tarvek {
namespace {

TEST(ErrorText, Utf8TextKeepsUtf8AndReadsAnythingElseAsLatin1) {
  EXPECT_EQ(utf8_text("K\xC3\xB6ln"), "K\xC3\xB6ln");
  EXPECT_EQ(utf8_text("K\xF6ln"), "K\xC3\xB6ln");
  // One byte that is no UTF-8 makes the whole text Latin-1.
  EXPECT_EQ(utf8_text("\xC3\xB6 \xF6"), "\xC3\x83\xC2\xB6 \xC3\xB6");
  EXPECT_EQ(utf8_text(""), "");
}

TEST(ErrorText, ErrorLineIsOneLineOfUtf8) {
  struct Case {
    std::string message, line;
  };
  // CR and LF are escaped one by one, which keeps the message on one line. The NUL case passes its
  // length, as the string would otherwise end at the NUL.
  const std::vector<Case> cases = {
      {"data/Kontenrahmen_uebersetzt.csv: line 3: missing field", "data/Kontenrahmen_uebersetzt.csv: line 3: missing field"},
      {"account 'M\xFCller\r\n01'", "account 'M\xC3\xBCller\\x0D\\x0A01'"},
      {"tab\there, bell\a, delete\x7F", "tab\\x09here, bell\\x07, delete\\x7F"},
      {"Standort_HBV 'Site \x1F' of K\xC3\xB6ln", "Standort_HBV 'Site \\x1F' of K\xC3\xB6ln"},
      {std::string("nul\0end", 7), "nul\\x00end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(error_line(c.message), c.line);
  }
}

TEST(ErrorText, PrintableShowsOnlyControlCharacters) {
  EXPECT_EQ(printable("\x1F \x20~\x7F\x80\xFF"), "\\x1F \x20~\\x7F\x80\xFF");
  for (int c = 0; c < 0x20; ++c) {
    const bool forbidden = forbidden_in_xml(static_cast<unsigned char>(c));
    EXPECT_EQ(forbidden, c != '\t' && c != '\n' && c != '\r') << c;
  }
  // Delete is escaped by printable above, yet XML 1.0 allows it, so the two rules differ here as
  // they do for tab, LF and CR.
  EXPECT_FALSE(forbidden_in_xml(0x7F));
}

}  // namespace
}  // namespace tarvek
