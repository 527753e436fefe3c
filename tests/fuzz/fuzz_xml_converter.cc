// The XML-to-CSV converter on arbitrary bytes. When it succeeds:
// - the CSV, split by the reference model, holds the tag names of the first
//   Record's children and then each Record's child texts, in Latin-1, minus
//   the lines a reader skips as blank;
// - the CSV converted back into a document (convert_csv_to_xml) is
//   well-formed, and converted once more to CSV gives every record value as
//   the records CSV had it ("nan" and absent values "0", line breaks as LF
//   after the XML parser's end-of-line handling).
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "fuzz_reference.h"
#include "ledger/file_reader.h"
#include "output/converters.h"
#include "table/error.h"

namespace {

using fuzz::check;
using fuzz::show;

// Strict UTF-8 (no overlong forms, no surrogates, at most U+10FFFF) to
// Latin-1; false when a sequence is invalid or a character is above U+00FF.
bool to_latin1(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size();) {
    auto b0 = static_cast<unsigned char>(in[i]);
    if (b0 < 0x80) {
      out += static_cast<char>(b0);
      ++i;
      continue;
    }
    // Only two-byte forms can be at most U+00FF: C2 or C3 then 80..BF.
    // Longer well-formed sequences are characters above U+00FF, invalid ones
    // are errors: either way the conversion fails.
    if ((b0 == 0xC2 || b0 == 0xC3) && i + 1 < in.size()) {
      auto b1 = static_cast<unsigned char>(in[i + 1]);
      if (b1 >= 0x80 && b1 <= 0xBF) {
        out += static_cast<char>(((b0 & 0x1F) << 6) | (b1 & 0x3F));
        i += 2;
        continue;
      }
    }
    return false;
  }
  return true;
}

bool blank_only(std::string_view s) {
  for (char c : s)
    if (!fuzz::is_blank_char(c)) return false;
  return true;
}

// A CSV line that a reader skips: no field, or one field of blanks only
// (written unquoted, as it holds nothing that needs quotes).
bool skipped_as_blank(const std::vector<std::string>& fields) {
  return fields.empty() || (fields.size() == 1 && blank_only(fields[0]));
}

// A document: exactly one root element, and outside it no character data
// but white space.
bool one_root(const pugi::xml_document& doc) {
  int roots = 0;
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) ++roots;
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      for (const char* p = c.value(); *p != '\0'; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  }
  return roots == 1;
}

std::vector<std::string> element_children_names(const pugi::xml_node& node) {
  std::vector<std::string> names;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) names.push_back(c.name());
  return names;
}

// The records the CSV must hold, from the same parse the converter makes;
// false when the document has a text Latin-1 cannot hold.
bool expected_records(const pugi::xml_document& doc, std::vector<std::vector<std::string>>& out) {
  out.clear();
  const pugi::xml_node list = doc.document_element().child("RecordList");
  std::vector<std::vector<std::string>> utf8;
  utf8.push_back(element_children_names(list.child("Record")));
  for (pugi::xml_node rec = list.child("Record"); rec; rec = rec.next_sibling("Record"))
    utf8.push_back(tarvek::convert_to_row(rec));
  for (const auto& fields : utf8) {
    std::vector<std::string> row;
    for (const std::string& f : fields) {
      std::string latin1;
      if (!to_latin1(f, latin1)) return false;
      row.push_back(std::move(latin1));
    }
    if (!skipped_as_blank(row)) out.push_back(std::move(row));
  }
  return true;
}

std::string read_file(const std::string& path) {
  try {
    return tarvek::read_whole_file(path);
  } catch (const tarvek::Error& e) {
    fuzz::fail(std::string("cannot read back the written file: ") + e.what());
  }
}

std::vector<std::vector<std::string>> split_csv(const std::string& bytes, const char* what) {
  std::vector<fuzz::Record> records;
  check(fuzz::reference_split(bytes, records), std::string(what) + ": quoted field not closed");
  check(bytes.empty() || (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0),
        std::string(what) + ": the last line does not end with CR LF");
  std::vector<std::vector<std::string>> out;
  for (auto& r : records) out.push_back(std::move(r.fields));
  return out;
}

// Every line break (CR LF, lone CR, lone LF) as one LF.
std::string lf_line_breaks(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += s[i];
    }
  }
  return out;
}

bool has_forbidden_control(std::string_view s) {
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
  }
  return false;
}

