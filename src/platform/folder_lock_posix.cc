/*
 * Takes an exclusive flock on a descriptor of the folder itself, which passes to `lock` only once
 * the lock is granted.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"
#include "platform/lock_wait.h"

namespace tarvek::platform {

SystemError lock_folder(const std::string& folder, File& lock, const std::function<void()>& waiting) {
  (void)lock.close();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return SystemError::last();
  const SystemError error = take_lock(
      [fd](bool wait, bool& busy) {
        int rc;
        while ((rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
        }
        // EWOULDBLOCK means another open of the folder holds the lock: reported as busy, not as an
        // error, so that take_lock tries again.
        busy = rc != 0 && errno == EWOULDBLOCK;
        return rc == 0 || busy ? SystemError() : SystemError::last();
      },
      waiting);
  if (error) {
    ::close(fd);
    return error;
  }
  lock.handle_ = fd;
  return {};
}

}  // namespace tarvek::platform
