// The one line a program prints for a failure: UTF-8, without control
// characters, whatever bytes of the inputs the message quotes.
#pragma once

#include <string>
#include <string_view>

namespace tarvek {

// Messages quote input texts, which are Latin-1: a message that is not valid
// UTF-8 is converted from Latin-1. Control characters are shown as \xNN.
std::string error_line(std::string_view message);

}  // namespace tarvek
