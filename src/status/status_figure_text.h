// How the status overview's figures read in the text and on the page: counts
// as digits, amounts with two decimals and a decimal comma as the rest of the
// tool writes them, "-" for the figure of an absent file; and in JSON as
// numbers that read back as exactly the two-decimal value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tarvek {

// x with two decimals after a '.', rounded as printf's "%.2f" rounds the
// exact binary value (2.675 gives "2.67"), every whole digit written however
// large; "-0.00" for a negative amount that rounds to zero, "inf" and "-inf"
// for the infinities. Never fails.
std::string two_decimals(double x);

// The digits of n, or "-" when absent; never fails.
std::string count_text(const std::optional<std::uint64_t>& n);

// two_decimals of x with a ',' for the '.', "0,00" for a negative amount that
// rounds to zero; "-" when absent. Never fails.
std::string total_text(const std::optional<double>& x);

// x as a JSON number whose shortest text is two_decimals(x) without its
// trailing zeros; two_decimals(x) as a string where a double cannot carry
// its digits; null when absent or not finite. Never fails.
nlohmann::ordered_json total_json(const std::optional<double>& x);

}  // namespace tarvek
