/*
 * Takes a blocking exclusive flock on a descriptor of the folder itself and holds it until the
 * destructor closes that descriptor.
 */
#include "driver/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "table/error.h"
#include "table/table.h"

namespace tarvek {

FolderLock::FolderLock(const std::string& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) throw Error(folder + ": cannot lock folder: " + std::strerror(errno));
  int rc;
  while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    // Saved first, because close() may overwrite errno before the message is built.
    const int err = errno;
    ::close(fd_);
    throw Error(folder + ": cannot lock folder: " + std::strerror(err));
  }
}

FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace tarvek
