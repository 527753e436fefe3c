// A month to export, as the texts every file name of it is built from: the
// year in decimal digits and the month with two digits ("2024", "03").
#pragma once

#include <string>

namespace tarvek {

struct Period {
  std::string year;   // "2024"
  std::string month;  // "03"

  // "2024-03": the period text of the month's file names and of the overview.
  std::string text() const { return year + "-" + month; }

  bool operator==(const Period&) const = default;
};

}  // namespace tarvek
