// One run at a time per base folder: a run holds an exclusive lock on the
// folder while it exports it, and a second run on the same folder waits until
// the first ends. The system drops the lock when the process ends, however
// it ends (platform/file.h).
#pragma once

#include <string>

#include "platform/file.h"

namespace tarvek {

class FolderLock {
 public:
  // Opens `folder` and waits until its exclusive lock is granted. Throws
  // Error "<folder>: cannot lock folder: <reason>".
  explicit FolderLock(const std::string& folder);
  // Releases the lock.
  ~FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  platform::File lock_;
};

}  // namespace tarvek
