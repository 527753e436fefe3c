/*
 * Compares a month's records as just worked out with those in its XML file and describes the first
 * difference in a sentence. Both sides are brought to lists of leaf names and UTF-8 texts, matched
 * by a key of the account fields, and then compared leaf by leaf. Nothing is written, and a
 * missing or unreadable file gives a note too, not an exception.
 */
#include "driver/explain_disk.h"

#include <filesystem>
#include <unordered_map>

#include <pugixml.hpp>

#include "driver/error_text.h"
#include "table/latin1.h"
#include "table/names.h"

namespace tarvek {

namespace {

// The seven key fields of a record, joined; texts in UTF-8.
std::string key_of(const std::vector<std::pair<std::string, std::string>>& leaves) {
  std::string key;
  // The outer loop runs over the field names, so the key does not depend on the order of the
  // leaves. The separator keeps "1", "23" apart from "12", "3".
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
  // With nothing to compare, the file is not even looked for.
  if (records.empty()) return std::nullopt;
  const std::string file = utf8_text(shown_as);
  std::error_code ec;
  if (!std::filesystem::exists(xml_path, ec)) return file + " does not exist: the month is not exported yet";
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(xml_path.c_str(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return file + " cannot be read as an XML document: " + parsed.description();

  // The records as worked out, their texts in UTF-8 as the file has them.
  std::vector<std::vector<std::pair<std::string, std::string>>> wanted;
  std::unordered_map<std::string, std::size_t> index;
  for (const RoadRecord& r : records) {
    std::vector<std::pair<std::string, std::string>> leaves;
    for (const auto& [name, text] : r.leaves) leaves.emplace_back(latin1_to_utf8(name), latin1_to_utf8(text));
    // Must come before the push_back, as the size is then the position the record will take. The
    // positions equal those in `records`, so one number serves `wanted`, `found` and `records`.
    // The comparison relies on each record having a key of its own.
    index.emplace(key_of(leaves), wanted.size());
    wanted.push_back(std::move(leaves));
  }
  std::vector<bool> found(records.size(), false);
  for (pugi::xml_node record : doc.child("HbvData").child("RecordList").children("Record")) {
    std::vector<std::pair<std::string, std::string>> leaves;
    for (pugi::xml_node leaf : record.children()) leaves.emplace_back(leaf.name(), leaf.child_value());
    const auto it = index.find(key_of(leaves));
    // A record that only the file has is skipped and not reported as a difference.
    if (it == index.end()) continue;
    found[it->second] = true;
    const std::vector<std::pair<std::string, std::string>>& now = wanted[it->second];
    for (std::size_t i = 0; i < now.size(); ++i) {
      // Leaves are compared by position, so a leaf with the right text in another place counts as
      // different. "(none)" stands for a leaf that is absent or has another name there.
      const std::string there = i < leaves.size() && leaves[i].first == now[i].first ? leaves[i].second : "(none)";
      if (there != now[i].second)
        return file + " was made from other inputs: " + record_name(records[it->second]) + " has " + now[i].first +
               " " + there + " there, " + now[i].second + " now";
    }
    // The loop has matched every leaf worked out, so what this finds is further leaves at the end
    // of the file's record.
    if (leaves.size() != now.size())
      return file + " was made from other inputs: " + record_name(records[it->second]) + " has " +
             std::to_string(leaves.size()) + " leaves there, " + std::to_string(now.size()) + " now";
  }
  // Reached only when each matching record agreed, so a differing text is reported before a
  // missing record. The first missing one, in the order of `records`, is named.
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!found[i]) return file + " was made from other inputs: it has no " + record_name(records[i]);
  return std::nullopt;
}

}  // namespace tarvek
