#include "export/folder_layout.h"

#include <vector>

#include "output/atomic_file.h"
#include "platform/folder.h"
#include "table/error.h"

namespace tarvek {

std::string data_dir(const std::string& base_dir) { return base_dir + "/data"; }

std::string translation_file(const std::string& base_dir) {
  return data_dir(base_dir) + "/Kontenrahmen_uebersetzt.csv";
}

PeriodFiles period_files(const std::string& base_dir, const Period& period) {
  const std::string text = period.text();
  PeriodFiles f;
  f.year_dir = base_dir + "/Export/" + period.year;
  f.info_dir = f.year_dir + "/info/";
  f.xml = f.year_dir + "/export_" + text + ".xml";
  f.csv_copy = f.year_dir + "/export_" + text + ".csv";
  f.protocol_log = f.info_dir + "protokoll_" + text + ".log";
  f.debug = f.info_dir + "debug_" + text + ".csv";
  f.ignored = f.info_dir + "ignoriert_" + text + ".csv";
  f.invalid = f.info_dir + "ungueltig_" + text + ".csv";
  return f;
}

void prepare_period_folders(platform::FileSystem& file_system, const PeriodFiles& files) {
  const std::string info = files.year_dir + "/info";
  if (platform::SystemError e = file_system.create_folders(info))
    throw Error(platform::shown_path(info) + ": cannot create folder: " + e.reason());
  for (const std::string& dir : {files.year_dir, info}) {
    std::vector<std::string> names;
    if (file_system.list_folder(dir, names)) continue;  // nothing of a killed run to find there
    for (const std::string& name : names)
      if (name.rfind(kTemporaryPrefix, 0) == 0) file_system.remove_file(dir + "/" + name);
  }
}

}  // namespace tarvek
