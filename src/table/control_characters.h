// Control characters in texts that reach a one-line message or the XML
// document: inputs are bytes and may hold any of them.
#pragma once

#include <string>
#include <string_view>

namespace tarvek {

// True for the characters XML 1.0 forbids: below 0x20, except tab, line feed
// and carriage return.
inline bool forbidden_in_xml(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// The text with every control character (below 0x20, and 0x7F) shown as
// \xNN, so that it stays on one line of a message.
std::string printable(std::string_view text);

}  // namespace tarvek
