/*
 * Decides whether a working directory is itself the base folder or holds a folder of customers,
 * and walks the folders of the latter. coverage only classifies; the caller picks what to do with
 * the answer.
 */
#include "driver/base_folders.h"

#include <filesystem>

#include "table/error.h"
#include "table/table.h"

namespace fs = std::filesystem;

namespace tarvek {

std::string customers_dir(const std::string& working_dir) { return working_dir + "/quillor/Kunden"; }

Coverage coverage(const std::string& working_dir) {
  const std::string customers = customers_dir(working_dir);
  std::error_code ec;
  // The link itself is looked at, not its target. A dangling link thus counts as present and
  // covers nothing, instead of making the working directory the base folder.
  if (!fs::exists(fs::symlink_status(customers, ec))) return Coverage::kWorkingDir;
  // A file at that path is listed as no folder: nothing is covered.
  return fs::is_directory(customers, ec) ? Coverage::kCustomers : Coverage::kNothing;
}

void for_each_customer_folder(const std::string& dir, const std::function<void(const std::string& name)>& visit) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) throw Error(dir + ": cannot list folder: " + ec.message());
  for (const fs::directory_entry& entry : it) {
    std::error_code dir_ec;
    // An entry whose type cannot be read is passed over like a plain file, so it does not stop the
    // walk.
    if (!entry.is_directory(dir_ec)) continue;
    visit(entry.path().filename().string());
  }
}

}  // namespace tarvek
