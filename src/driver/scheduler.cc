// The scheduler over the trailing twelve months, and the starts over one base
// folder or a folder of customer installations.
#include <filesystem>
#include <ostream>

#include "driver/folder_lock.h"
#include "driver/tarvek.h"
#include "table/error.h"
#include "table/number_text.h"

namespace fs = std::filesystem;

namespace tarvek {

std::vector<std::pair<std::string, std::string>> TARVEK::trailing_periods() const {
  std::tm now = clock_();
  int year = now.tm_year + 1900, month = now.tm_mon + 1;
  std::vector<std::pair<std::string, std::string>> periods;
  for (int m = month; m <= 12; ++m) periods.emplace_back(std::to_string(year - 1), two_digits(m));
  for (int m = 1; m < month; ++m) periods.emplace_back(std::to_string(year), two_digits(m));
  return periods;
}

void TARVEK::export_all_periods() {
  // Under the lock a month found missing is not being written by another
  // run, and a temporary file found in its folders is a killed run's.
  FolderLock lock(base_dir);
  for (const auto& [year, month] : trailing_periods()) {
    std::error_code ec;
    if (fs::exists(export_filename_for_period(year, month), ec)) continue;
    const std::string info = base_dir + "/Export/" + year + "/info";
    fs::create_directories(info, ec);
    if (ec) throw Error(info + ": cannot create folder: " + ec.message());
    remove_stale_temporary_files(year);
    export_period(year, month);
  }
}

void tarvek_export(const std::string& base_dir, const Clock& clock) {
  TARVEK run(base_dir, clock);
  run.export_all_periods();
}

void tarvek_local(const std::string& base_dir, std::ostream& out, const Clock& clock) {
  std::error_code ec;
  fs::directory_iterator it(base_dir, ec);
  if (ec) throw Error(base_dir + ": cannot list folder: " + ec.message());
  for (const fs::directory_entry& entry : it) {
    std::error_code dir_ec;
    if (!entry.is_directory(dir_ec)) continue;
    out << entry.path().filename().string() << std::endl;
    tarvek_export(base_dir + "/" + entry.path().filename().string(), clock);
  }
}

void tarvek_main(const std::string& working_dir, std::ostream& out, const Clock& clock) {
  const std::string customers = working_dir + "/quillor/Kunden";
  std::error_code ec;
  if (fs::exists(fs::symlink_status(customers, ec))) {
    // A file at that path is listed as no folder: nothing is exported.
    if (fs::is_directory(customers, ec)) tarvek_local(customers, out, clock);
    return;
  }
  tarvek_export(working_dir, clock);
}

}  // namespace tarvek
