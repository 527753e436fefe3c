// The starts over one base folder and over a folder of customer installations.
#include <ostream>

#include "driver/base_folders.h"
#include "driver/tarvek.h"

namespace tarvek {

void tarvek_export(const std::string& base_dir, const Clock& clock) {
  // A new object for each base folder, so nothing held in it passes from one customer to the next.
  TARVEK run(base_dir, clock);
  run.export_all_periods();
}

void tarvek_local(const std::string& base_dir, std::ostream& out, const Clock& clock) {
  for_each_customer_folder(base_dir, [&](const std::string& name) {
    // Flushed by endl, so the name is visible while its export is still running. An exception from
    // the export is not caught here: it ends the walk, and the last name printed shows where.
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
