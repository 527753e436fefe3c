// The run object of one base folder: its settings and paths, the period being
// exported with its output paths, the scheduler over the trailing twelve
// months, and the period export itself.
#pragma once

#include <pugixml.hpp>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/clock.h"
#include "driver/trailing_periods.h"
#include "ledger/fiscal_calendar.h"
#include "output/hbv_xml.h"
#include "table/make_site.h"
#include "table/table.h"

namespace tarvek {

class TARVEK {
 public:
  explicit TARVEK(std::string base_dir, Clock clock = local_now);

  // Settings and paths fixed at construction.
  std::string base_dir;
  std::string account_translation;
  std::vector<std::string> account_bookings;
  std::string first_month_of_financial_year = "01";

  // Set by set_bookkeep_period.
  std::string current_year, current_month;
  std::string debug_file, account_ignored, account_invalid;
  std::string last_year, last_year2, next_year;

  void set_bookkeep_period(const std::string& year, const std::string& month);
  std::string export_filename() const;
  std::string export_info_dir() const;
  std::string export_filename_for_period(const std::string& year, const std::string& month) const;

  PeriodMap bookkeep_filter() const;
  Table& extract_acct_info(Table& df);
  // Removes temporary files that a killed run left in the period's folders.
  void remove_stale_temporary_files() const;
  std::vector<HeaderField> header(const std::vector<MakeEntry>& makes, const std::vector<SiteEntry>& sites) const;
  void export_xml(const Table& records, const PeriodMap& bk_filter, int period_no,
                  const std::vector<MakeEntry>& makes, const std::vector<SiteEntry>& sites,
                  const std::string& target = "") const;

  // Converters between the records of an XML document and a CSV file; the
  // CSV-to-XML direction writes a document for the current period.
  std::vector<std::string> convert_to_row(const pugi::xml_node& node) const;
  bool convert_xml_to_csv(const std::string& xmlfile, const std::string& csvfile) const;
  void convert_csv_to_xml(const std::string& csvfile, const std::string& xmlfile) const;

  // The twelve months before the current one of the run's clock, oldest first.
  std::vector<Period> trailing_periods() const;
  void export_all_periods();
  // The XML path, or nullopt when the period has no data.
  std::optional<std::string> export_period(const std::string& year, const std::string& month);

 private:
  // The inputs are read once per run object and reused for every month; what
  // each month logs and computes from them is the same as from a fresh read.
  struct Inputs;
  std::shared_ptr<Inputs> inputs_;
  const Table& translation_file();
  Clock clock_;
  bool period_set_ = false;
  void require_period() const;
};

void tarvek_export(const std::string& base_dir, const Clock& clock = local_now);
// Exports every sub-folder of base_dir, printing each folder's name first.
void tarvek_local(const std::string& base_dir, std::ostream& out, const Clock& clock = local_now);
// The main module's own start: the customer folders below quillor/Kunden of
// the working directory if that path exists, else the working directory.
void tarvek_main(const std::string& working_dir, std::ostream& out, const Clock& clock = local_now);

}  // namespace tarvek
