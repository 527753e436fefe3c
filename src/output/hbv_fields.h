// What the HbvData document of a period holds besides its records: the
// header fields and the names of the leaves of every Record.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "ledger/period.h"
#include "mapping/make_site.h"
#include "output/hbv_xml.h"

namespace tarvek {

// The ten header fields: Country, MainBmCode (the first site's code), Month
// and Year (of `period`), Currency, NumberOfMakes, NumberOfSites,
// ExtractionDate ("%d.%m.%Y"), ExtractionTime ("%H:%M:%S"), BeginFiscalYear
// (first_month with two digits). Throws when the site list is empty, before
// any file is touched.
std::vector<HeaderField> hbv_header(const Period& period, int first_month, const std::vector<MakeEntry>& makes,
                                    const std::vector<SiteEntry>& sites, const std::tm& now);

// The children of every Record: the seven key fields, Decimals, the first
// `period_no` period columns in map order, CumulatedYear.
std::vector<std::string> record_elements(const std::vector<std::string>& period_columns, int period_no);

}  // namespace tarvek
