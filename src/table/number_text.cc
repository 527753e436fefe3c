#include "table/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tarvek {

std::string two_digits(int value) {
  std::string text = std::to_string(value);
  if (text.size() < 2) text.insert(text.begin(), '0');
  return text;
}

std::string two_decimal_text(double x, char decimal_mark) {
  if (std::isnan(x)) return "nan";
  // A sign, the whole digits of the largest double, the mark and two decimals.
  constexpr std::size_t kRoom = 1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + 2;
  char text[kRoom];
  // Fixed notation with a precision rounds as printf's does, in the C locale.
  const std::to_chars_result end = std::to_chars(text, text + kRoom, x, std::chars_format::fixed, 2);
  std::string out(text, end.ptr);
  if (std::isfinite(x)) out[out.size() - 3] = decimal_mark;
  return out;
}

std::string number_text(double x, char decimal_mark) {
  std::string out;
  append_number_text(out, x, decimal_mark);
  return out;
}

namespace {

// Amounts are mostly whole cents, and the general path below costs a
// scientific conversion and a rearrangement. Writes the text of ax (positive,
// finite) and returns its end when ax is the double nearest to a whole number
// of cents below 1e12; returns nullptr otherwise. Below 1e12 an ulp is under
// 1/1000, so no other text of at most as many digits reads back as ax: the
// cents with their trailing zeros dropped are the shortest digits.
char* write_whole_cents(char* p, double ax, char decimal_mark) {
  if (!(ax < 1e12)) return nullptr;
  const double cents = std::nearbyint(ax * 100.0);
  // n / 100.0 is the double nearest to the decimal n/100: one rounding.
  if (cents / 100.0 != ax) return nullptr;
  const auto n = static_cast<std::uint64_t>(cents);
  p = std::to_chars(p, p + 20, n / 100).ptr;
  *p++ = decimal_mark;
  const auto fraction = static_cast<unsigned>(n % 100);
  *p++ = static_cast<char>('0' + fraction / 10);
  if (fraction % 10 != 0) *p++ = static_cast<char>('0' + fraction % 10);
  return p;
}

// Writes the text of ax (positive, finite) from its shortest round-trip
// digits in scientific form, d[.ddd]e[+-]xx; returns the end.
char* write_shortest(char* p, double ax, char decimal_mark) {
  char sci[kNumberTextRoom];
  const char* const sci_end = std::to_chars(sci, sci + sizeof sci, ax, std::chars_format::scientific).ptr;
  char digits[20];
  std::size_t n = 0;
  const char* q = sci;
  for (; *q != 'e'; ++q)
    if (*q != '.') digits[n++] = *q;
  ++q;  // past 'e'
  const bool negative_exponent = *q == '-';
  int exponent = 0;
  for (++q; q < sci_end; ++q) exponent = exponent * 10 + (*q - '0');
  if (negative_exponent) exponent = -exponent;

  auto copy = [&p](const char* from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) *p++ = from[i];
  };
  auto zeros = [&p](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) *p++ = '0';
  };
  if (ax >= 1e-4 && ax < 1e16) {
    const int point = exponent + 1;  // digits before the point
    if (point <= 0) {
      *p++ = '0';
      *p++ = decimal_mark;
      zeros(static_cast<std::size_t>(-point));
      copy(digits, n);
    } else if (static_cast<std::size_t>(point) >= n) {
      copy(digits, n);
      zeros(static_cast<std::size_t>(point) - n);
      *p++ = decimal_mark;
      *p++ = '0';
    } else {
      copy(digits, static_cast<std::size_t>(point));
      *p++ = decimal_mark;
      copy(digits + point, n - static_cast<std::size_t>(point));
    }
    return p;
  }
  *p++ = digits[0];
  if (n > 1) {
    *p++ = decimal_mark;
    copy(digits + 1, n - 1);
  }
  *p++ = 'e';
  *p++ = exponent < 0 ? '-' : '+';
  const int ae = std::abs(exponent);
  if (ae < 10) *p++ = '0';
  return std::to_chars(p, p + 3, ae).ptr;
}

}  // namespace

// The longest text is a sign, "0," and three zeros before 17 digits, or a
// sign, 17 digits, a mark and "e-324": well within kNumberTextRoom.
char* write_number_text(char* p, double x, char decimal_mark) {
  if (std::isnan(x)) return p;
  if (std::isinf(x)) {
    if (x < 0) *p++ = '-';
    std::memcpy(p, "inf", 3);
    return p + 3;
  }
  if (std::signbit(x)) *p++ = '-';
  const double ax = std::fabs(x);
  if (ax == 0.0) {
    *p++ = '0';
    *p++ = decimal_mark;
    *p++ = '0';
    return p;
  }
  if (char* end = write_whole_cents(p, ax, decimal_mark)) return end;
  return write_shortest(p, ax, decimal_mark);
}

void append_number_text(std::string& out, double x, char decimal_mark) {
  char text[kNumberTextRoom];
  out.append(text, static_cast<std::size_t>(write_number_text(text, x, decimal_mark) - text));
}

}  // namespace tarvek
