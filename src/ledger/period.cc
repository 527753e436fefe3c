/*
 * Checks and formats months. parse_period tests the shape, then the month, and only then builds a
 * Period, so bad text comes back as a fault and not as the constructor's Error.
 */
#include "ledger/period.h"

#include "table/digits.h"
#include "table/error.h"
#include "table/number_text.h"

namespace tarvek {

namespace {

// The value of a text of ASCII digits.
int digits_value(std::string_view digits) {
  // No overflow check is needed: parse_period passes at most four digits.
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

Period::Period(int year, int month) : year_(year), month_(month) {
  if (month < 1 || month > 12)
    throw Error("month " + std::to_string(month) + " of the year " + std::to_string(year) + " is not 1 to 12");
}

std::string Period::year_text() const { return year_digits(year_); }

std::string Period::month_text() const { return two_digits(month_); }

std::string Period::text() const { return year_text() + "-" + month_text(); }

std::string year_digits(int year) {
  std::string digits = std::to_string(year);
  // 999 becomes "0999"; a negative year is left unpadded, as zeros would land before its sign.
  if (year >= 0 && digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

ParsedPeriod parse_period(std::string_view text) {
  // The size is tested first, which keeps text[4] and both substr calls in range.
  if (text.size() != 7 || text[4] != '-' || !all_ascii_digits(text.substr(0, 4)) ||
      !all_ascii_digits(text.substr(5, 2)))
    return {std::nullopt, PeriodFault::kShape};
  const int month = digits_value(text.substr(5, 2));
  if (month < 1 || month > 12) return {std::nullopt, PeriodFault::kMonth};
  return {Period(digits_value(text.substr(0, 4)), month), PeriodFault::kNone};
}

}  // namespace tarvek
