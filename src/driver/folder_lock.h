// One run at a time per base folder: a run holds an exclusive lock on the
// folder while it exports it, and a second run on the same folder waits until
// the first ends. The lock sits on the folder's own directory descriptor, so
// it adds no file, and the system drops it when the process ends, however it
// ends.
#pragma once

#include <string>

namespace tarvek {

class FolderLock {
 public:
  // Opens `folder` and waits until its exclusive lock is granted. Throws
  // Error "<folder>: cannot lock folder: <reason>".
  explicit FolderLock(const std::string& folder);
  // Releases the lock.
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace tarvek
