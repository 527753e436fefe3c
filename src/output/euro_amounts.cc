#include "output/euro_amounts.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "table/number_text.h"

namespace tarvek {

namespace {

// x with two decimals after `mark`; a negative amount that rounds to zero is
// shown without its sign.
std::string unsigned_zero_text(double x, char mark) {
  std::string s = two_decimal_text(x, mark);
  if (s[0] == '-' && s.find_first_not_of("-0.,") == std::string::npos) s.erase(0, 1);
  return s;
}

// Digits a double carries whatever they are.
constexpr int kSafeDigits = std::numeric_limits<double>::digits10;

}  // namespace

std::string euro_text(double x) { return unsigned_zero_text(x, ','); }

nlohmann::ordered_json euro_json(double x) {
  if (!std::isfinite(x)) return nullptr;
  const std::string text = unsigned_zero_text(x, '.');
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
