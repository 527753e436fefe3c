#include "output/hbv_fields.h"

#include "table/error.h"
#include "table/names.h"
#include "table/number_text.h"

namespace tarvek {

std::vector<HeaderField> hbv_header(const std::string& year, const std::string& month,
                                    const std::string& first_month, const std::vector<MakeEntry>& makes,
                                    const std::vector<SiteEntry>& sites, const std::tm& now) {
  if (sites.empty()) throw Error("the site list is empty: the document has no MainBmCode");
  return {{"Country", "DE"},
          {"MainBmCode", sites.front().site_code},
          {"Month", month},
          {"Year", year},
          {"Currency", "EUR"},
          {"NumberOfMakes", std::to_string(makes.size())},
          {"NumberOfSites", std::to_string(sites.size())},
          {"ExtractionDate",
           two_digits(now.tm_mday) + "." + two_digits(now.tm_mon + 1) + "." + std::to_string(now.tm_year + 1900)},
          {"ExtractionTime", two_digits(now.tm_hour) + ":" + two_digits(now.tm_min) + ":" + two_digits(now.tm_sec)},
          {"BeginFiscalYear", first_month}};
}

std::vector<std::string> record_elements(const std::vector<std::string>& period_columns, int period_no) {
  std::vector<std::string> out(ACCOUNT_INFO.begin(), ACCOUNT_INFO.end());
  out.emplace_back(names::kDecimals);
  for (int i = 0; i < period_no && i < static_cast<int>(period_columns.size()); ++i)
    out.push_back(period_columns[static_cast<std::size_t>(i)]);
  out.emplace_back(names::kCumulatedYear);
  return out;
}

}  // namespace tarvek
