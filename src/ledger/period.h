// A month to export, as the texts every file name of it is built from: the
// year in decimal digits and the month with two digits ("2024", "03").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "table/digits.h"

namespace tarvek {

struct Period {
  std::string year;   // "2024"
  std::string month;  // "03"

  // "2024-03": the period text of the month's file names and of the overview.
  std::string text() const { return year + "-" + month; }

  bool operator==(const Period&) const = default;
};

// The period written "YYYY-MM" (four digits, a hyphen, two digits); nullopt
// for any other text. The month's digits are not checked to be 01 to 12.
inline std::optional<Period> period_of_text(std::string_view text) {
  if (text.size() != 7 || text[4] != '-' || !all_ascii_digits(text.substr(0, 4)) ||
      !all_ascii_digits(text.substr(5, 2)))
    return std::nullopt;
  return Period{std::string(text.substr(0, 4)), std::string(text.substr(5, 2))};
}

}  // namespace tarvek
