/*
 * Filters a folder's listing by the start and end of each name; whatever stands between the two is
 * accepted, even nothing.
 */
#include "ledger/balance_folder.h"

#include <string_view>

#include "platform/folder.h"
#include "table/error.h"
#include "table/latin1.h"

namespace tarvek {

std::vector<std::string> list_balance_files(const std::string& data_dir) {
  std::vector<std::string> out;
  std::vector<std::string> names;
  if (const platform::SystemError error = platform::list_folder(data_dir, names)) {
    if (error.is_missing()) return out;
    throw Error(platform::shown_path(data_dir) + ": cannot list: " + error.reason());
  }
  constexpr std::string_view prefix = "guv_bilanz_salden", suffix = ".csv";
  for (const std::string& name : names) {
    // Keeps the subtraction for the suffix from wrapping below zero: with 17 and 4 characters,
    // names under 21 are dropped here.
    if (name.size() < prefix.size() + suffix.size()) continue;
    if (!equals_ignoring_case(std::string_view(name).substr(0, prefix.size()), prefix)) continue;
    if (!equals_ignoring_case(std::string_view(name).substr(name.size() - suffix.size()), suffix)) continue;
    out.push_back(data_dir + "/" + name);
  }
  return out;
}

}  // namespace tarvek
