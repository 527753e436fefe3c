// Reading UTF-8: the protocol log and the XML document are UTF-8, error
// messages must be, and the converter reads XML documents back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvek {

// The length (1 to 4) of the well-formed UTF-8 sequence at `at`, its code
// point in `*cp`; 0 for a broken, overlong or surrogate sequence.
std::size_t utf8_sequence(std::string_view text, std::size_t at, char32_t* cp);

// True when the whole text is well-formed UTF-8.
bool is_utf8(std::string_view text);

// The UTF-8 text `in` as Latin-1 in `out`, every character being U+0000 to
// U+00FF. Returns an empty text on success, otherwise what went wrong.
std::string utf8_to_latin1(std::string_view in, std::string& out);

}  // namespace tarvek
