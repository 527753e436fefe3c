// Text of a double: the shortest digits that read back to the same value,
// positional for zero and 1e-4 <= |x| < 1e16 (at least one digit on each side
// of the point), exponent form otherwise ("1e+16", "1,5e-05"). NaN gives the
// empty text, infinities "inf" and "-inf". Used by the report files (',' as
// the decimal mark) and the protocol log ('.').
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvek {

// The text of x as above, with `decimal_mark` between the whole and the
// fractional digits; never fails.
std::string number_text(double x, char decimal_mark);
// The same text appended to `out`, for writers that fill one buffer.
void append_number_text(std::string& out, double x, char decimal_mark);

// Room enough for any number text.
inline constexpr std::size_t kNumberTextRoom = 32;
// The same text written at `first`, which has kNumberTextRoom bytes of room;
// returns the end of the text. For writers that fill a buffer through a cursor.
char* write_number_text(char* first, double x, char decimal_mark);

// Room enough for the text of any whole number: a sign and 19 digits.
inline constexpr std::size_t kIntTextRoom = 20;
// The decimal digits of v, after a '-' when negative, written at `first`,
// which has kIntTextRoom bytes of room; returns the end of the text.
inline char* write_int_text(char* first, std::int64_t v) {
  return std::to_chars(first, first + kIntTextRoom, v).ptr;
}

// A month, day or time field with two digits: 4 gives "04".
std::string two_digits(int value);

// x with exactly two decimals after `decimal_mark`, rounded as printf's
// "%.2f" rounds the exact binary value (2.675 gives "2.67"), every whole
// digit written however large the amount; "-0.00" for a negative amount that
// rounds to zero; "nan", "inf" and "-inf" for what is no number. The one
// two-decimal form of amounts shown to a person; never fails.
std::string two_decimal_text(double x, char decimal_mark);

}  // namespace tarvek
