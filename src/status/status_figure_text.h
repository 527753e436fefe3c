// How the status overview's figures read in the text and on the page: counts
// as digits, amounts with two decimals, "-" for the figure of an absent file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarvek {

// x with two decimals after a '.', rounded as printf's "%.2f" rounds the
// exact binary value (2.675 gives "2.67"), every whole digit written however
// large; "-0.00" for a negative amount that rounds to zero, "inf" and "-inf"
// for the infinities. Never fails.
std::string two_decimals(double x);

// The digits of n, or "-" when absent; never fails.
std::string count_text(const std::optional<std::uint64_t>& n);

// two_decimals of x, or "-" when absent; never fails.
std::string total_text(const std::optional<double>& x);

}  // namespace tarvek
