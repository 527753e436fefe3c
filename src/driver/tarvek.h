// The run object of one base folder: its settings and paths, the period being
// exported with its output paths, the open protocol log, and the period export
// itself. What depends only on the inputs is read and prepared once per run
// and reused for every month.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/clock.h"
#include "driver/month_writes.h"
#include "driver/protocol_log.h"
#include "driver/run_inputs.h"
#include "driver/trailing_periods.h"
#include "ledger/bookings.h"
#include "ledger/fiscal_calendar.h"
#include "mapping/account_segments.h"
#include "mapping/make_site.h"
#include "mapping/rules.h"
#include "output/atomic_file.h"
#include "output/hbv_fields.h"
#include "output/hbv_xml.h"
#include "table/pool_order.h"
#include "table/table.h"

namespace tarvek {

class TARVEK {
 public:
  // Lists the balance files of <base_dir>/data; reads nothing else, creates
  // nothing.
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

  // Fixes the period: sets every period attribute and opens the period's
  // protocol log (emptied). Throws when the log cannot be opened or the year
  // is no decimal number.
  void set_bookkeep_period(const std::string& year, const std::string& month);
  // <base>/Export/<year>/export_<year>-<month>.xml of the current period;
  // throws when no period is set.
  std::string export_filename() const;
  // <base>/Export/<year>/info/ of the current period; throws when no period is set.
  std::string export_info_dir() const;
  // <base>/Export/<year>/export_<year>-<month>.xml for any period.
  std::string export_filename_for_period(const std::string& year, const std::string& month) const;

  // The period map of the current period.
  PeriodMap bookkeep_filter() const;
  // Splits the SKR51 account of the working table into its six segments.
  Table& extract_acct_info(Table& df);
  // Removes temporary files that a killed run left in the folders of `year`;
  // only safe while this run holds the base folder's lock.
  void remove_stale_temporary_files(const std::string& year) const;
  // The ten header fields of the current period's document.
  std::vector<HeaderField> header(const std::vector<MakeEntry>& makes, const std::vector<SiteEntry>& sites) const;
  // Writes the document of the records to `target`, by default the current
  // period's XML path. Throws, leaving the file as it was, when a value
  // cannot be written.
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
  // Exports every month of trailing_periods() whose XML file is missing,
  // holding the base folder's lock throughout (a second run waits for it).
  void export_all_periods();
  // Exports one month; returns the XML path, or nullopt when the period has
  // no data. Throws on any failure.
  std::optional<std::string> export_period(const std::string& year, const std::string& month);

 private:
  void require_period() const;
  // Sets every period attribute, as set_bookkeep_period, but opens no log.
  void set_period(const std::string& year, const std::string& month);
  // Works the month out and records in `out` what its export writes, and
  // the failure, if any, where it happened; writes nothing itself. The
  // files that the writes read are their own, so the next month can be
  // worked out while `out` is written.
  void work_out_month(const std::string& year, const std::string& month, MonthWrites& out);
  // The stages of a period export, in the order work_out_month runs them.
  const TranslationInputs& translation_inputs(MonthWrites& out);
  const BalanceInputs& balance_inputs();
  std::optional<BookingSet> bookings_of_month(MonthWrites& out, const BalanceInputs& balances,
                                              const FilterKeys& keys, const PeriodMap& bk_filter);
  TranslatedMonth translate_month(MonthWrites& out, BookingSet bookings, const BalanceInputs& balances,
                                  const TranslationInputs& translation);
  Table working_table(MonthWrites& out, const TranslatedMonth& month, const TranslationInputs& translation);
  void classify_and_correct(MonthWrites& out, Table& working, const std::vector<MakeEntry>& makes);
  void validate_and_reduce(MonthWrites& out, Table working, const std::shared_ptr<Table>& records);
  // Stages a report file of the month, its text made now.
  void stage_report(MonthWrites& out, const Table& table, const std::string& path, bool write_label);

  Clock clock_;
  RulePatterns patterns_;
  bool period_set_ = false;
  std::optional<TranslationInputs> translation_;
  std::optional<DealerTranslations> dealers_;  // looks up in translation_->index
  std::optional<BalanceInputs> balances_;
  // What depends only on the texts of the accounts, which recur every month.
  PoolOrders text_orders_;
  AccountSegments account_segments_;
  StatisticsSpellings statistics_spellings_;
  // Only the writes of a month use these two, one month after the other.
  ProtocolLog log_;
  StagedFiles month_files_;  // the month's reports and CSV copy until they are put in place
};

// Exports one base folder: a fresh run object and export_all_periods.
void tarvek_export(const std::string& base_dir, const Clock& clock = local_now);
// Exports every sub-folder of base_dir, printing each folder's name first.
void tarvek_local(const std::string& base_dir, std::ostream& out, const Clock& clock = local_now);
// The main module's own start: the customer folders below quillor/Kunden of
// the working directory if that path exists, else the working directory.
void tarvek_main(const std::string& working_dir, std::ostream& out, const Clock& clock = local_now);

}  // namespace tarvek
