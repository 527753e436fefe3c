// The HbvData document, the export's main product: header, make list, site
// list with benchmark codes, and one Record per export record with amounts in
// hundredths of a euro. Made whole in memory or handed over piece by piece
// into the file it is written to.
#pragma once

#include <string>
#include <vector>

#include "mapping/make_site.h"
#include "output/text_buffer.h"
#include "table/table.h"

namespace tarvek {

struct HeaderField {
  std::string name;
  std::string value;  // already as text ("1" for counts)
};

// The whole document as UTF-8 bytes, lines ending in CR LF. Texts come in as
// Latin-1 and are converted. Each row of `records` gives one Record with one
// leaf per name of `record_elements`: the value of the column of that name, or
// "0" when the table has no such column. Throws Error, naming the element and
// the entry or record (by Account), for a text holding a control character
// XML 1.0 forbids and for an infinite amount.
std::string hbv_document(const std::vector<HeaderField>& header, const std::vector<MakeEntry>& makes,
                         const std::vector<SiteEntry>& sites, const std::vector<std::string>& record_elements,
                         const Table& records);
// The same document handed to `sink` piece by piece, never held whole; what
// was handed over before an error is not a document.
void stream_hbv_document(const std::vector<HeaderField>& header, const std::vector<MakeEntry>& makes,
                         const std::vector<SiteEntry>& sites, const std::vector<std::string>& record_elements,
                         const Table& records, const TextSink& sink);

}  // namespace tarvek
