// What the month's XML file on disk holds of the records a key's road shows:
// a file made from other inputs, records that the month no longer makes, or
// a file not made yet, named in one line before the road; the records found
// only on disk are shown with the values the file has.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "explain/explain_road.h"

namespace tarvek {

// The Record elements of an XML file whose CostAccountingString is one of a
// few keys, their leaves in document order (texts in Latin-1, the inputs'
// own spelling).
struct DiskRecords {
  enum class State { kRead, kMissing, kUnreadable };
  State state = State::kRead;
  std::string problem;  // kUnreadable: what went wrong, in one line (UTF-8) naming the file
  std::vector<std::vector<std::pair<std::string, std::string>>> records;
};

// The Record elements of the document at `xml_path` (named as `shown_as`)
// whose CostAccountingString is one of `keys` (Latin-1). Never fails: a
// missing or unreadable file is its state.
DiskRecords read_disk_records(const std::string& xml_path, const std::string& shown_as,
                              const std::set<std::string>& keys);

// How the month's file relates to what is worked out now.
struct DiskComparison {
  // One line (UTF-8) naming the first difference between the records now
  // and the file (the same seven key fields, the same leaves), the records
  // the file holds that the month no longer makes, or saying that the file
  // is missing or unreadable; nullopt when the file agrees.
  std::optional<std::string> note;
  std::vector<RoadRecord> on_disk_only;  // the records no longer made, as the file has them
  bool agrees = true;
};

// Compares the records `now` with `disk`, the file named as `shown_as`;
// `made` holds the seven key texts (joined as record_key joins them) of
// every record the month makes, `missing_means` finishes the sentence for a
// missing file ("the month is not exported yet"). Never fails.
DiskComparison compare_with_disk(const DiskRecords& disk, const std::string& shown_as,
                                 const std::vector<RoadRecord>& now, const std::set<std::string>& made,
                                 const std::string& missing_means);

// The seven key texts of a record's leaves, joined; never fails.
std::string record_key(const std::vector<std::pair<std::string, std::string>>& leaves);

}  // namespace tarvek
