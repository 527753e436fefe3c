#include "explain/explain_amounts.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarvek {

namespace {

// x with two decimals after a '.', as printf's "%.2f", in the C locale.
std::string point_text(double x) {
  // A sign, the whole digits of the largest double, the point and two decimals.
  constexpr std::size_t kRoom = 1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + 2;
  char text[kRoom];
  const std::to_chars_result end = std::to_chars(text, text + kRoom, x, std::chars_format::fixed, 2);
  std::string s(text, end.ptr);
  if (s == "-0.00") s = "0.00";
  return s;
}

// Digits a double carries whatever they are.
constexpr int kSafeDigits = std::numeric_limits<double>::digits10;

}  // namespace

std::string euro_text(double x) {
  std::string s = point_text(x);
  const std::size_t point = s.find('.');
  if (point != std::string::npos) s[point] = ',';
  return s;
}

nlohmann::ordered_json euro_json(double x) {
  if (!std::isfinite(x)) return nullptr;
  const std::string text = point_text(x);
  int digits = 0;
  for (char c : text) digits += c >= '0' && c <= '9';
  // The text's value as the nearest double; with at most 15 significant
  // digits that double's shortest text, which JSON writes, is the text.
  if (digits > kSafeDigits) return text;
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace tarvek
