// The status overview as one JSON document, for monitoring tools:
// {"date": "YYYY-MM-DD", "folders": [{"folder": ..., "months": [{"month":
// "YYYY-MM", "state": ..., "records": n, "unmapped_accounts": n,
// "unmapped_total": x, "invalid_rows": n}, ...]}, ...]}
#pragma once

#include <string>

#include "status/status_scan.h"

namespace tarvek {

// The document, indented, ending with "\n". Figures of absent files (and a
// total that is no finite number) are null; a folder name that is not UTF-8
// is read as Latin-1. Never fails.
std::string status_json(const StatusReport& report);

}  // namespace tarvek
