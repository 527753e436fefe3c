// Texts inside the tool are Latin-1 bytes; the protocol log and the XML
// document are UTF-8.
#pragma once

#include <string>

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

}  // namespace tarvek
