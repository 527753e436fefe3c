/*
 * Collects notes on why a header reads wrongly and joins them with "; " into one bracketed text.
 * Encoding and separator are checked independently, so one header can earn a note for each.
 */
#include "ledger/header_hint.h"

#include <string_view>

namespace tarvek {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSaveAsLatin1 = "save it as CSV in Latin-1 / Windows-1252";

// A letter of Latin-1 saved as UTF-8 reads as two bytes: C2 or C3, then a
// continuation byte (the letter \xE4 becomes \xC3\xA4).
bool holds_utf8_latin1_letter(std::string_view name) {
  // Comparing i + 1 with the size keeps the next byte in range and skips empty names.
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    const auto lead = static_cast<unsigned char>(name[i]);
    const auto next = static_cast<unsigned char>(name[i + 1]);
    if ((lead == 0xC2 || lead == 0xC3) && next >= 0x80 && next <= 0xBF) return true;
  }
  return false;
}

}  // namespace

std::string header_hint(const std::vector<std::string>& names) {
  std::string why;
  auto add = [&](const std::string& note) { why += (why.empty() ? "" : "; ") + note; };
  // Finding the mark skips the letter check, which would only repeat the same advice.
  if (!names.empty() && names.front().rfind(kByteOrderMark, 0) == 0) {
    add("the file starts with a UTF-8 byte-order mark: " + std::string(kSaveAsLatin1));
  } else {
    for (const std::string& name : names)
      if (holds_utf8_latin1_letter(name)) {
        add("the header looks UTF-8 encoded: " + std::string(kSaveAsLatin1));
        break;
      }
  }
  // With several names the ';' did split the header, so a comma within one of them is no sign of a
  // wrong separator.
  if (names.size() == 1) {
    const std::string& only = names.front();
    if (only.find(',') != std::string::npos)
      add("the header is a single field holding \",\": the separator must be \";\"");
    else if (only.find('\t') != std::string::npos)
      add("the header is a single field holding tabs: the separator must be \";\"");
  }
  return why.empty() ? why : " (" + why + ")";
}

}  // namespace tarvek
