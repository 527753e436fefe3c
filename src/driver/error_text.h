// The one line a program prints for a failure: UTF-8, without control
// characters, whatever bytes of the inputs the message quotes.
#pragma once

#include <functional>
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

// Runs a program's body and returns its exit status; a failure it throws is
// printed as the one line "<program>: <message>" on standard error (after
// standard output is flushed) and gives the status 1.
int run_reporting_failure(std::string_view program, const std::function<int()>& body);

}  // namespace tarvek
