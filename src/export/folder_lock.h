// One run at a time per base folder: a run holds an exclusive lock on the
// folder while it exports it, and a second run on the same folder waits until
// the first ends, saying so when the wait is long enough to notice. The
// system drops the lock when the process ends, however it ends
// (platform/file.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace tarvek {

// A line a run says to its user while it goes on, such as what it waits for;
// the program puts its name before it. Empty: nothing is said.
using Notice = std::function<void(std::string_view text)>;

class FolderLock {
 public:
  // Opens `folder` and waits until its exclusive lock is granted; when the
  // wait passes a second (platform/tuning.h), says once through `notice`
  // "waiting for the run that holds <folder>". Throws Error "<folder>:
  // cannot lock folder: <reason>".
  explicit FolderLock(const std::string& folder, const Notice& notice = {});
  // Releases the lock.
  ~FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  platform::File lock_;
};

}  // namespace tarvek
