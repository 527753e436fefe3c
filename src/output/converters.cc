#include "output/converters.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include "ledger/csv_records.h"
#include "ledger/file_reader.h"
#include "ledger/fiscal_calendar.h"
#include "output/atomic_file.h"
#include "output/hbv_fields.h"
#include "output/hbv_vocabulary.h"
#include "output/hbv_xml.h"
#include "output/record_reader.h"
#include "output/report_csv.h"
#include "platform/folder.h"
#include "table/error.h"
#include "table/utf8.h"

namespace tarvek {

namespace {

// The fixed make and site lists of a document built from a CSV file.
std::vector<MakeEntry> converter_makes() { return {{"01", "1844"}}; }
std::vector<SiteEntry> converter_sites() { return {{"01", "01", "1844"}}; }

// Which texts of a record's leaves make a CSV line.
enum class LinePart { kNames, kTexts };

// Appends one CSV line in Latin-1: the names (the header) or the texts of
// the leaves of Record `number`. Throws Error naming the record and the
// element for a text that Latin-1 cannot hold.
void append_csv_line(std::string& out, const RecordLeaves& leaves, LinePart part, std::size_t number,
                     const std::string& xmlfile) {
  std::string latin1;
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    const RecordLeaf& leaf = leaves[i];
    const std::string problem = utf8_to_latin1(part == LinePart::kNames ? leaf.name : leaf.text, latin1);
    if (!problem.empty())
      throw Error(platform::shown_path(xmlfile) + ": Record " + std::to_string(number) + ", " +
                  (part == LinePart::kNames ? "element name <" : "<") + leaf.name + ">: " + problem);
    if (i > 0) out += ';';
    out += csv_field(latin1);
  }
  out += "\r\n";
}

// The whole CSV text of the records: the header of the first record's leaf
// names, then one line per record. Made in memory, so that a text Latin-1
// cannot hold stops the conversion before the CSV file is touched.
std::string records_csv_text(const RecordReader& records, const std::string& xmlfile) {
  std::string out;
  records.for_each([&](std::size_t number, const RecordLeaves& leaves) {
    if (number == 1) append_csv_line(out, leaves, LinePart::kNames, number, xmlfile);
    append_csv_line(out, leaves, LinePart::kTexts, number, xmlfile);
  });
  return out;
}

}  // namespace

std::vector<std::string> convert_to_row(const pugi::xml_node& node) {
  std::vector<std::string> row;
  for (RecordLeaf& leaf : leaves_of(node)) row.push_back(std::move(leaf.text));
  return row;
}

bool convert_xml_to_csv(const std::string& xmlfile, const std::string& csvfile) {
  const RecordReader records(xmlfile);
  if (records.count() == 0)
    throw Error(platform::shown_path(xmlfile) + ": " + std::string(hbv::kRecordList) + " has no " + std::string(hbv::kRecord));
  write_file_atomically(csvfile, records_csv_text(records, xmlfile));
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

void convert_csv_to_xml(const std::string& csvfile, const std::string& xmlfile, const Period& period,
                        const std::tm& now) {
  const Table records = read_records_csv(csvfile);
  std::vector<std::string> period_columns;
  for (const PeriodEntry& e : bookkeep_filter(period, kFirstMonthOfFinancialYear)) period_columns.push_back(e.column);
  const std::vector<MakeEntry> makes = converter_makes();
  const std::vector<SiteEntry> sites = converter_sites();
  const std::string document = hbv_document(hbv_header(period, kFirstMonthOfFinancialYear, makes, sites, now), makes,
                                            sites, record_elements(period_columns, 1), records);
  write_file_atomically(xmlfile, document);
}

}  // namespace tarvek
