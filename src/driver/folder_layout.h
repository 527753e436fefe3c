// Where the files of one period lie below a base folder. The run object
// writes them there and the status overview reads them, both from here.
#pragma once

#include <string>

namespace tarvek {

struct PeriodFiles {
  std::string xml;           // <base>/Export/<year>/export_<year>-<month>.xml, the month's done mark
  std::string info_dir;      // <base>/Export/<year>/info/, ending with "/"
  std::string protocol_log;  // info_dir + protokoll_<year>-<month>.log
  std::string debug;         // info_dir + debug_<year>-<month>.csv
  std::string ignored;       // info_dir + ignoriert_<year>-<month>.csv, the unmapped-account report
  std::string invalid;       // info_dir + ungueltig_<year>-<month>.csv, the invalid-rows file
};

// The paths of the period (year, month) below base_dir, built by joining the
// texts with "/" unchanged; never fails and touches no file.
PeriodFiles period_files(const std::string& base_dir, const std::string& year, const std::string& month);

}  // namespace tarvek
