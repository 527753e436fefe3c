#include "output/record_reader.h"

#include <cstring>

#include <pugixml.hpp>

#include "ledger/file_reader.h"
#include "output/hbv_vocabulary.h"
#include "platform/folder.h"
#include "table/error.h"

namespace tarvek {

namespace {

// The character data of an element up to its first child element, as one
// text: a comment or a CDATA section does not cut it.
std::string leading_text(const pugi::xml_node& element) {
  std::string text;
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
    const pugi::xml_node_type t = c.type();
    if (t == pugi::node_element) break;
    if (t == pugi::node_pcdata || t == pugi::node_cdata) text += c.value();
  }
  return text;
}

// Checks the well-formedness rules the parser leaves to its caller when it
// reads a fragment: a document has exactly one root element and no character
// data outside it.
void check_one_root(const pugi::xml_document& doc, std::size_t size, const std::string& path) {
  int roots = 0;
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      if (++roots > 1)
        throw Error(platform::shown_path(path) + ": cannot parse XML: more than one root element at offset " +
                    std::to_string(c.offset_debug()));
    } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      if (std::string_view(c.value()).find_first_not_of(" \t\r\n") != std::string_view::npos)
        throw Error(platform::shown_path(path) + ": cannot parse XML: text outside the root element at offset " +
                    std::to_string(c.offset_debug()));
    }
  }
  if (roots == 0) throw Error(platform::shown_path(path) + ": cannot parse XML: No document element found at offset " + std::to_string(size));
}

bool is_record(const pugi::xml_node& node) {
  return node.type() == pugi::node_element && hbv::kRecord == node.name();
}

// What may follow the tag name in a Record start tag; "<RecordList" is another element.
bool ends_tag_name(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The Record start tags of `piece` that are decided within it: those whose
// byte after the tag name is in the piece. An R at the very start follows a
// tag start decided in the piece before, or begins the file.
std::uint64_t count_decided_tags(std::string_view piece) {
  const std::size_t tag = hbv::kRecord.size() + 1;  // with the '<'
  const char* const begin = piece.data();
  const char* const end = begin + piece.size();
  std::uint64_t count = 0;
  // Upper-case R is rare in an export document outside the Record tags, so
  // memchr finds the candidates at memory speed; a multi-byte search would
  // look at most bytes.
  for (const char* p = begin;;) {
    const void* hit = std::memchr(p, 'R', static_cast<std::size_t>(end - p));
    if (!hit) break;
    const char* r = static_cast<const char*>(hit);
    p = r + 1;
    if (r == begin) continue;
    const char* at = r - 1;
    if (at + tag >= end) break;  // the byte after the tag name is not read yet
    if (*at == '<' && std::memcmp(r, hbv::kRecord.data(), tag - 1) == 0 && ends_tag_name(at[tag])) ++count;
  }
  return count;
}

}  // namespace

struct RecordReader::Parsed {
  pugi::xml_document doc;
  pugi::xml_node record_list;
};

const std::string* leaf_text(const RecordLeaves& leaves, std::string_view name) {
  for (const RecordLeaf& leaf : leaves)
    if (leaf.name == name) return &leaf.text;
  return nullptr;
}

RecordLeaves leaves_of(const pugi::xml_node& element) {
  RecordLeaves leaves;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) leaves.push_back({child.name(), leading_text(child)});
  return leaves;
}

RecordReader::RecordReader(const std::string& path) : parsed_(std::make_unique<Parsed>()) {
  const std::string bytes = read_whole_file(path);
  // DOCTYPE sections are skipped unparsed, so no entity beyond the five of XML
  // is expanded and nothing outside the file is ever loaded. Whitespace-only
  // text is kept: a leaf holding " " is a value like any other. Read as a
  // fragment, text outside the root stays in the tree, where it is caught.
  const pugi::xml_parse_result result = parsed_->doc.load_buffer(
      bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment,
      pugi::encoding_auto);
  if (!result)
    throw Error(platform::shown_path(path) + ": cannot parse XML: " + result.description() + " at offset " + std::to_string(result.offset));
  check_one_root(parsed_->doc, bytes.size(), path);
  parsed_->record_list = parsed_->doc.document_element().child(std::string(hbv::kRecordList).c_str());
  if (!parsed_->record_list)
    throw Error(platform::shown_path(path) + ": no " + std::string(hbv::kRecordList) + " element below the root");
}

RecordReader::~RecordReader() = default;

std::size_t RecordReader::count() const {
  std::size_t n = 0;
  for (pugi::xml_node c = parsed_->record_list.first_child(); c; c = c.next_sibling()) n += is_record(c) ? 1 : 0;
  return n;
}

void RecordReader::for_each(const std::function<void(std::size_t number, const RecordLeaves& leaves)>& visit) const {
  std::size_t number = 0;
  for (pugi::xml_node c = parsed_->record_list.first_child(); c; c = c.next_sibling())
    if (is_record(c)) visit(++number, leaves_of(c));
}

std::vector<RecordLeaves> RecordReader::with_leaf(std::string_view name, std::string_view text) const {
  std::vector<RecordLeaves> found;
  for (pugi::xml_node c = parsed_->record_list.first_child(); c; c = c.next_sibling()) {
    if (!is_record(c)) continue;
    // Most records differ in the leaf asked for: only the matching ones are
    // taken apart whole.
    bool match = false;
    for (pugi::xml_node leaf = c.first_child(); leaf && !match; leaf = leaf.next_sibling())
      match = leaf.type() == pugi::node_element && name == leaf.name() && text == leading_text(leaf);
    if (match) found.push_back(leaves_of(c));
  }
  return found;
}

std::optional<std::uint64_t> count_record_elements(const std::string& path, std::size_t piece_bytes) {
  if (!regular_file_at(path)) return std::nullopt;
  PieceReader file(path, piece_bytes);
  std::uint64_t count = 0;
  for (;;) {
    const std::string_view piece = file.fill();
    count += count_decided_tags(piece);
    if (file.at_eof()) return count;
    // The last bytes stay in front of the next piece: a tag that begins
    // there is decided once the byte after it has been read.
    const std::size_t kept = hbv::kRecord.size() + 1;
    file.consume(piece.size() > kept ? piece.size() - kept : 0);
  }
}

}  // namespace tarvek
