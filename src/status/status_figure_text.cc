#include "status/status_figure_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarvek {

std::string two_decimals(double x) {
  // A sign, the whole digits of the largest double, the point and two decimals.
  constexpr std::size_t kRoom = 1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + 2;
  char text[kRoom];
  // Fixed notation with a precision reads as printf's, in the C locale.
  const std::to_chars_result end = std::to_chars(text, text + kRoom, x, std::chars_format::fixed, 2);
  return std::string(text, end.ptr);
}

std::string count_text(const std::optional<std::uint64_t>& n) { return n ? std::to_string(*n) : "-"; }

std::string total_text(const std::optional<double>& x) {
  if (!x) return "-";
  std::string s = two_decimals(*x);
  if (s == "-0.00") s = "0.00";
  const std::size_t point = s.find('.');
  if (point != std::string::npos) s[point] = ',';
  return s;
}

nlohmann::ordered_json total_json(const std::optional<double>& x) {
  if (!x || !std::isfinite(*x)) return nullptr;
  std::string text = two_decimals(*x);
  if (text == "-0.00") text = "0.00";
  int digits = 0;
  for (char c : text) digits += c >= '0' && c <= '9';
  // Up to 15 significant digits the nearest double's shortest text, which
  // JSON writes, is the text itself.
  if (digits > std::numeric_limits<double>::digits10) return text;
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace tarvek
