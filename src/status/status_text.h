// The status overview as plain text: one aligned table per base folder, the
// months as rows, then one summary line.
#pragma once

#include <string>

#include "status/status_scan.h"

namespace tarvek {

// The whole text, every line ending with "\n". Figures of absent files are
// "-"; the unmapped total has two decimals. Never fails.
std::string status_text(const StatusReport& report);

}  // namespace tarvek
