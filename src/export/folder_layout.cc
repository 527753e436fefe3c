/*
 * Builds the paths of inputs and outputs by joining texts, and recognises balance files and
 * temporary files by name alone. Only two functions touch the disk: one lists the balance files,
 * the other readies a month's folders. The latter takes the paths that period_files made, so
 * writer and reader of a month agree on where its files are.
 */
#include "export/folder_layout.h"

#include "output/atomic_file.h"
#include "platform/folder.h"
#include "table/error.h"
#include "table/latin1.h"

namespace tarvek {

namespace {

// The pattern is cut at its star into "GuV_Bilanz_Salden" and ".csv"; both cuts rely on it holding
// exactly one star.
constexpr std::string_view kBalancePrefix = kBalanceFilePattern.substr(0, kBalanceFilePattern.find('*'));
constexpr std::string_view kBalanceSuffix = kBalanceFilePattern.substr(kBalanceFilePattern.find('*') + 1);

// The text in lower case, as equals_ignoring_case compares with it.
std::string lower_case(std::string_view text) {
  // Changes A to Z only; other bytes, such as Latin-1 umlauts, stay as they are.
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string customers_dir(const std::string& working_dir) { return working_dir + "/" + std::string(kCustomersFolder); }

std::string data_dir(const std::string& base_dir) { return base_dir + "/" + std::string(kDataFolder); }

std::string translation_file(const std::string& base_dir) {
  return data_dir(base_dir) + "/" + std::string(kTranslationFileName);
}

bool is_balance_file(std::string_view name) {
  // Keeps prefix and suffix from overlapping and the subtraction below from wrapping round. The
  // shortest match has 17 + 4 = 21 characters, "GuV_Bilanz_Salden.csv", where the star stands for
  // nothing.
  if (name.size() < kBalancePrefix.size() + kBalanceSuffix.size()) return false;
  return equals_ignoring_case(name.substr(0, kBalancePrefix.size()), lower_case(kBalancePrefix)) &&
         equals_ignoring_case(name.substr(name.size() - kBalanceSuffix.size()), lower_case(kBalanceSuffix));
}

bool is_temporary_file(std::string_view name) { return name.starts_with(kTemporaryPrefix); }

std::vector<std::string> list_balance_files(const std::string& data_dir) {
  std::vector<std::string> out;
  std::vector<std::string> names;
  if (const platform::SystemError error = platform::list_folder(data_dir, names)) {
    // A base folder without data/ counts as one without balance files, while a folder that exists
    // but cannot be read must not pass for empty.
    if (error.is_missing()) return out;
    throw Error(platform::shown_path(data_dir) + ": cannot list: " + error.reason());
  }
  for (const std::string& name : names)
    if (is_balance_file(name)) out.push_back(data_dir + "/" + name);
  return out;
}

std::string month_file_name(MonthFile file, std::string_view period) {
  const auto name = [&](std::string_view stem, std::string_view extension) {
    return std::string(stem) + std::string(period) + std::string(extension);
  };
  switch (file) {
    case MonthFile::kXml: return name("export_", ".xml");
    case MonthFile::kCsvCopy: return name("export_", ".csv");
    case MonthFile::kProtocolLog: return name("protokoll_", ".log");
    case MonthFile::kDebug: return name("debug_", ".csv");
    case MonthFile::kIgnored: return name("ignoriert_", ".csv");
    case MonthFile::kInvalid: return name("ungueltig_", ".csv");
  }
  // Reached only by a value outside the enumeration, since each named one returns above.
  return {};
}

PeriodFiles period_files(const std::string& base_dir, const Period& period) {
  const std::string text = period.text();
  PeriodFiles f;
  f.year_dir = base_dir + "/" + std::string(kExportFolder) + "/" + period.year_text();
  // This path ends with "/" and year_dir does not, so the report names below are appended directly
  // while the year folder's files need a separator.
  f.info_dir = f.year_dir + "/" + std::string(kInfoFolder) + "/";
  f.xml = f.year_dir + "/" + month_file_name(MonthFile::kXml, text);
  f.csv_copy = f.year_dir + "/" + month_file_name(MonthFile::kCsvCopy, text);
  f.protocol_log = f.info_dir + month_file_name(MonthFile::kProtocolLog, text);
  f.debug = f.info_dir + month_file_name(MonthFile::kDebug, text);
  f.ignored = f.info_dir + month_file_name(MonthFile::kIgnored, text);
  f.invalid = f.info_dir + month_file_name(MonthFile::kInvalid, text);
  return f;
}

void prepare_period_folders(platform::FileSystem& file_system, const PeriodFiles& files) {
  // Built anew from year_dir because info_dir ends with "/" and the loop below adds its own.
  const std::string info = files.year_dir + "/" + std::string(kInfoFolder);
  if (platform::SystemError e = file_system.create_folders(info))
    throw Error(platform::shown_path(info) + ": cannot create folder: " + e.reason());
  // Both folders are searched, as a month has files in each; creating info first has made the year
  // folder too.
  for (const std::string& dir : {files.year_dir, info}) {
    std::vector<std::string> names;
    if (file_system.list_folder(dir, names)) continue;  // nothing of a killed run to find there
    for (const std::string& name : names)
      if (is_temporary_file(name)) file_system.remove_file(dir + "/" + name);
  }
}

}  // namespace tarvek
