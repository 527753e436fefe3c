// The status overview as one self-contained HTML page: inline CSS and SVG, no
// script, no font or image fetched, so that it works offline and attached to
// a mail. A grid of base folders by months, each cell coloured by state and
// marked with a letter, its figures in a tooltip; a bar chart of the unmapped
// total per month for each folder; the date it describes. It reads well on a
// narrow screen (the grid scrolls sideways) and in print.
#pragma once

#include <string>

#include "status/status_scan.h"

namespace tarvek {

// The page, UTF-8. Folder names that are not UTF-8 are read as Latin-1, and
// every text is escaped. Never fails.
std::string status_html(const StatusReport& report);

// The mark of a state in the grid, readable without colour: "E" exported,
// "N" no data, "!" incomplete, "–" not run.
std::string_view state_mark(MonthState state);

}  // namespace tarvek
