#include "output/hbv_xml.h"

#include <string_view>

#include "output/atomic_file.h"
#include "output/hbv_records.h"
#include "output/text_buffer.h"
#include "output/xml_lines.h"
#include "table/control_characters.h"
#include "table/error.h"

namespace tarvek {

namespace {

void append_open(std::string& out, std::string_view name, int depth) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += '<';
  out += name;
  out += ">\r\n";
}

void append_close(std::string& out, std::string_view name, int depth) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += "</";
  out += name;
  out += ">\r\n";
}

void append_header(std::string& out, const std::vector<HeaderField>& header) {
  if (header.empty()) {
    out += "  <Header/>\r\n";
  } else {
    append_open(out, "Header", 1);
    for (const HeaderField& f : header)
      if (!append_leaf(out, make_leaf(f.name, 2), f.value))
        throw Error("XML: control character in <" + printable(f.name) + "> of the header");
    append_close(out, "Header", 1);
  }
}

void append_make_list(std::string& out, const std::vector<MakeEntry>& makes) {
  if (makes.empty()) {
    out += "  <MakeList/>\r\n";
  } else {
    append_open(out, "MakeList", 1);
    const Leaf make = make_leaf("Make", 3), code = make_leaf("MakeCode", 3);
    for (const MakeEntry& m : makes) {
      append_open(out, "MakeListEntry", 2);
      const Leaf* bad = !append_leaf(out, make, m.make) ? &make : !append_leaf(out, code, m.make_code) ? &code : nullptr;
      if (bad) throw Error("XML: control character in <" + bad->name + "> of make <Make " + printable(m.make) + ">");
      append_close(out, "MakeListEntry", 2);
    }
    append_close(out, "MakeList", 1);
  }
}

void append_site_list(std::string& out, const std::vector<SiteEntry>& sites) {
  if (sites.empty()) {
    out += "  <BmCodeList/>\r\n";
  } else {
    append_open(out, "BmCodeList", 1);
    const Leaf make = make_leaf("Make", 3), site = make_leaf("Site", 3), code = make_leaf("BmCode", 3);
    for (const SiteEntry& s : sites) {
      append_open(out, "BmCodeEntry", 2);
      const Leaf* bad = !append_leaf(out, make, s.make)        ? &make
                        : !append_leaf(out, site, s.site)      ? &site
                        : !append_leaf(out, code, s.site_code) ? &code
                                                               : nullptr;
      if (bad)
        throw Error("XML: control character in <" + bad->name + "> of site <Make " + printable(s.make) + ", Site " +
                    printable(s.site) + ">");
      append_close(out, "BmCodeEntry", 2);
    }
    append_close(out, "BmCodeList", 1);
  }
}

// Everything before the record list.
std::string document_head(const std::vector<HeaderField>& header, const std::vector<MakeEntry>& makes,
                          const std::vector<SiteEntry>& sites) {
  std::string head;
  head.reserve(1024 + 160 * (makes.size() + sites.size()));
  head += "<?xml version=\"1.0\" ?>\r\n";
  append_open(head, "HbvData", 0);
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
  out.append("</HbvData>\r\n");
  return std::move(out).take();
}

void stream_hbv_document(const std::vector<HeaderField>& header, const std::vector<MakeEntry>& makes,
                         const std::vector<SiteEntry>& sites, const std::vector<std::string>& record_elements,
                         const Table& records, const TextSink& sink) {
  TextBuffer out(sink);
  out.append(document_head(header, makes, sites));
  append_record_list(out, record_elements, records);
  out.append("</HbvData>\r\n");
  out.finish();
}

void write_hbv_file(platform::FileSystem& files, const std::string& path, const std::vector<HeaderField>& header,
                    const std::vector<MakeEntry>& makes, const std::vector<SiteEntry>& sites,
                    const std::vector<std::string>& record_elements, const Table& records) {
  write_file_atomically(files, path, [&](const TextSink& sink) {
    stream_hbv_document(header, makes, sites, record_elements, records, sink);
  });
}

}  // namespace tarvek
