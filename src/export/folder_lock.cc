#include "export/folder_lock.h"

#include "platform/file.h"
#include "table/error.h"

namespace tarvek {

FolderLock::FolderLock(const std::string& folder) {
  if (const platform::SystemError error = platform::lock_folder(folder, lock_))
    throw Error(folder + ": cannot lock folder: " + error.reason());
}

}  // namespace tarvek
