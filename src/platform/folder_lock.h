// The lock that lets one run at a time work in a base folder: exclusive,
// held across processes, waited for by a second comer, and dropped by the
// system when the process ends, however it ends.
#pragma once

#include <string>

#include "platform/file.h"
#include "platform/system_error.h"

namespace tarvek::platform {

// Waits until this process holds the exclusive lock of `folder`, which
// `lock` then holds open: the lock lasts until `lock` is closed. On POSIX the
// lock sits on the folder itself and adds no file; Windows locks no folder,
// so there it sits on the hidden file ".tarvek-lock" in it, made when missing
// and left in place.
[[nodiscard]] SystemError lock_folder(const std::string& folder, File& lock);

}  // namespace tarvek::platform
