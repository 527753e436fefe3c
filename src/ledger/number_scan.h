// The grammar of numbers and missing marks in input fields. A number is
// blanks, an optional sign, digits with an optional ',' and digits (at least
// one digit in all), an optional exponent, blanks; or a signed inf/infinity
// in any letter case. Blanks are spaces and tabs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "table/latin1.h"

namespace tarvek {

struct NumberText {
  bool ok = false;        // the field is a number
  bool whole = false;     // digits only: no comma, no exponent
  bool infinite = false;  // inf or infinity
  bool negative = false;
  std::string_view body;  // without blanks around and without a leading '+'
};

// Reads the field against the grammar; `ok` false when it is no number.
// `body` views into `field`. Inline, as is_missing_field: both run for every
// field of an inferred column, millions of times.
inline NumberText scan_number(std::string_view field);

// The value of a field that scan_number accepted, correctly rounded; "-0" and
// "-0,0" give negative zero.
double parse_double(const NumberText& number);

// A number written the plain way of the balance files: an optional '-',
// digits, and optionally ',' and digits, nothing around it, at most 18
// digits in all. Its value is found from the digits as one whole number.
struct PlainNumber {
  bool whole = false;       // no comma
  std::int64_t integer = 0;  // the value of a whole number
  double value = 0.0;       // the value, as parse_double gives it
};

// Reads a plain number: true with `out` set, false for any other field
// (which scan_number and parse_double then read). Exact: the digits make a
// whole number m; a whole number is m converted as from_chars and a cast
// would, and a number with a comma is m / 10^k, which is exact in both
// operands (m at most 2^53, 10^k at most 10^18) and so correctly rounded
// by the one division, as parse_double is.
inline bool read_plain_number(std::string_view field, PlainNumber& out);

// True for an empty field and for the words that mean "no value" in an
// inferred column ("NA", "NaN", "null", "#N/A", ...), exactly as written.
inline bool is_missing_field(std::string_view field);

// ---- Implementation ----------------------------------------------------------

namespace number_scan_detail {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

inline constexpr std::uint64_t kLargestExactMantissa = std::uint64_t{1} << 53;

inline constexpr std::string_view kMissingWords[] = {
    "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND", "1.#QNAN",
    "<NA>", "N/A",      "NA",  "NULL",    "NaN",      "n/a",  "nan",  "null"};

}  // namespace number_scan_detail

inline NumberText scan_number(std::string_view s) {
  NumberText t;
  std::size_t b = 0, e = s.size();
  while (b < e && number_scan_detail::is_blank(s[b])) ++b;
  while (e > b && number_scan_detail::is_blank(s[e - 1])) --e;
  if (b == e) return t;
  std::size_t i = b;
  if (s[i] == '+' || s[i] == '-') {
    t.negative = s[i] == '-';
    ++i;
  }
  // from_chars takes '-' but not '+'.
  std::size_t body_begin = s[b] == '+' ? b + 1 : b;
  t.body = s.substr(body_begin, e - body_begin);
  auto digits = [&] {
    std::size_t start = i;
    while (i < e && s[i] >= '0' && s[i] <= '9') ++i;
    return i - start;
  };
  std::size_t n = digits();
  bool whole = true;
  if (i < e && s[i] == ',') {
    ++i;
    n += digits();
    whole = false;
  }
  if (n == 0) {
    std::string_view word = s.substr(i, e - i);
    // The words stand alone after an optional sign: ",inf" is no number.
    if (i < e && whole && (equals_ignoring_case(word, "inf") || equals_ignoring_case(word, "infinity"))) {
      t.ok = true;
      t.infinite = true;
    }
    return t;
  }
  if (i < e && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < e && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return t;
    whole = false;
  }
  t.ok = i == e;
  t.whole = whole;
  return t;
}

inline bool read_plain_number(std::string_view s, PlainNumber& out) {
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p < end && *p == '-';
  p += negative;
  const char* const digits_start = p;
  std::uint64_t m = 0;
  while (p < end && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned char>(*p++ - '0');
  const char* const comma = p;
  const bool whole = p == end;
  if (!whole) {
    if (*p != ',') return false;
    ++p;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) m = m * 10 + static_cast<unsigned char>(*p++ - '0');
    if (p != end) return false;
  }
  const std::size_t digits = static_cast<std::size_t>(end - digits_start) - !whole;
  if (digits == 0 || digits > 18) return false;
  out.whole = whole;
  if (whole) {
    out.integer = negative ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m);
    // The cast of the integer, but "-0" is negative zero.
    out.value = m == 0 && negative ? -0.0 : static_cast<double>(out.integer);
    return true;
  }
  if (m > number_scan_detail::kLargestExactMantissa) return false;
  const double v = static_cast<double>(m) / number_scan_detail::kExactPowersOfTen[end - comma - 1];
  out.value = negative ? -v : v;
  return true;
}

inline bool is_missing_field(std::string_view s) {
  if (s.empty()) return true;
  if (s.size() > 8) return false;
  for (std::string_view w : number_scan_detail::kMissingWords)
    if (s == w) return true;
  return false;
}

}  // namespace tarvek
