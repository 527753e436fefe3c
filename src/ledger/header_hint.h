// Why the header of an input file may lack a column it needs: spreadsheet
// programs save CSV as UTF-8 (often with a byte-order mark) or with ',' as
// the separator, and the names then read differently.
#pragma once

#include <string>
#include <vector>

namespace tarvek {

// A note for an error about missing columns: " (<why>: <what to do>)" when
// the header names show that the file was saved as UTF-8 or with a separator
// other than ';', else the empty text.
std::string header_hint(const std::vector<std::string>& names);

}  // namespace tarvek
