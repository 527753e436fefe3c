// The forms tarvek-explain's text is built of: Latin-1 texts shown in UTF-8,
// keys quoted where a blank or a control character would hide, columns
// padded by characters, and long lists of values wrapped at 100 columns
// with each name kept with its value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "explain/explain_cells.h"

namespace tarvek {

// Lines of the text are wrapped to at most this many characters where they
// list values.
inline constexpr std::size_t kTextColumns = 100;

// A Latin-1 text of the inputs in UTF-8.
std::string u(std::string_view latin1);

// A key or account (Latin-1) as the text shows it: in UTF-8, and in single
// quotes with its control characters written as \t, \n, \r or \xHH when it
// holds a blank or a control character, or is empty; never fails.
std::string shown_key(std::string_view latin1);

// The width of a UTF-8 text in characters.
std::size_t width(std::string_view utf8);
// The text padded with blanks on the right, or on the left, to `to` characters.
std::string pad(std::string utf8, std::size_t to);
std::string left_pad(std::string utf8, std::size_t to);

// An amount in euros with two decimals and a decimal comma; "missing".
std::string euros(const Amount& a);

// "Period01 -1000,12   CumulatedYear -1000,12": the cells that are there;
// "no amount" when none is.
std::vector<std::string> value_items(const Values& values);

// `head` followed by the items separated by `separator`, wrapped before an
// item that would pass kTextColumns (the first one too, when `head` is
// longer than `indent`); wrapped lines start with `indent` blanks. Ends
// with a line end.
std::string wrapped(const std::string& head, const std::vector<std::string>& items, std::size_t indent,
                    std::string_view separator = "   ");

}  // namespace tarvek
