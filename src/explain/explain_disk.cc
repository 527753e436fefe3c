#include "explain/explain_disk.h"


#include <pugixml.hpp>

#include "ledger/file_reader.h"
#include "platform/folder.h"
#include "table/error.h"
#include "table/error_text.h"
#include "table/latin1.h"
#include "table/names.h"

namespace tarvek {

namespace {

using Leaves = std::vector<std::pair<std::string, std::string>>;

// The seven key fields of a record, joined; texts in UTF-8.
std::string key_of(const Leaves& leaves) {
  std::string key;
  for (std::string_view name : ACCOUNT_INFO)
    for (const auto& [n, text] : leaves)
      if (n == name) key += text + '\x1f';
  return key;
}

std::string record_name(const RoadRecord& r) {
  return "record " + latin1_to_utf8(r.leaf(names::kCostAccountingString)) + " of account " +
         latin1_to_utf8(r.leaf(names::kExportAccount));
}

}  // namespace

std::optional<std::string> disk_note(const std::string& xml_path, const std::string& shown_as,
                                     const std::vector<RoadRecord>& records) {
  if (records.empty()) return std::nullopt;
  const std::string file = utf8_text(shown_as);
  if (!platform::exists(xml_path)) return file + " does not exist: the month is not exported yet";
  std::string text;
  try {
    text = read_whole_file(xml_path);
  } catch (const Error& e) {
    return std::string(e.what());
  }
  // Only the Record elements of the keys asked for are parsed: the document
  // of a large month holds tens of thousands.
  for (const RoadRecord& r : records) {
    Leaves now;
    for (const auto& [name, value] : r.leaves) now.emplace_back(latin1_to_utf8(name), latin1_to_utf8(value));
    const std::string key = key_of(now);
    const std::string needle = "<CostAccountingString>" + latin1_to_utf8(r.leaf(names::kCostAccountingString)) +
                               "</CostAccountingString>";
    std::optional<Leaves> there;
    for (std::size_t at = text.find(needle); at != std::string::npos && !there; at = text.find(needle, at + 1)) {
      const std::size_t begin = text.rfind("<Record>", at), end = text.find("</Record>", at);
      if (begin == std::string::npos || end == std::string::npos) break;
      pugi::xml_document doc;
      const std::string_view element(text.data() + begin, end + 9 - begin);
      if (!doc.load_buffer(element.data(), element.size(), pugi::parse_default, pugi::encoding_utf8))
        return file + " cannot be read as an XML document near byte " + std::to_string(begin);
      Leaves leaves;
      for (pugi::xml_node leaf : doc.child("Record").children()) leaves.emplace_back(leaf.name(), leaf.child_value());
      if (key_of(leaves) == key) there = std::move(leaves);
    }
    if (!there) return file + " was made from other inputs: it has no " + record_name(r);
    for (std::size_t i = 0; i < now.size(); ++i) {
      const std::string value = i < there->size() && (*there)[i].first == now[i].first ? (*there)[i].second : "(none)";
      if (value != now[i].second)
        return file + " was made from other inputs: " + record_name(r) + " has " + now[i].first + " " + value +
               " there, " + now[i].second + " now";
    }
    if (there->size() != now.size())
      return file + " was made from other inputs: " + record_name(r) + " has " + std::to_string(there->size()) +
             " leaves there, " + std::to_string(now.size()) + " now";
  }
  return std::nullopt;
}

}  // namespace tarvek
