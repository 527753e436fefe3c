// The run object of one base folder: its settings and input paths, fixed
// when it is built, and the export of its months. What depends only on the
// inputs is read and prepared once per run and reused for every month.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "export/clock.h"
#include "export/folder_lock.h"
#include "export/month_plan.h"
#include "export/month_trace.h"
#include "export/run_inputs.h"
#include "export/write_month.h"
#include "ledger/bookings.h"
#include "ledger/fiscal_calendar.h"
#include "ledger/period.h"
#include "mapping/account_segments.h"
#include "mapping/rules.h"
#include "platform/file_system.h"
#include "table/pool_order.h"
#include "table/table.h"

namespace tarvek {

class TARVEK {
 public:
  // Lists the balance files of <base_dir>/data; reads nothing else, creates
  // nothing. `notice` hears what the run waits for. The months' files are
  // written on `files`, which must outlive the run; null for the system's own
  // (a test hands in one that fails).
  explicit TARVEK(std::string base_dir, Clock clock = local_now, Notice notice = {},
                  platform::FileSystem* files = nullptr);

  // Constant after construction.
  const std::string base_dir;
  const std::string account_translation;  // <base>/data/Kontenrahmen_uebersetzt.csv
  const std::vector<std::string> account_bookings;  // the balance files, in listing order
  const int first_month_of_financial_year = kFirstMonthOfFinancialYear;

  // <base>/Export/<year>/export_<year>-<month>.xml for the period of the
  // texts year and month ("2024", "03"). Throws Error when they are no
  // period (period_of_texts).
  std::string export_filename_for_period(const std::string& year, const std::string& month) const;

  // The twelve months before the current one of the run's clock, oldest first.
  std::vector<Period> trailing_periods() const;
  // Exports every month of trailing_periods() whose XML file is missing,
  // holding the base folder's lock throughout (a second run waits for it).
  void export_all_periods();
  // Exports the month of the texts year and month ("2024", "03") whose
  // folders exist; returns the XML path, or nullopt when the period has no
  // data. Throws on any failure, first when the texts are no period.
  std::optional<std::string> export_period(const std::string& year, const std::string& month);

  // Works `period` out in memory and returns what its export writes, the
  // failure included; writes nothing itself. What the plan's writes read is
  // its own, so the next month can be worked out while it is written. A
  // `trace` keeps what explaining the month needs (export/month_trace.h).
  MonthPlan work_out_month(const Period& period, MonthTrace* trace = nullptr);

 private:
  // The stages of a month, in the order work_out_month runs them.
  const TranslationInputs& translation_inputs(MonthPlan& plan);
  const BalanceInputs& balance_inputs();
  std::optional<BookingSet> bookings_of_month(MonthPlan& plan, const BalanceInputs& balances,
                                              const FilterKeys& keys, const PeriodMap& bk_filter);
  TranslatedMonth translate_month(MonthPlan& plan, BookingSet bookings, const BalanceInputs& balances,
                                  const TranslationInputs& translation);
  Table working_table(MonthPlan& plan, const TranslatedMonth& month, const TranslationInputs& translation,
                      MonthTrace* trace);
  void classify_and_correct(MonthPlan& plan, Table& working, const std::vector<MakeEntry>& makes,
                            MonthTrace* trace);
  void validate_and_reduce(MonthPlan& plan, Table working);

  const Clock clock_;
  const Notice notice_;
  const RulePatterns patterns_;
  std::optional<TranslationInputs> translation_;
  std::optional<DealerTranslations> dealers_;  // looks up in translation_->index
  std::optional<BalanceInputs> balances_;
  // What depends only on the texts of the accounts, which recur every month.
  PoolOrders text_orders_;
  AccountSegments account_segments_;
  StatisticsSpellings statistics_spellings_;
  // Where the months are written: the system's own files unless the run was
  // given others. Only the writes of a month use month_output_, one month
  // after the other.
  platform::RealFileSystem real_files_;
  platform::FileSystem& files_;
  MonthOutput month_output_;
};

// The period of the texts year and month ("2024", "03"), as parse_period reads
// "<year>-<month>". Throws Error "no such period '<year>-<month>': ..." when
// they are none.
Period period_of_texts(const std::string& year, const std::string& month);

// The batch start's answer to a failing customer folder when it goes on with
// the next one: the line "<program>: <folder name>: <message>" on `report`.
struct KeepGoing {
  std::ostream& report;
  std::string program;
};

// Exports one base folder: a fresh run object and export_all_periods;
// `notice` hears what the run waits for.
void tarvek_export(const std::string& base_dir, const Clock& clock = local_now, const Notice& notice = {});
// Exports every sub-folder of base_dir, printing each folder's name first.
// The first failure ends the batch; with `keep_going`, each failing folder is
// reported there and the batch goes on, and at its end an Error names the
// folders that failed.
void tarvek_local(const std::string& base_dir, std::ostream& out, const Clock& clock = local_now,
                  const KeepGoing* keep_going = nullptr, const Notice& notice = {});
// The main module's own start: the customer folders below quillor/Kunden of
// the working directory if that path exists, else the working directory.
void tarvek_main(const std::string& working_dir, std::ostream& out, const Clock& clock = local_now,
                 const KeepGoing* keep_going = nullptr, const Notice& notice = {});

}  // namespace tarvek
