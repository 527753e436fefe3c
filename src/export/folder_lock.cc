/*
 * Takes the lock of a base folder on construction, reporting a wait through the notice and
 * throwing when the lock cannot be had.
 */
#include "export/folder_lock.h"

#include "platform/file.h"
#include "platform/folder.h"
#include "table/error.h"

namespace tarvek {

FolderLock::FolderLock(const std::string& folder, const Notice& notice) {
  const auto waiting = [&] {
    // Calling an empty std::function would throw, hence the test.
    if (notice) notice("waiting for the run that holds " + platform::shown_path(folder));
  };
  if (const platform::SystemError error = platform::lock_folder(folder, lock_, waiting))
    throw Error(platform::shown_path(folder) + ": cannot lock folder: " + error.reason());
}

}  // namespace tarvek
