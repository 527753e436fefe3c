/*
 * Writes an absent figure as "-" or JSON null; a present zero is still a figure and keeps its
 * digits.
 */
#include "status/status_figure_text.h"

#include "output/euro_amounts.h"

namespace tarvek {

std::string count_text(const std::optional<std::uint64_t>& n) { return n ? std::to_string(*n) : "-"; }

std::string total_text(const std::optional<double>& x) { return x ? euro_text(*x) : "-"; }

nlohmann::ordered_json total_json(const std::optional<double>& x) { return x ? euro_json(*x) : nullptr; }

}  // namespace tarvek
