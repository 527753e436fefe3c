// Where every file of a base folder lies: the inputs below data/, and per
// month the XML file, its CSV copy and the reports below Export/<year>/.
// The run writes there and the status overview reads there, both from here;
// paths are texts joined with "/" unchanged, and nothing here touches a file
// except remove_stale_temporary_files.
#pragma once

#include <string>

#include "ledger/period.h"
#include "platform/file_system.h"

namespace tarvek {

// <base>/data: the folder of the input files.
std::string data_dir(const std::string& base_dir);
// <base>/data/Kontenrahmen_uebersetzt.csv: the translation file.
std::string translation_file(const std::string& base_dir);

struct PeriodFiles {
  std::string year_dir;      // <base>/Export/<year>
  std::string info_dir;      // <base>/Export/<year>/info/, ending with "/"
  std::string xml;           // <year_dir>/export_<year>-<month>.xml, the month's done mark
  std::string csv_copy;      // <year_dir>/export_<year>-<month>.csv, the working-table copy
  std::string protocol_log;  // info_dir + protokoll_<year>-<month>.log
  std::string debug;         // info_dir + debug_<year>-<month>.csv
  std::string ignored;       // info_dir + ignoriert_<year>-<month>.csv, the unmapped-account report
  std::string invalid;       // info_dir + ungueltig_<year>-<month>.csv, the invalid-rows file
};

// The paths of `period` below base_dir; never fails.
PeriodFiles period_files(const std::string& base_dir, const Period& period);

// Creates <year_dir>/info with its missing parents on `file_system`, then
// removes the temporary files that a killed run left in both folders; only
// safe while the run holds the base folder's lock. Throws Error naming the
// info folder when it cannot be created.
void prepare_period_folders(platform::FileSystem& file_system, const PeriodFiles& files);

}  // namespace tarvek
