/*
 * Tells from what stands at the customers path which base folders a batch covers, and walks the
 * sub-folders of a folder for the caller.
 */
#include "export/base_folders.h"

#include <vector>

#include "export/folder_layout.h"
#include "platform/folder.h"
#include "table/error.h"

namespace tarvek {

Coverage coverage(const std::string& working_dir) {
  const std::string customers = customers_dir(working_dir);
  if (!platform::exists(customers)) return Coverage::kWorkingDir;
  // A file at that path is listed as no folder: nothing is covered.
  return platform::is_folder(customers) ? Coverage::kCustomers : Coverage::kNothing;
}

void for_each_customer_folder(const std::string& dir, const std::function<void(const std::string& name)>& visit) {
  // The listing is complete before the first visit, so an entry that visit adds to dir is not
  // picked up by this walk.
  std::vector<std::string> names;
  if (const platform::SystemError error = platform::list_folder(dir, names))
    throw Error(platform::shown_path(dir) + ": cannot list folder: " + error.reason());
  for (const std::string& name : names)
    if (platform::is_folder(dir + "/" + name)) visit(name);
}

}  // namespace tarvek
