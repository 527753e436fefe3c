/*
 * Fixes where the files of a base folder lie and readies a month's folders for writing.
 * period_files only composes paths and touches no disk; prepare_period_folders takes its result,
 * creates the folders and clears leftover temporary files.
 */
#include "driver/folder_layout.h"

#include <filesystem>

#include "output/atomic_file.h"
#include "table/error.h"

namespace fs = std::filesystem;

namespace tarvek {

std::string data_dir(const std::string& base_dir) { return base_dir + "/data"; }

std::string translation_file(const std::string& base_dir) {
  return data_dir(base_dir) + "/Kontenrahmen_uebersetzt.csv";
}

PeriodFiles period_files(const std::string& base_dir, const Period& period) {
  const std::string text = period.text();
  PeriodFiles f;
  f.year_dir = base_dir + "/Export/" + period.year;
  // Ends in a slash, unlike year_dir, so the file names below are appended to it directly.
  f.info_dir = f.year_dir + "/info/";
  f.xml = f.year_dir + "/export_" + text + ".xml";
  f.csv_copy = f.year_dir + "/export_" + text + ".csv";
  f.protocol_log = f.info_dir + "protokoll_" + text + ".log";
  f.debug = f.info_dir + "debug_" + text + ".csv";
  f.ignored = f.info_dir + "ignoriert_" + text + ".csv";
  f.invalid = f.info_dir + "ungueltig_" + text + ".csv";
  return f;
}

void prepare_period_folders(const PeriodFiles& files) {
  const std::string info = files.year_dir + "/info";
  std::error_code created;
  // Creates the year folder as well, being the parent of info. Folders that already exist are no
  // error.
  fs::create_directories(info, created);
  if (created) throw Error(info + ": cannot create folder: " + created.message());
  for (const std::string& dir : {files.year_dir, info}) {
    std::error_code ec;
    // Call this before the month's writes start: it removes whatever bears the temporary prefix,
    // including a file still being written. A folder that cannot be opened or a file that cannot
    // be removed is passed over, as leftovers need not stop the export.
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
      if (e.path().filename().string().rfind(kTemporaryPrefix, 0) == 0) fs::remove(e.path(), ec);
  }
}

}  // namespace tarvek
