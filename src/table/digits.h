// Decimal digits in texts read from the inputs (bytes, not locale characters).
#pragma once

#include <string_view>

namespace tarvek {

// True for the ASCII digits 0 to 9.
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when the text is not empty and holds only the digits 0 to 9.
inline bool all_ascii_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!is_digit(c)) return false;
  return true;
}

}  // namespace tarvek
