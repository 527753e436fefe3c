// The March 2023 document that the XML writer's and the converter's tests
// share (tests/data/xml/export_2023-03.xml): what the writer makes of one
// record with the header fields below, and whose head (header, make list,
// BmCode list) the converter gives every document of that month.
#pragma once

#include <string>
#include <vector>

#include "output/hbv_xml.h"
#include "test_support.h"

namespace tarvek::testing {

inline std::string march_document() { return read_file(fs::path(TARVEK_TEST_DATA) / "xml" / "export_2023-03.xml"); }

// The document up to its RecordList.
inline std::string march_document_head() {
  const std::string doc = march_document();
  return doc.substr(0, doc.find("  <RecordList>"));
}

// The header fields of the document, with other counts of makes and sites.
inline std::vector<HeaderField> march_header(const std::string& makes = "1", const std::string& sites = "1") {
  return {{"Country", "DE"},          {"MainBmCode", "1844"},           {"Month", "03"},
          {"Year", "2023"},           {"Currency", "EUR"},              {"NumberOfMakes", makes},
          {"NumberOfSites", sites},   {"ExtractionDate", "05.04.2023"}, {"ExtractionTime", "09:07:02"},
          {"BeginFiscalYear", "01"}};
}

// Its make and site lists.
inline const std::vector<MakeEntry> kMarchMakes = {{"01", "1844"}};
inline const std::vector<SiteEntry> kMarchSites = {{"01", "01", "1844"}};

}  // namespace tarvek::testing
