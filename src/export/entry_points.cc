// The starts over one base folder and over a folder of customer installations.
#include <exception>
#include <ostream>
#include <vector>

#include "export/base_folders.h"
#include "export/folder_layout.h"
#include "export/tarvek.h"
#include "table/error.h"
#include "table/error_text.h"

namespace tarvek {

void tarvek_export(const std::string& base_dir, const Clock& clock, const Notice& notice) {
  TARVEK run(base_dir, clock, notice);
  run.export_all_periods();
}

void tarvek_local(const std::string& base_dir, std::ostream& out, const Clock& clock, const KeepGoing* keep_going,
                  const Notice& notice) {
  std::vector<std::string> failed;
  for_each_customer_folder(base_dir, [&](const std::string& name) {
    out << name << std::endl;
    if (keep_going == nullptr) return tarvek_export(base_dir + "/" + name, clock, notice);
    try {
      tarvek_export(base_dir + "/" + name, clock, notice);
    } catch (const std::exception& e) {
      keep_going->report << keep_going->program << ": " << error_line(name + ": " + e.what()) << std::endl;
      failed.push_back(name);
    }
  });
  if (failed.empty()) return;
  std::string names;
  for (const std::string& name : failed) names += (names.empty() ? "" : ", ") + name;
  throw Error(std::to_string(failed.size()) + (failed.size() == 1 ? " customer folder" : " customer folders") +
              " failed: " + names);
}

void tarvek_main(const std::string& working_dir, std::ostream& out, const Clock& clock, const KeepGoing* keep_going,
                 const Notice& notice) {
  switch (coverage(working_dir)) {
    case Coverage::kWorkingDir:
      tarvek_export(working_dir, clock, notice);
      break;
    case Coverage::kCustomers:
      tarvek_local(customers_dir(working_dir), out, clock, keep_going, notice);
      break;
    case Coverage::kNothing:
      break;
  }
}

}  // namespace tarvek
