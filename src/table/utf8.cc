/*
 * Decodes UTF-8 one sequence at a time; validation and the Latin-1 conversion both advance by the
 * length the decoder returns and stop at its 0. Without that check a broken byte would keep their
 * loops in place forever.
 */
#include "table/utf8.h"

#include <cstdio>

namespace tarvek {

// `at` must lie inside the text, as its byte is read unchecked; `*cp` is written only on success.
std::size_t utf8_sequence(std::string_view in, std::size_t at, char32_t* cp) {
  const auto c = static_cast<unsigned char>(in[at]);
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  // Lead bytes C0 and C1 could only start overlong forms, and those from F5 up only values past
  // U+10FFFF.
  const std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c < 0xF0 ? 3 : 0) : c >= 0xC2 ? 2 : 0;
  if (len == 0 || at + len > in.size()) return 0;
  char32_t value = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (std::size_t k = 1; k < len; ++k) {
    const auto d = static_cast<unsigned char>(in[at + k]);
    if ((d & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A4 gives 3, then 3 * 64 + 36 = 228, U+00E4.
    value = (value << 6) | (d & 0x3F);
  }
  // Overlong forms and surrogates are no characters.
  if ((len == 3 && value < 0x800) || (len == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  *cp = value;
  return len;
}

bool is_utf8(std::string_view text) {
  char32_t cp = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8_sequence(text, i, &cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

namespace {

std::string code_point_text(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

}  // namespace

// `in` must not view `out`, which is cleared first; after an error `out` holds the characters
// before the bad one.
std::string utf8_to_latin1(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    char32_t cp = 0;
    const std::size_t len = utf8_sequence(in, i, &cp);
    if (len == 0) return "invalid UTF-8 byte sequence";
    if (cp > 0xFF) return "character " + code_point_text(cp) + " cannot be written in Latin-1";
    out += static_cast<char>(static_cast<unsigned char>(cp));
    i += len;
  }
  return {};
}

}  // namespace tarvek
