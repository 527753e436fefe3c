#include "table/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tarvek {

std::string two_digits(int value) {
  std::string text = std::to_string(value);
  if (text.size() < 2) text.insert(text.begin(), '0');
  return text;
}

std::string number_text(double x, char decimal_mark) {
  std::string out;
  append_number_text(out, x, decimal_mark);
  return out;
}

void append_number_text(std::string& out, double x, char decimal_mark) {
  if (std::isnan(x)) return;
  if (std::isinf(x)) {
    out += x > 0 ? "inf" : "-inf";
    return;
  }
  if (std::signbit(x)) out += '-';
  double ax = std::fabs(x);
  if (ax == 0.0) {
    out += '0';
    out += decimal_mark;
    out += '0';
    return;
  }
  // Shortest round-trip digits in scientific form: d[.ddd]e[+-]xx.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = sci.find('e');
  char digit_buf[32];
  std::size_t n = 0;
  for (char c : sci.substr(0, e))
    if (c != '.') digit_buf[n++] = c;
  const std::string_view digits(digit_buf, n);
  int exponent = 0;
  const char* exp_begin = buf + e + 1 + (buf[e + 1] == '+' ? 1 : 0);
  std::from_chars(exp_begin, res.ptr, exponent);

  if (ax >= 1e-4 && ax < 1e16) {
    int point = exponent + 1;  // digits before the point
    if (point <= 0) {
      out += '0';
      out += decimal_mark;
      out.append(static_cast<std::size_t>(-point), '0');
      out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
      out += digits;
      out.append(static_cast<std::size_t>(point) - digits.size(), '0');
      out += decimal_mark;
      out += '0';
    } else {
      out += digits.substr(0, static_cast<std::size_t>(point));
      out += decimal_mark;
      out += digits.substr(static_cast<std::size_t>(point));
    }
    return;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += decimal_mark;
    out += digits.substr(1);
  }
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  int ae = std::abs(exponent);
  if (ae < 10) out += '0';
  out += std::to_string(ae);
}

}  // namespace tarvek
