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

// The digits of n, or "-" when absent; never fails.
std::string count_text(const std::optional<std::uint64_t>& n);

// euro_text of x; "-" when absent. Never fails.
std::string total_text(const std::optional<double>& x);

// euro_json of x; null when absent. Never fails.
nlohmann::ordered_json total_json(const std::optional<double>& x);

}  // namespace tarvek
