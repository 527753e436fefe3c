// Every name the tool gives a file or folder, and the questions asked the
// other way round (is this a balance file, a temporary file of ours). Below
// a working directory the customers folder; below a base folder the inputs in
// data/, and per month the XML file, its CSV copy and the reports in
// Export/<year>/. The runs write there and the status overview reads there,
// both from here. Paths are texts joined with "/" unchanged.
//
// Two names are made below this layer and only asked about here: the
// temporary files of a write in progress (kTemporaryPrefix, output/atomic_file.h)
// and, on Windows, the lock file ".tarvek-lock" that stands for the base
// folder's lock (platform/folder_lock_win32.cc).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ledger/period.h"
#include "platform/file_system.h"

namespace tarvek {

// Below a working directory: the folder of the customers' base folders.
inline constexpr std::string_view kCustomersFolder = "quillor/Kunden";

// Below a base folder: the inputs.
inline constexpr std::string_view kDataFolder = "data";
inline constexpr std::string_view kTranslationFileName = "Kontenrahmen_uebersetzt.csv";
// The balance files: every name of this pattern in data/, in any letter case.
inline constexpr std::string_view kBalanceFilePattern = "GuV_Bilanz_Salden*.csv";

// Below a base folder: the outputs, Export/<year>/ and its info/ folder.
inline constexpr std::string_view kExportFolder = "Export";
inline constexpr std::string_view kInfoFolder = "info";

// <working_dir>/quillor/Kunden; never fails.
std::string customers_dir(const std::string& working_dir);
// <base>/data: the folder of the input files; never fails.
std::string data_dir(const std::string& base_dir);
// <base>/data/Kontenrahmen_uebersetzt.csv: the translation file; never fails.
std::string translation_file(const std::string& base_dir);

// True when `name` (a file name without folder) matches kBalanceFilePattern
// without regard to letter case; never fails.
bool is_balance_file(std::string_view name);
// True when `name` is that of a temporary file the tool writes before it
// renames the file into place; never fails.
bool is_temporary_file(std::string_view name);

// The balance files in data_dir, in the order the file system lists them,
// as data_dir + "/" + name. A missing folder gives an empty list; any other
// failure to list it throws Error "<data_dir>: cannot list: <reason>".
std::vector<std::string> list_balance_files(const std::string& data_dir);

// The files of a month.
enum class MonthFile {
  kXml,          // export_<year>-<month>.xml in the year folder, the month's done mark
  kCsvCopy,      // export_<year>-<month>.csv in the year folder, the working-table copy
  kProtocolLog,  // protokoll_<year>-<month>.log in the info folder
  kDebug,        // debug_<year>-<month>.csv in the info folder
  kIgnored,      // ignoriert_<year>-<month>.csv in the info folder, the unmapped-account report
  kInvalid,      // ungueltig_<year>-<month>.csv in the info folder, the invalid-rows file
};
// The name of `file` for the period text `period` ("2024-03" gives
// "export_2024-03.xml"); never fails.
std::string month_file_name(MonthFile file, std::string_view period);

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
