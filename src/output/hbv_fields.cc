/*
 * Derives the header values and the list of Record leaf names from the period, the make and site
 * lists and the clock time passed in. Both functions return plain values in document order, and
 * the XML writer emits them in that order, so the order built here is the order in the file.
 */
#include "output/hbv_fields.h"

#include "output/hbv_vocabulary.h"
#include "table/error.h"
#include "table/number_text.h"

namespace tarvek {

std::vector<HeaderField> hbv_header(const Period& period, int first_month, const std::vector<MakeEntry>& makes,
                                    const std::vector<SiteEntry>& sites, const std::tm& now) {
  // Must come before sites.front() below, which is undefined on an empty vector.
  if (sites.empty()) throw Error("the site list is empty: the document has no MainBmCode");
  auto field = [](std::string_view name, std::string value) {
    return HeaderField{std::string(name), std::move(value)};
  };
  // std::tm counts months from 0 and years from 1900, so tm_mon 2 and tm_year 125 give month 03
  // and year 2025.
  return {field(hbv::kCountry, "DE"),
          field(hbv::kMainBmCode, sites.front().site_code),
          field(hbv::kMonth, period.month_text()),
          field(hbv::kYear, period.year_text()),
          field(hbv::kCurrency, "EUR"),
          field(hbv::kNumberOfMakes, std::to_string(makes.size())),
          field(hbv::kNumberOfSites, std::to_string(sites.size())),
          field(hbv::kExtractionDate,
                two_digits(now.tm_mday) + "." + two_digits(now.tm_mon + 1) + "." + std::to_string(now.tm_year + 1900)),
          field(hbv::kExtractionTime,
                two_digits(now.tm_hour) + ":" + two_digits(now.tm_min) + ":" + two_digits(now.tm_sec)),
          field(hbv::kBeginFiscalYear, two_digits(first_month))};
}

std::vector<std::string> record_elements(const std::vector<std::string>& period_columns, int period_no) {
  std::vector<std::string> out(ACCOUNT_INFO.begin(), ACCOUNT_INFO.end());
  out.emplace_back(hbv::kDecimals);
  // Stops at the shorter of period_no and the list: period_no 3 with two columns adds both, and
  // zero or less adds none.
  for (int i = 0; i < period_no && i < static_cast<int>(period_columns.size()); ++i)
    out.push_back(period_columns[static_cast<std::size_t>(i)]);
  out.emplace_back(hbv::kCumulatedYear);
  return out;
}

}  // namespace tarvek
