// A month to export as a value: its year and month as numbers, and the
// texts that every file name, period key and document header of the month
// is built from ("2024", "03", "2024-03"). A text becomes a period only
// through parse_period, which checks the month as well as the shape.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace tarvek {

class Period {
 public:
  // January of the year 0, a placeholder until a period is assigned.
  Period() = default;
  // The month `month` (1 to 12) of `year`. Throws Error naming the month
  // otherwise.
  Period(int year, int month);

  int year() const { return year_; }
  int month() const { return month_; }

  // "2024": the year's digits, at least four (year_digits), as the year
  // folder is named.
  std::string year_text() const;
  // "03": the month with two digits.
  std::string month_text() const;
  // "2024-03": the period text of the month's file names and of the overview.
  std::string text() const;

  // Periods order by time.
  auto operator<=>(const Period&) const = default;

 private:
  int year_ = 0;
  int month_ = 1;
};

// The text of a year as every file name and period key writes it: its
// decimal digits, at least four ("0999", "2024"); never fails.
std::string year_digits(int year);

// Why a text is no period.
enum class PeriodFault {
  kNone,
  kShape,  // not four digits, a hyphen and two digits
  kMonth,  // the shape, but a month 00 or 13 to 99
};

struct ParsedPeriod {
  std::optional<Period> period;  // set when the text is a period
  PeriodFault fault = PeriodFault::kNone;
};

// The period written "YYYY-MM": four digits, a hyphen, two digits of a month
// 01 to 12. Anything else gives no period and its fault; never fails.
ParsedPeriod parse_period(std::string_view text);

}  // namespace tarvek
