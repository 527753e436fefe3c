// The scheduler over the trailing twelve months of one base folder.
#include <future>

#include "export/folder_layout.h"
#include "export/folder_lock.h"
#include "export/tarvek.h"
#include "export/trailing_periods.h"
#include "export/write_month.h"

namespace tarvek {

void TARVEK::export_all_periods() {
  // Under the lock a month found missing is not being written by another
  // run, and a temporary file found in its folders is a killed run's.
  FolderLock lock(base_dir, notice_);
  // A month is worked out while the month before it is written, on a
  // second thread. The writes of the months follow one another in order,
  // and a month's writes start only when those before it have succeeded:
  // a failing month leaves no file of a later one.
  std::future<void> writing;
  for (const Period& period : trailing_periods()) {
    if (files_.exists(period_files(base_dir, period).xml)) continue;
    MonthPlan plan = work_out_month(period);
    plan.prepare_folders = true;
    if (writing.valid()) writing.get();
    writing = std::async(std::launch::async,
                         [this, plan = std::move(plan)]() mutable { write_month(plan, month_output_, clock_); });
  }
  if (writing.valid()) writing.get();
}

std::optional<std::string> TARVEK::export_period(const std::string& year, const std::string& month) {
  MonthPlan plan = work_out_month(period_of_texts(year, month));
  return write_month(plan, month_output_, clock_);
}

}  // namespace tarvek
