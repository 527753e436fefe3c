#include "status/status_figure_text.h"

#include <charconv>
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

std::string total_text(const std::optional<double>& x) { return x ? two_decimals(*x) : "-"; }

}  // namespace tarvek
