// The status overview of the unattended runs: for every base folder that the
// batch start covers, the state of each month a run today would consider and
// the figures of that month's files. Reading only; nothing is created.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/period.h"

namespace tarvek {

enum class MonthState {
  kExported,    // the XML file exists
  kNoData,      // no XML file; the protocol log ends with the no-data entry
  kIncomplete,  // no XML file; a protocol log that does not: the run failed or was interrupted
  kNotRun,      // neither file
};

// How each state is shown: its name in the text and JSON outputs and the
// page, the CSS class of its grid cell, and its mark, readable without colour.
struct StateShown {
  std::string_view name;       // "exported", "no data", "incomplete", "not run"
  std::string_view css_class;  // "exported", "no-data", "incomplete", "not-run"
  std::string_view mark;       // "E", "N", "!", an en dash
};
// The shown forms of a state; never fails.
const StateShown& state_shown(MonthState state);

// The state's name as the text and JSON outputs show it.
std::string_view state_name(MonthState state);

// One month of one base folder. A figure is nullopt when its file is absent;
// a report left from an earlier run still counts, whatever the state.
struct MonthStatus {
  Period period;
  MonthState state = MonthState::kNotRun;
  std::optional<std::uint64_t> records;            // Record elements of the XML file
  std::optional<std::uint64_t> unmapped_accounts;  // dealer accounts of the unmapped-account report
  // Its accounts' amounts, in euros and apart in statistics units (the
  // accounts with a statistics spelling), as tarvek-explain --totals adds them.
  std::optional<double> unmapped_euros, unmapped_units;
  // Rows of the invalid-rows file, the pivot's total row (always its last,
  // never valid) left out as tarvek-explain --totals leaves it out.
  std::optional<std::uint64_t> invalid_rows;
};

struct FolderStatus {
  std::string name;  // the customer folder's name, or the folder as given when it is the one base folder
  std::string path;
  std::vector<MonthStatus> months;  // oldest first
};

struct StatusReport {
  std::string date;  // the day the overview describes, YYYY-MM-DD
  std::vector<FolderStatus> folders;
};

struct StateCounts {
  std::size_t folders = 0, exported = 0, no_data = 0, incomplete = 0, not_run = 0;
};

// State and figures of the period (year, month) below base_dir. Throws Error
// naming the file when one exists but cannot be read or is malformed.
MonthStatus scan_month(const std::string& base_dir, const Period& period);

// The overview of `folder` on the day of `now`: the customer folders below
// quillor/Kunden in the order the batch start visits them, or `folder` itself
// (named as given), each with the trailing twelve months. Throws Error when
// `folder` is no folder, the customer folders cannot be listed, or
// scan_month fails.
StatusReport scan_status(const std::string& folder, const std::tm& now);

// How many folders, and how many months in each state; never fails.
StateCounts count_states(const StatusReport& report);

}  // namespace tarvek
