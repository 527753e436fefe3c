// The run object of one base folder: its settings and input paths, fixed
// when it is built, and the export of its months. What depends only on the
// inputs is read and prepared once per run and reused for every month.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/batch_options.h"
#include "export/clock.h"
#include "export/folder_lock.h"
#include "export/month_lane.h"
#include "export/month_plan.h"
#include "export/month_trace.h"
#include "export/run_inputs.h"
#include "export/write_month.h"
#include "ledger/bookings.h"
#include "ledger/fiscal_calendar.h"
#include "ledger/period.h"
#include "mapping/rules.h"
#include "platform/file_system.h"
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
  // The months are worked out on `pool`, up to kMonthsAheadAtMost ahead of
  // the month being written, and written on this thread one after the
  // other, oldest first; a month's files are written only when every month
  // before it has succeeded. On a pool of more than one thread, a month's XML
  // document is made on a thread of its own beside its other files.
  void export_all_periods(ThreadPool& pool);
  // The same on a pool of one thread of the run's own: a month is worked
  // out while the one before it is written.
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
  // work_out_month on one lane of the run. The first month a run works out
  // reads its inputs; a month on another lane may start only once they are
  // read (a month worked out without failure has read them).
  MonthPlan work_out_month(const Period& period, MonthLane& lane, MonthTrace* trace);
  // The lane's tables: the first lane's at its first month, the others' when
  // they are added, once the inputs are read and before any month is handed
  // to them.
  void equip(MonthLane& lane, const BalanceInputs& balances, const TranslationInputs& translation);
  // Adds lanes up to `count` (none while the inputs are not read).
  void add_lanes(std::size_t count);

  // The stages of a month, in the order work_out_month runs them.
  const TranslationInputs& translation_inputs(MonthPlan& plan);
  const BalanceInputs& balance_inputs();
  std::optional<BookingSet> bookings_of_month(MonthPlan& plan, MonthLane& lane, const BalanceInputs& balances,
                                              const FilterKeys& keys, const PeriodMap& bk_filter);
  TranslatedMonth translate_month(MonthPlan& plan, MonthLane& lane, BookingSet bookings,
                                  const BalanceInputs& balances, const TranslationInputs& translation);
  Table working_table(MonthPlan& plan, MonthLane& lane, const TranslatedMonth& month, MonthTrace* trace);
  void classify_and_correct(MonthPlan& plan, Table& working, const std::vector<MakeEntry>& makes,
                            MonthTrace* trace);
  void validate_and_reduce(MonthPlan& plan, Table working);

  const Clock clock_;
  const Notice notice_;
  const RulePatterns patterns_;
  // Read at the run's first month, then only read.
  std::optional<TranslationInputs> translation_;
  std::optional<BalanceInputs> balances_;
  // The first lane works out the months of work_out_month(period, trace)
  // and the first month of export_all_periods; the scheduler adds lanes.
  std::vector<std::unique_ptr<MonthLane>> lanes_;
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

// Exports one base folder: a fresh run object and export_all_periods, its
// months worked out on `pool` (null: on a thread of its own); `notice` hears
// what the run waits for.
void tarvek_export(const std::string& base_dir, const Clock& clock = local_now, ThreadPool* pool = nullptr,
                   const Notice& notice = {});
// Exports the sub-folders of base_dir that fall to `options.shard`, in the
// order they are listed, up to `options.jobs` at once, printing each folder's
// name on `out` as it starts. The first failure ends the batch: no folder
// starts after it, those running finish, and the failure of the first failed
// folder in that order is thrown. With `options.keep_going`, each failing
// folder is reported there as soon as it fails and the batch goes on, and at
// its end an Error names the folders that failed.
void tarvek_local(const std::string& base_dir, std::ostream& out, const Clock& clock = local_now,
                  const BatchOptions& options = {});
// The main module's own start: the customer folders below quillor/Kunden of
// the working directory if that path exists, else the working directory
// (which falls to the first share only).
void tarvek_main(const std::string& working_dir, std::ostream& out, const Clock& clock = local_now,
                 const BatchOptions& options = {});

}  // namespace tarvek
