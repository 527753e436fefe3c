/*
 * Works out the state and figures of each month from the files that stand in a base folder.
 * scan_status picks the base folders by their coverage and takes the list of months once,
 * scan_folder walks that list for one folder, and scan_month derives the state and figures of one
 * month. Nothing is kept between calls, so a report describes the files as they stood while it was
 * read. count_states works on a finished report alone.
 */
#include "status/status_scan.h"

#include <cstdio>

#include "export/base_folders.h"
#include "export/folder_layout.h"
#include "export/trailing_periods.h"
#include "output/record_reader.h"
#include "platform/folder.h"
#include "status/status_figures.h"
#include "table/error.h"
#include "table/table.h"


namespace tarvek {

namespace {

// In the order of the enumeration.
constexpr StateShown kShown[] = {{"exported", "exported", "E"},
                                 {"no data", "no-data", "N"},
                                 {"incomplete", "incomplete", "!"},
                                 {"not run", "not-run", "\xE2\x80\x93"}};  // an en dash

}  // namespace

// The state is the index into kShown, without a range check, so a new state needs its row at the
// same position.
const StateShown& state_shown(MonthState state) { return kShown[static_cast<std::size_t>(state)]; }

std::string_view state_name(MonthState state) { return state_shown(state).name; }

// The order of the tests matters: an XML file wins whatever the log says, and the no-data test
// must precede the plain test for a log, or a no-data month would show as incomplete.
MonthStatus scan_month(const std::string& base_dir, const Period& period) {
  const PeriodFiles files = period_files(base_dir, period);
  MonthStatus m;
  m.period = period;
  // The same test as the scheduler's: whatever stands at the XML path marks
  // the month as done.
  if (platform::exists(files.xml)) {
    m.state = MonthState::kExported;
    m.records = count_record_elements(files.xml, kStatusPieceBytes);
  } else if (log_ends_with_no_data(files.protocol_log)) {
    m.state = MonthState::kNoData;
  } else if (platform::exists(files.protocol_log)) {
    m.state = MonthState::kIncomplete;
  } else {
    m.state = MonthState::kNotRun;
  }
  if (std::optional<UnmappedFigures> unmapped = read_unmapped_report(files.ignored)) {
    m.unmapped_accounts = unmapped->accounts;
    m.unmapped_euros = unmapped->euros;
    m.unmapped_units = unmapped->units;
  }
  // The total row is subtracted: 5 rows give 4, and 0 stays 0 rather than wrapping round as an
  // unsigned number.
  if (const std::optional<std::uint64_t> rows = count_invalid_rows(files.invalid))
    m.invalid_rows = *rows > 0 ? *rows - 1 : 0;
  return m;
}

namespace {

FolderStatus scan_folder(std::string name, std::string path, const std::vector<Period>& periods) {
  FolderStatus f;
  f.name = std::move(name);
  f.path = std::move(path);
  for (const Period& p : periods) f.months.push_back(scan_month(f.path, p));
  return f;
}

// tm_year counts from 1900 and tm_mon from 0: 124, 2 and 5 give 2024-03-05.
std::string iso_date(const std::tm& now) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
  return text;
}

}  // namespace

StatusReport scan_status(const std::string& folder, const std::tm& now) {
  if (!platform::is_folder(folder)) throw Error(platform::shown_path(folder) + ": no such folder");
  StatusReport report;
  report.date = iso_date(now);
  const std::vector<Period> periods = trailing_periods(now);
  switch (coverage(folder)) {
    case Coverage::kWorkingDir:
      report.folders.push_back(scan_folder(folder, folder, periods));
      break;
    case Coverage::kCustomers: {
      const std::string customers = customers_dir(folder);
      for_each_customer_folder(customers, [&](const std::string& name) {
        report.folders.push_back(scan_folder(name, customers + "/" + name, periods));
      });
      break;
    }
    // A folder that covers nothing is no error: the report has its date and an empty list.
    case Coverage::kNothing:
      break;
  }
  return report;
}

StateCounts count_states(const StatusReport& report) {
  StateCounts c;
  c.folders = report.folders.size();
  for (const FolderStatus& f : report.folders)
    for (const MonthStatus& m : f.months) {
      switch (m.state) {
        case MonthState::kExported:
          ++c.exported;
          break;
        case MonthState::kNoData:
          ++c.no_data;
          break;
        case MonthState::kIncomplete:
          ++c.incomplete;
          break;
        case MonthState::kNotRun:
          ++c.not_run;
          break;
      }
    }
  return c;
}

}  // namespace tarvek
