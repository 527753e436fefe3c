// Texts inside the tool are Latin-1 bytes; the protocol log and the XML
// document are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tarvek {

// Appends one Latin-1 character as UTF-8 (one byte below 0x80, else two).
inline void append_utf8(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A Latin-1 text as UTF-8.
inline std::string latin1_to_utf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) append_utf8(out, static_cast<unsigned char>(c));
  return out;
}

// True when `s` equals `lower` (given in lower case) with the ASCII letters
// of `s` taken without regard to case; every other byte must match exactly.
inline bool equals_ignoring_case(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace tarvek
