#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"

namespace tarvek::platform {

SystemError lock_folder(const std::string& folder, File& lock) {
  (void)lock.close();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return SystemError::last();
  int rc;
  while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    const SystemError error = SystemError::last();
    ::close(fd);
    return error;
  }
  lock.handle_ = fd;
  return {};
}

}  // namespace tarvek::platform
