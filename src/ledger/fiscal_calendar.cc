#include "ledger/fiscal_calendar.h"

#include <charconv>

#include "table/error.h"
#include "table/names.h"
#include "table/number_text.h"
#include "table/table.h"

namespace tarvek {

namespace {

long long parse_whole(const std::string& text, const char* what) {
  long long v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || p != end)
    throw Error(std::string(what) + " '" + text + "' is not a decimal whole number");
  return v;
}

}  // namespace

std::string year_offset(const std::string& year, int offset) {
  return std::to_string(parse_whole(year, "year") + offset);
}

PeriodMap bookkeep_filter(const std::string& year, const std::string& month,
                          const std::string& first_month) {
  std::vector<std::string> keys;
  for (int m = 1; m <= 12; ++m) keys.push_back(year + two_digits(m));
  if (first_month != "01") {
    std::vector<std::string> other;
    bool starts_last_year = first_month > month;
    std::string other_year = year_offset(year, starts_last_year ? -1 : 1);
    for (int m = 1; m <= 12; ++m) other.push_back(other_year + two_digits(m));
    if (starts_last_year) keys.insert(keys.begin(), other.begin(), other.end());
    else keys.insert(keys.end(), other.begin(), other.end());
    long long f = parse_whole(first_month, "first month of the fiscal year");
    if (f < 1 || f > 12) throw Error("first month of the fiscal year '" + first_month + "' is not 01 to 12");
    keys = std::vector<std::string>(keys.begin() + (f - 1), keys.begin() + (f - 1) + 13);
  }
  keys.insert(keys.begin(), year + "00");
  PeriodMap map;
  map.push_back({keys[0], std::string(names::kOpeningBalance)});
  for (int i = 1; i <= 12; ++i) map.push_back({keys[static_cast<std::size_t>(i)], std::string(names::kPeriodColumnPrefix) + two_digits(i)});
  return map;
}

FilterKeys filter_keys(const std::string& year, const std::string& month,
                       const std::string& first_month) {
  bool starts_last_year = first_month > month;
  FilterKeys k;
  k.from = (starts_last_year ? year_offset(year, -1) : year) + first_month;
  k.prev = year_offset(year, starts_last_year ? -2 : -1) + first_month;
  k.to = year + month;
  k.opening = year + "00";
  k.prev_opening = year_offset(year, -1) + "00";
  return k;
}

int period_no(const PeriodMap& map, const std::string& filter_to) {
  for (std::size_t i = 0; i < map.size(); ++i)
    if (map[i].key == filter_to) return static_cast<int>(i) + 1;
  throw Error("period key " + filter_to + " of the exported month is not in the period map");
}

const std::string* period_column(const PeriodMap& map, std::string_view key) {
  for (const PeriodEntry& e : map)
    if (e.key == key) return &e.column;
  return nullptr;
}

}  // namespace tarvek