// CSV -> document -> CSV: every record value survives.
void check_way_back(const std::string& csv, const std::string& xml2, const std::string& csv2) {
  std::tm now{};
  now.tm_year = 124;
  now.tm_mon = 2;
  now.tm_mday = 15;
  now.tm_hour = 12;
  const tarvek::Table records = tarvek::read_records_csv(csv);
  try {
    tarvek::convert_csv_to_xml(csv, xml2, tarvek::Period(2024, 3), now);
  } catch (const tarvek::Error& e) {
    // Only a control character XML forbids may stop it; look for one in the
    // values of the record elements (read back from a document we cannot
    // see, so any text column counts).
    bool forbidden = false;
    for (const tarvek::Column& c : records.columns)
      for (std::size_t r = 0; r < c.size() && !forbidden; ++r)
        if (auto t = c.text_or_missing(r)) forbidden = has_forbidden_control(*t);
    check(forbidden, std::string("csv to xml: unexpected error: ") + e.what());
    return;
  }
  const std::string doc_bytes = read_file(xml2);
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(doc_bytes.data(), doc_bytes.size());
  check(static_cast<bool>(parsed), std::string("csv to xml: written document does not parse: ") +
                                       parsed.description() + " at offset " + std::to_string(parsed.offset));
  // A document without records has an empty RecordList, which the converter
  // rightly refuses.
  if (records.rows() == 0) return;
  try {
    tarvek::convert_xml_to_csv(xml2, csv2);
  } catch (const tarvek::Error& e) {
    fuzz::fail(std::string("written document does not convert back: ") + e.what());
  }
  const auto back = split_csv(read_file(csv2), "second csv");
  check(!back.empty(), "second csv: no header");
  const std::vector<std::string>& names = back[0];
  check(back.size() == records.rows() + 1, "second csv: " + std::to_string(back.size() - 1) + " records for " +
                                               std::to_string(records.rows()) + " rows");
  for (std::size_t r = 0; r < records.rows(); ++r) {
    const auto& fields = back[r + 1];
    check(fields.size() == names.size(), "second csv: record " + std::to_string(r + 1) + " has " +
                                             std::to_string(fields.size()) + " fields");
    for (std::size_t k = 0; k < names.size(); ++k) {
      const tarvek::Column* col = records.find(names[k]);
      std::string want = "0";
      if (col != nullptr) {
        if (auto t = col->text_or_missing(r); t && *t != "nan") want = lf_line_breaks(*t);
      }
      check(fields[k] == want, "second csv: record " + std::to_string(r + 1) + " <" + names[k] + ">: got " +
                                   show(fields[k]) + ", expected " + show(want));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemFile xml("in.xml");
  static const std::string csv = fuzz::scratch_dir() + "/out.csv";
  static const std::string xml2 = fuzz::scratch_dir() + "/again.xml";
  static const std::string csv2 = fuzz::scratch_dir() + "/again.csv";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  xml.write(bytes);

  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(
      bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment,
      pugi::encoding_auto);
  std::vector<std::vector<std::string>> want;
  const bool convertible = parsed && one_root(doc) && doc.document_element().child("RecordList").child("Record") &&
                           expected_records(doc, want);
  try {
    check(tarvek::convert_xml_to_csv(xml.path(), csv), "convert_xml_to_csv returned false");
  } catch (const tarvek::Error& e) {
    check(!convertible, std::string("unexpected error: ") + e.what());
    check(std::string_view(e.what()).find('\n') == std::string_view::npos, "error message has more than one line");
    return 0;
  }
  check(convertible, "converted a document that is malformed, has no Record or holds a text Latin-1 cannot hold");
  const auto got = split_csv(read_file(csv), "csv");
  check(got.size() == want.size(),
        "csv: " + std::to_string(got.size()) + " records, expected " + std::to_string(want.size()));
  for (std::size_t r = 0; r < want.size(); ++r) {
    check(got[r].size() == want[r].size(), "csv: record " + std::to_string(r) + " has " +
                                               std::to_string(got[r].size()) + " fields, expected " +
                                               std::to_string(want[r].size()));
    for (std::size_t k = 0; k < want[r].size(); ++k)
      check(got[r][k] == want[r][k], "csv: record " + std::to_string(r) + " field " + std::to_string(k) + ": got " +
                                         show(got[r][k]) + ", expected " + show(want[r][k]));
  }
  check_way_back(csv, xml2, csv2);
  return 0;
}
