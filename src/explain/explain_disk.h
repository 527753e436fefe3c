// Whether the month's XML file on disk shows the records that explaining
// the month worked out now: a file made from other inputs, or one not made
// yet, is named in one line before the road.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "explain/explain_road.h"

namespace tarvek {

// One line (UTF-8) naming the first difference between the records and the
// Record elements of the document at `xml_path` (the same seven key fields,
// the same leaves), or saying that the file is missing or unreadable; the
// file is named as `shown_as`. nullopt when every record stands there as
// worked out, or there are no records. Never fails.
std::optional<std::string> disk_note(const std::string& xml_path, const std::string& shown_as,
                                     const std::vector<RoadRecord>& records);

}  // namespace tarvek
