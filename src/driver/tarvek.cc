/*
 * Ties a run to its bookkeeping period: choosing a year and month derives the paths and
 * neighbouring years kept in the object, and the other methods pass these on to free functions
 * that do the work. A period must be set before any method that calls require_period; methods that
 * take their year as an argument, or work on their arguments alone, need none. A month's paths
 * come from period_files, so its log, reports and XML share one layout.
 */
#include "driver/tarvek.h"

#include <filesystem>

#include "driver/folder_layout.h"
#include "ledger/balance_folder.h"
#include "ledger/input_csv.h"
#include "mapping/account_segments.h"
#include "mapping/pivot.h"
#include "output/atomic_file.h"
#include "output/converters.h"
#include "table/error.h"

namespace fs = std::filesystem;

namespace tarvek {

// The member base_dir is declared first and so is initialized first; the parameter has been moved
// from by then, which is why the later initializers read the member.
TARVEK::TARVEK(std::string base, Clock clock)
    : base_dir(std::move(base)),
      account_translation(base_dir + "/data/Kontenrahmen_uebersetzt.csv"),
      account_bookings(list_balance_files(base_dir + "/data")),
      clock_(std::move(clock)) {}

void TARVEK::set_bookkeep_period(const std::string& year, const std::string& month) {
  // The log opens before any attribute changes, so a failure here leaves the period attributes as
  // they were.
  log_.open(period_files(base_dir, year, month).protocol_log);
  set_period(year, month);
}

void TARVEK::set_period(const std::string& year, const std::string& month) {
  current_year = year;
  current_month = month;
  period_set_ = true;
  const PeriodFiles files = period_files(base_dir, year, month);
  debug_file = files.debug;
  account_ignored = files.ignored;
  account_invalid = files.invalid;
  // For 2024 these become 2023, 2022 and 2025.
  last_year = year_offset(year, -1);
  last_year2 = year_offset(year, -2);
  next_year = year_offset(year, 1);
}

void TARVEK::require_period() const {
  if (!period_set_) throw Error("no period set: call set_bookkeep_period first");
}

std::string TARVEK::export_filename_for_period(const std::string& year, const std::string& month) const {
  return period_files(base_dir, year, month).xml;
}

std::string TARVEK::export_filename() const {
  require_period();
  return export_filename_for_period(current_year, current_month);
}

std::string TARVEK::export_info_dir() const {
  require_period();
  return period_files(base_dir, current_year, current_month).info_dir;
}

PeriodMap TARVEK::bookkeep_filter() const {
  require_period();
  return tarvek::bookkeep_filter(current_year, current_month, first_month_of_financial_year);
}

Table& TARVEK::extract_acct_info(Table& df) { return split_account_segments(df, account_translation); }

void TARVEK::remove_stale_temporary_files(const std::string& year) const {
  const std::string year_dir = base_dir + "/Export/" + year;
  for (const std::string& dir : {year_dir, year_dir + "/info"}) {
    std::error_code ec;
    // With an error code, the iterator for an absent folder equals the end, so the loop is skipped
    // instead of throwing. Searching backwards from position 0 matches only names that begin with
    // the prefix.
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
      if (e.path().filename().string().rfind(kTemporaryPrefix, 0) == 0) fs::remove(e.path(), ec);
  }
}

std::vector<HeaderField> TARVEK::header(const std::vector<MakeEntry>& makes,
                                       const std::vector<SiteEntry>& sites) const {
  require_period();
  return hbv_header(current_year, current_month, first_month_of_financial_year, makes, sites, clock_());
}

// Needs a period even with an explicit target, since the header is built from the current one.
void TARVEK::export_xml(const Table& records, const PeriodMap& bk_filter, int period_no,
                        const std::vector<MakeEntry>& makes, const std::vector<SiteEntry>& sites,
                        const std::string& target) const {
  std::vector<std::string> columns;
  for (const PeriodEntry& e : bk_filter) columns.push_back(e.column);
  write_hbv_file(target.empty() ? export_filename() : target, header(makes, sites), makes, sites,
                 record_elements(columns, period_no), records);
}

std::vector<std::string> TARVEK::convert_to_row(const pugi::xml_node& node) const {
  // The qualifier picks the free function; the bare name would find this member and recurse.
  return tarvek::convert_to_row(node);
}

bool TARVEK::convert_xml_to_csv(const std::string& xmlfile, const std::string& csvfile) const {
  return tarvek::convert_xml_to_csv(xmlfile, csvfile);
}

void TARVEK::convert_csv_to_xml(const std::string& csvfile, const std::string& xmlfile) const {
  require_period();
  tarvek::convert_csv_to_xml(csvfile, xmlfile, current_year, current_month, clock_());
}

}  // namespace tarvek
