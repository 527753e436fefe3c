// A month's files as the export writes them, made by hand for the tests of
// tarvek-status: an XML document, an unmapped-account report, an
// invalid-rows file.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tarvek::testing {

// An XML export document with n Record elements inside a RecordList, laid out
// as the export writes it.
inline std::string xml_with_records(int n) {
  std::string xml = "<?xml version=\"1.0\" ?>\r\n<HbvData>\r\n  <Header>\r\n    <Month>03</Month>\r\n  </Header>\r\n"
                    "  <RecordList>\r\n";
  for (int i = 0; i < n; ++i)
    xml += "    <Record>\r\n      <Account>4000</Account>\r\n      <CumulatedYear>-100</CumulatedYear>\r\n"
           "    </Record>\r\n";
  return xml + "  </RecordList>\r\n</HbvData>\r\n";
}

// An unmapped-account report: the given rows (label and CumulatedYear text),
// then the total row with the given CumulatedYear text.
inline std::string unmapped_report(const std::vector<std::pair<std::string, std::string>>& rows,
                                   const std::string& total) {
  std::string csv = "Konto_Nr_H\xE4ndler;Period01;CumulatedYear\r\n";
  for (const auto& [label, value] : rows) csv += label + ";" + value + ";" + value + "\r\n";
  return csv + "CumulatedYear;" + total + ";" + total + "\r\n";
}

// An invalid-rows file of n rows under its header (the last one the total row).
inline std::string invalid_rows_file(int n) {
  std::string csv = "Period01;CumulatedYear;Konto_Nr_SKR51;Make\r\n";
  for (int i = 1; i < n; ++i) csv += "1,0;1,0;01-01-47110-11-01-00;01\r\n";
  if (n > 0) csv += "5,0;5,0;CumulatedYear;\r\n";
  return csv;
}

}  // namespace tarvek::testing
