/*
 * Checks the records worked out for a few keys against the month's XML file. read_disk_records
 * searches the raw text for each key and parses only the Record elements around the hits;
 * compare_with_disk then pairs them with the fresh records by record_key and puts what differs
 * into one line. Leaves are held in Latin-1 between the two steps and turned into UTF-8 for
 * messages. A file that cannot be read or parsed is passed on as a state with a problem text.
 */
#include "explain/explain_disk.h"

#include <pugixml.hpp>

#include "ledger/file_reader.h"
#include "platform/folder.h"
#include "table/error.h"
#include "table/error_text.h"
#include "table/latin1.h"
#include "table/names.h"
#include "table/utf8.h"

namespace tarvek {

namespace {

using Leaves = std::vector<std::pair<std::string, std::string>>;

// A text that does not convert keeps its UTF-8 bytes, so it still takes part in comparisons.
std::string latin1_of(std::string_view utf8) {
  std::string out;
  return utf8_to_latin1(utf8, out).empty() ? out : std::string(utf8);
}

// An absent leaf gives the same empty text as an empty one.
std::string leaf_of(const Leaves& leaves, std::string_view name) {
  for (const auto& [n, text] : leaves)
    if (n == name) return text;
  return {};
}

std::string record_name(const Leaves& leaves) {
  return "record " + latin1_to_utf8(leaf_of(leaves, names::kCostAccountingString)) + " of account " +
         latin1_to_utf8(leaf_of(leaves, names::kExportAccount));
}

// The Record elements around each occurrence of the key's
// CostAccountingString element; only those are parsed, since the document
// of a large month holds tens of thousands. False when one cannot be parsed.
bool find_records(const std::string& text, const std::string& key, DiskRecords& out) {
  const std::string needle = "<CostAccountingString>" + latin1_to_utf8(key) + "</CostAccountingString>";
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    const std::size_t begin = text.rfind("<Record>", at), end = text.find("</Record>", at);
    if (begin == std::string::npos || end == std::string::npos) break;
    pugi::xml_document doc;
    // The 9 is the length of the closing Record tag, so the view ends just after it: begin 100 and
    // end 400 give 309 bytes.
    const std::string_view element(text.data() + begin, end + 9 - begin);
    if (!doc.load_buffer(element.data(), element.size(), pugi::parse_default, pugi::encoding_utf8)) {
      out.problem = "cannot be read as an XML document near byte " + std::to_string(begin);
      return false;
    }
    Leaves leaves;
    for (pugi::xml_node leaf : doc.child("Record").children())
      leaves.emplace_back(latin1_of(leaf.name()), latin1_of(leaf.child_value()));
    out.records.push_back(std::move(leaves));
  }
  return true;
}

// The first leaf of `now` that `there` has otherwise, as "<name> <there> there, <now> now".
std::optional<std::string> first_difference(const Leaves& there, const Leaves& now) {
  // Leaves are paired by position, so one that stands elsewhere in the file counts as different
  // and is shown as (none).
  for (std::size_t i = 0; i < now.size(); ++i) {
    const std::string value = i < there.size() && there[i].first == now[i].first ? there[i].second : "(none)";
    if (value != now[i].second)
      return latin1_to_utf8(now[i].first) + " " + latin1_to_utf8(value) + " there, " + latin1_to_utf8(now[i].second) +
             " now";
  }
  // Catches extra leaves in the file after a matching beginning: ten there and eight now give "10
  // leaves there, 8 now".
  if (there.size() != now.size())
    return std::to_string(there.size()) + " leaves there, " + std::to_string(now.size()) + " now";
  return std::nullopt;
}

}  // namespace

std::string record_key(const Leaves& leaves) {
  std::string key;
  // The separator after each text keeps neighbours apart; without it "ab", "c" and "a", "bc" would
  // join to the same key.
  for (std::string_view name : ACCOUNT_INFO) key += leaf_of(leaves, name) + '\x1f';
  return key;
}

DiskRecords read_disk_records(const std::string& xml_path, const std::string& shown_as,
                              const std::set<std::string>& keys) {
  DiskRecords out;
  if (!platform::exists(xml_path)) {
    out.state = DiskRecords::State::kMissing;
    return out;
  }
  std::string text;
  try {
    text = read_whole_file(xml_path);
  } catch (const Error& e) {
    out.state = DiskRecords::State::kUnreadable;
    out.problem = e.what();
    return out;
  }
  for (const std::string& key : keys)
    if (!find_records(text, key, out)) {
      out.state = DiskRecords::State::kUnreadable;
      out.problem = utf8_text(shown_as) + " " + out.problem;
      // Records found for earlier keys go too, so the unreadable state comes with no partial set.
      out.records.clear();
      break;
    }
  return out;
}

DiskComparison compare_with_disk(const DiskRecords& disk, const std::string& shown_as,
                                 const std::vector<RoadRecord>& now, const std::set<std::string>& made,
                                 const std::string& missing_means) {
  DiskComparison out;
  const std::string file = utf8_text(shown_as);
  if (disk.state != DiskRecords::State::kRead) {
    out.agrees = false;
    if (disk.state == DiskRecords::State::kMissing) out.note = file + " does not exist: " + missing_means;
    else out.note = disk.problem;
    return out;
  }
  std::string differences;
  for (const RoadRecord& r : now) {
    const Leaves* there = nullptr;
    for (const Leaves& d : disk.records)
      if (record_key(d) == record_key(r.leaves)) there = &d;
    if (there == nullptr) differences = "it has no " + record_name(r.leaves);
    else if (const std::optional<std::string> d = first_difference(*there, r.leaves))
      differences = record_name(r.leaves) + " has " + *d;
    if (!differences.empty()) break;
  }
  std::string gone;
  for (const Leaves& d : disk.records) {
    // Tested against all records of the month, not just those in now: a disk record that the month
    // still makes, but that is not among the shown ones, is not gone.
    if (made.count(record_key(d))) continue;
    out.on_disk_only.push_back(RoadRecord{d, {}, true});
    gone += (gone.empty() ? "" : ", ") + record_name(d);
  }
  if (differences.empty() && gone.empty()) return out;
  out.agrees = false;
  // Both findings can share the note, joined by a semicolon. With two records gone and no other
  // difference it goes on "it holds 2 records the month no longer makes".
  std::string note = file + " was made from other inputs: ";
  if (!differences.empty()) note += differences;
  if (!gone.empty())
    note += std::string(differences.empty() ? "it holds " : "; it holds ") +
            (out.on_disk_only.size() == 1 ? "a record" : std::to_string(out.on_disk_only.size()) + " records") +
            " the month no longer makes: " + gone;
  out.note = note;
  return out;
}

}  // namespace tarvek
