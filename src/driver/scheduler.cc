// The scheduler over the trailing twelve months, and the starts over one base
// folder or a folder of customer installations.
#include <filesystem>
#include <future>
#include <ostream>

#include "driver/base_folders.h"
#include "driver/folder_lock.h"
#include "driver/tarvek.h"
#include "table/error.h"

namespace fs = std::filesystem;

namespace tarvek {

std::vector<Period> TARVEK::trailing_periods() const { return tarvek::trailing_periods(clock_()); }

void TARVEK::export_all_periods() {
  // Under the lock a month found missing is not being written by another
  // run, and a temporary file found in its folders is a killed run's.
  FolderLock lock(base_dir);
  // A month is worked out while the month before it is written, on a
  // second thread. The writes of the months follow one another in order,
  // and a month's writes start only when those before it have succeeded:
  // a failing month leaves no file of a later one.
  std::future<void> writing;
  for (const auto& [year, month] : trailing_periods()) {
    std::error_code ec;
    if (fs::exists(export_filename_for_period(year, month), ec)) continue;
    MonthWrites writes;
    writes.then([this, year = year](ProtocolLog&, StagedFiles&) {
      const std::string info = base_dir + "/Export/" + year + "/info";
      std::error_code created;
      fs::create_directories(info, created);
      if (created) throw Error(info + ": cannot create folder: " + created.message());
      remove_stale_temporary_files(year);
    });
    work_out_month(year, month, writes);
    if (writing.valid()) writing.get();
    writing = std::async(std::launch::async,
                         [this, writes = std::move(writes)]() mutable { writes.write(log_, month_files_); });
  }
  if (writing.valid()) writing.get();
}

void tarvek_export(const std::string& base_dir, const Clock& clock) {
  TARVEK run(base_dir, clock);
  run.export_all_periods();
}

void tarvek_local(const std::string& base_dir, std::ostream& out, const Clock& clock) {
  for_each_customer_folder(base_dir, [&](const std::string& name) {
    out << name << std::endl;
    tarvek_export(base_dir + "/" + name, clock);
  });
}

void tarvek_main(const std::string& working_dir, std::ostream& out, const Clock& clock) {
  switch (coverage(working_dir)) {
    case Coverage::kWorkingDir:
      tarvek_export(working_dir, clock);
      break;
    case Coverage::kCustomers:
      tarvek_local(customers_dir(working_dir), out, clock);
      break;
    case Coverage::kNothing:
      break;
  }
}

}  // namespace tarvek
