#include "driver/folder_layout.h"

namespace tarvek {

PeriodFiles period_files(const std::string& base_dir, const std::string& year, const std::string& month) {
  const std::string period = year + "-" + month;
  PeriodFiles f;
  f.xml = base_dir + "/Export/" + year + "/export_" + period + ".xml";
  f.info_dir = base_dir + "/Export/" + year + "/info/";
  f.protocol_log = f.info_dir + "protokoll_" + period + ".log";
  f.debug = f.info_dir + "debug_" + period + ".csv";
  f.ignored = f.info_dir + "ignoriert_" + period + ".csv";
  f.invalid = f.info_dir + "ungueltig_" + period + ".csv";
  return f;
}

}  // namespace tarvek
