#include "output/converters.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ledger/csv_records.h"
#include "ledger/file_reader.h"
#include "ledger/fiscal_calendar.h"
#include "output/atomic_file.h"
#include "output/hbv_fields.h"
#include "output/hbv_xml.h"
#include "output/report_csv.h"
#include "platform/folder.h"
#include "table/digits.h"
#include "table/error.h"
#include "table/utf8.h"

namespace tarvek {

namespace {

// The character data of an element up to its first child element, as one
// text: a comment or a CDATA section does not cut it.
std::string leading_text(const pugi::xml_node& element) {
  std::string text;
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
    pugi::xml_node_type t = c.type();
    if (t == pugi::node_element) break;
    if (t == pugi::node_pcdata || t == pugi::node_cdata) text += c.value();
  }
  return text;
}

// Checks the well-formedness rules the parser leaves to its caller when it
// reads a fragment: a document has exactly one root element and no character
// data outside it.
void check_one_root(const pugi::xml_document& doc, std::size_t size, const std::string& xmlfile) {
  int roots = 0;
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      if (++roots > 1)
        throw Error(platform::shown_path(xmlfile) + ": cannot parse XML: more than one root element at offset " +
                    std::to_string(c.offset_debug()));
    } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      if (std::string_view(c.value()).find_first_not_of(" \t\r\n") != std::string_view::npos)
        throw Error(platform::shown_path(xmlfile) + ": cannot parse XML: text outside the root element at offset " +
                    std::to_string(c.offset_debug()));
    }
  }
  if (roots == 0)
    throw Error(platform::shown_path(xmlfile) + ": cannot parse XML: No document element found at offset " +
                std::to_string(size));
}

}  // namespace

std::vector<std::string> convert_to_row(const pugi::xml_node& node) {
  std::vector<std::string> row;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) row.push_back(leading_text(child));
  return row;
}

namespace {

// The document of `bytes`. DOCTYPE sections are skipped unparsed, so no
// entity beyond the five of XML is expanded and nothing outside the file is
// ever loaded. Whitespace-only text is kept: a leaf holding " " is a value
// like any other. Read as a fragment, text outside the root stays in the
// tree, where it is caught.
void parse_document(const std::string& bytes, const std::string& xmlfile, pugi::xml_document& doc) {
  pugi::xml_parse_result parsed =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment,
                      pugi::encoding_auto);
  if (!parsed)
    throw Error(platform::shown_path(xmlfile) + ": cannot parse XML: " + parsed.description() + " at offset " +
                std::to_string(parsed.offset));
  check_one_root(doc, bytes.size(), xmlfile);
}

// Appends one CSV line in Latin-1; on a text Latin-1 cannot hold, gives the
// position of the field and the problem instead.
std::pair<std::size_t, std::string> append_line(std::string& out, const std::vector<std::string>& fields) {
  std::string latin1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string problem = utf8_to_latin1(fields[i], latin1);
    if (!problem.empty()) return {i, std::move(problem)};
    if (i > 0) out += ';';
    out += csv_field(latin1);
  }
  out += "\r\n";
  return {fields.size(), {}};
}

// The name of the at-th child element of `record`.
std::string child_element_name(const pugi::xml_node& record, std::size_t at) {
  std::size_t k = 0;
  for (pugi::xml_node child = record.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (k++ == at) return child.name();
  }
  return {};
}

// The whole CSV text of the records below `record_list`, whose first Record
// names the columns. Made in memory, so that a text Latin-1 cannot hold
// stops the conversion before the CSV file is touched.
std::string records_csv_text(const pugi::xml_node& record_list, const std::string& xmlfile) {
  std::string out;
  std::vector<std::string> header;
  for (pugi::xml_node child = record_list.child("Record").first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) header.push_back(child.name());
  if (auto [at, problem] = append_line(out, header); !problem.empty())
    throw Error(platform::shown_path(xmlfile) + ": Record 1, element name <" + header[at] + ">: " + problem);
  std::size_t record_no = 0;
  for (pugi::xml_node rec = record_list.child("Record"); rec; rec = rec.next_sibling("Record")) {
    ++record_no;
    if (auto [at, problem] = append_line(out, convert_to_row(rec)); !problem.empty())
      throw Error(platform::shown_path(xmlfile) + ": Record " + std::to_string(record_no) + ", <" +
                  child_element_name(rec, at) + ">: " + problem);
  }
  return out;
}

}  // namespace

bool convert_xml_to_csv(const std::string& xmlfile, const std::string& csvfile) {
  const std::string bytes = read_whole_file(xmlfile);
  pugi::xml_document doc;
  parse_document(bytes, xmlfile, doc);
  const pugi::xml_node record_list = doc.document_element().child("RecordList");
  if (!record_list) throw Error(platform::shown_path(xmlfile) + ": no RecordList element below the root");
  if (!record_list.child("Record")) throw Error(platform::shown_path(xmlfile) + ": RecordList has no Record");
  write_file_atomically(csvfile, records_csv_text(record_list, xmlfile));
  return true;
}

Table read_records_csv(const std::string& csvfile) {
  const std::string bytes = read_whole_file(csvfile);
  Table table;
  // For each column, the position of the field it takes: a name given twice
  // takes the later field, as a mapping from name to value would.
  std::vector<std::size_t> source;
  bool have_header = false;
  split_csv_records(bytes, csvfile, [&](std::vector<std::string>& fields, std::size_t) {
    if (!have_header) {
      have_header = true;
      std::unordered_map<std::string, std::size_t> index;
      for (std::size_t p = 0; p < fields.size(); ++p) {
        auto [it, fresh] = index.try_emplace(fields[p], table.columns.size());
        if (fresh) {
          table.columns.emplace_back(fields[p], ColumnKind::Text);
          source.push_back(p);
        } else {
          source[it->second] = p;
        }
      }
      return;
    }
    for (std::size_t c = 0; c < source.size(); ++c) {
      if (source[c] < fields.size()) table.columns[c].push_text(std::move(fields[source[c]]));
      else table.columns[c].push_missing();
    }
  });
  return table;
}

void convert_csv_to_xml(const std::string& csvfile, const std::string& xmlfile, const std::string& year,
                        const std::string& month, const std::tm& now) {
  if (year.size() != 4 || !all_ascii_digits(year) || month.size() != 2 || !all_ascii_digits(month) || month < "01" || month > "12")
    throw Error(platform::shown_path(csvfile) + ": cannot convert for period '" + year + "-" + month +
                "': the period must be a four-digit year and a month 01 to 12");
  const Table records = read_records_csv(csvfile);

  const PeriodMap map = bookkeep_filter(year, month, "01");
  std::vector<std::string> period_columns;
  period_columns.reserve(map.size());
  for (const PeriodEntry& e : map) period_columns.push_back(e.column);

  const std::vector<MakeEntry> makes = {{"01", "1844"}};
  const std::vector<SiteEntry> sites = {{"01", "01", "1844"}};
  const std::string document = hbv_document(hbv_header(year, month, "01", makes, sites, now), makes, sites,
                                            record_elements(period_columns, 1), records);
  write_file_atomically(xmlfile, document);
}

}  // namespace tarvek
