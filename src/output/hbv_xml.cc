/*
 * Assembles the HbvData document as CR LF text, either whole in memory or through a sink. Both
 * entry points build the part before the records as one string, let append_record_list add the
 * records to a TextBuffer, then close the root element. The root is opened in document_head but
 * closed by the entry points, so the two must stay paired. A value that cannot be written throws
 * Error, which abandons the document.
 */
#include "output/hbv_xml.h"

#include <string_view>

#include "output/hbv_records.h"
#include "output/hbv_vocabulary.h"
#include "output/text_buffer.h"
#include "output/xml_lines.h"
#include "table/control_characters.h"
#include "table/error.h"

namespace tarvek {

namespace {

void append_header(std::string& out, const std::vector<HeaderField>& header) {
  const ElementLines lines = element_lines(hbv::kHeader, 1);
  // An empty list becomes the single empty-element line, with no open and close pair; the make and
  // site lists do the same.
  if (header.empty()) {
    out += lines.empty;
    return;
  }
  out += lines.open;
  for (const HeaderField& f : header)
    if (!append_leaf(out, make_leaf(f.name, 2), f.value))
      throw Error("XML: control character in <" + printable(f.name) + "> of the header");
  out += lines.close;
}

void append_make_list(std::string& out, const std::vector<MakeEntry>& makes) {
  const ElementLines list = element_lines(hbv::kMakeList, 1), entry = element_lines(hbv::kMakeListEntry, 2);
  if (makes.empty()) {
    out += list.empty;
    return;
  }
  out += list.open;
  const Leaf make = make_leaf(hbv::kMake, 3), code = make_leaf(hbv::kMakeCode, 3);
  for (const MakeEntry& m : makes) {
    out += entry.open;
    // Appends and checks in one expression: append_leaf returns false for a forbidden control
    // character, and the chain stops there. With a bad make_code, the Make leaf is already written
    // and `bad` points at `code`, so the error names MakeCode.
    const Leaf* bad = !append_leaf(out, make, m.make) ? &make : !append_leaf(out, code, m.make_code) ? &code : nullptr;
    if (bad) throw Error("XML: control character in <" + bad->name + "> of make <Make " + printable(m.make) + ">");
    out += entry.close;
  }
  out += list.close;
}

void append_site_list(std::string& out, const std::vector<SiteEntry>& sites) {
  const ElementLines list = element_lines(hbv::kBmCodeList, 1), entry = element_lines(hbv::kBmCodeEntry, 2);
  if (sites.empty()) {
    out += list.empty;
    return;
  }
  out += list.open;
  const Leaf make = make_leaf(hbv::kMake, 3), site = make_leaf(hbv::kSite, 3), code = make_leaf(hbv::kBmCode, 3);
  for (const SiteEntry& s : sites) {
    out += entry.open;
    // The order of these tests is the order of the leaves in the document: Make, Site, BmCode.
    const Leaf* bad = !append_leaf(out, make, s.make)        ? &make
                      : !append_leaf(out, site, s.site)      ? &site
                      : !append_leaf(out, code, s.site_code) ? &code
                                                             : nullptr;
    if (bad)
      throw Error("XML: control character in <" + bad->name + "> of site <Make " + printable(s.make) + ", Site " +
                  printable(s.site) + ">");
    out += entry.close;
  }
  out += list.close;
}

// Everything before the record list.
std::string document_head(const std::vector<HeaderField>& header, const std::vector<MakeEntry>& makes,
                          const std::vector<SiteEntry>& sites) {
  std::string head;
  // Only a capacity estimate: one make and one site reserve 1344 bytes, and longer text still fits
  // by regrowth.
  head.reserve(1024 + 160 * (makes.size() + sites.size()));
  head += "<?xml version=\"1.0\" ?>\r\n";
  head += element_lines(hbv::kHbvData, 0).open;
  append_header(head, header);
  append_make_list(head, makes);
  append_site_list(head, sites);
  return head;
}

}  // namespace

std::string hbv_document(const std::vector<HeaderField>& header, const std::vector<MakeEntry>& makes,
                         const std::vector<SiteEntry>& sites, const std::vector<std::string>& record_elements,
                         const Table& records) {
  // About 40 bytes per leaf line; one reservation spares most regrowth.
  TextBuffer out(document_head(header, makes, sites), 64 + records.rows() * (40 * record_elements.size() + 40));
  append_record_list(out, record_elements, records);
  out.append(element_lines(hbv::kHbvData, 0).close);
  return std::move(out).take();
}

// The head is complete before anything is appended to `out`, so a bad header, make or site value
// throws before the sink gets a byte. A bad record is found only while the records are being
// written, when earlier bytes may already have gone to the sink.
void stream_hbv_document(const std::vector<HeaderField>& header, const std::vector<MakeEntry>& makes,
                         const std::vector<SiteEntry>& sites, const std::vector<std::string>& record_elements,
                         const Table& records, const TextSink& sink) {
  TextBuffer out(sink);
  out.append(document_head(header, makes, sites));
  append_record_list(out, record_elements, records);
  out.append(element_lines(hbv::kHbvData, 0).close);
  out.finish();
}

}  // namespace tarvek
