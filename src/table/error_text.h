// The one line a program prints for a failure: UTF-8, without control
// characters, whatever bytes of the inputs the message quotes.
#pragma once

#include <string>
#include <string_view>

namespace tarvek {

// The text itself when it is valid UTF-8, else its bytes read as Latin-1 and
// written as UTF-8 (a folder name from an old system, an input text); never
// fails.
std::string utf8_text(std::string_view text);

// Messages quote input texts, which are Latin-1: a message that is not valid
// UTF-8 is converted from Latin-1. Control characters are shown as \xNN.
std::string error_line(std::string_view message);

}  // namespace tarvek
