/*
 * Implements File on POSIX over a bare descriptor, along with free functions that work on paths
 * alone. Each of the three opening calls first closes what the File held; reads and writes then
 * loop until the whole amount is moved, the file ends or a real failure comes. Writing has two
 * modes, kept in the descriptor's O_DIRECT flag and mirrored in past_cache_: the first
 * write_past_cache() switches it on, and end_past_cache() must switch it off before bytes that are
 * no whole blocks are written.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/file.h"
#include "platform/tuning.h"

namespace tarvek::platform {

namespace {

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

// Opens with `flags`; the descriptor, or kClosed with errno set.
std::intptr_t open_file(const std::string& path, int flags) {
  int fd;
  // A signal can interrupt the open, which is then tried again. O_CLOEXEC keeps the descriptor
  // from programs started by exec.
  while ((fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666)) < 0 && errno == EINTR) {
  }
  // A failed open gives -1, which equals kClosed, so is_open() is all the callers need to check.
  return fd;
}

// Switches writing past the page cache on or off; false when the file
// system refuses.
bool set_past_cache(int fd, bool on) {
#ifdef O_DIRECT
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
#else
  (void)fd;
  // Without O_DIRECT writes go through the cache anyway, so switching it off succeeds and
  // switching it on is refused.
  return !on;
#endif
}

}  // namespace

void File::close_quietly() noexcept {
  if (handle_ != kClosed) ::close(fd_of(handle_));
  handle_ = kClosed;
}

SystemError File::open_to_read(const std::string& path) {
  close_quietly();
  handle_ = open_file(path, O_RDONLY);
  return is_open() ? SystemError() : SystemError::last();
}

SystemError File::create_new(const std::string& path) {
  close_quietly();
  handle_ = open_file(path, O_WRONLY | O_CREAT | O_EXCL);
  return is_open() ? SystemError() : SystemError::last();
}

SystemError File::create_or_empty(const std::string& path) {
  close_quietly();
  handle_ = open_file(path, O_WRONLY | O_CREAT | O_TRUNC);
  return is_open() ? SystemError() : SystemError::last();
}

SystemError File::size(std::size_t& bytes, bool& regular) const {
  struct stat st {};
  if (::fstat(fd_of(handle_), &st) != 0) return SystemError::last();
  regular = S_ISREG(st.st_mode);
  bytes = regular && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  return {};
}

SystemError File::read(char* data, std::size_t room, std::size_t& got) {
  got = 0;
  while (got < room) {
    const ssize_t n = ::read(fd_of(handle_), data + got, room - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError::last();
    }
    // Zero bytes mean the end of the file, the one way to succeed with `got` below `room`.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return {};
}

SystemError File::write(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_of(handle_), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError::last();
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

SystemError File::write_past_cache(const char* data, std::size_t n) {
  if (!tried_past_cache_) {
    tried_past_cache_ = true;
    past_cache_ = set_past_cache(fd_of(handle_), true);
  }
  std::size_t done = 0;
  // A short write of whole blocks keeps the loop going, as address and offset stay aligned; any
  // other one clears past_cache_ and so ends it.
  while (past_cache_ && done < n) {
    const ssize_t w = ::write(fd_of(handle_), data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EINVAL) return SystemError::last();
    // EINVAL: the device wants another alignment; a short write leaves an
    // unaligned offset: through the cache from there.
    if (w > 0) done += static_cast<std::size_t>(w);
    if (w < 0 || static_cast<std::size_t>(w) % kDirectAlign != 0) {
      set_past_cache(fd_of(handle_), false);
      past_cache_ = false;
    }
  }
  // Takes over at `done`: all `n` bytes when the switch was refused at the start, none when
  // everything went past the cache.
  return write(std::string_view(data + done, n - done));
}

SystemError File::end_past_cache() {
  if (!past_cache_) return {};
  if (!set_past_cache(fd_of(handle_), false)) return SystemError::last();
  // tried_past_cache_ stays set, so a later write_past_cache() goes through the cache and does not
  // switch back.
  past_cache_ = false;
  return {};
}

SystemError File::flush() { return ::fsync(fd_of(handle_)) == 0 ? SystemError() : SystemError::last(); }

bool File::flush_file_system() {
#ifdef __linux__
  return ::syncfs(fd_of(handle_)) == 0;
#else
  return false;
#endif
}

std::optional<std::uint64_t> File::file_system() const {
  struct stat st {};
  if (::fstat(fd_of(handle_), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_dev);
}

SystemError File::close() {
  if (handle_ == kClosed) return {};
  // The handle is given up before the close, so the destructor cannot close the same number again
  // after a failure, when it may already belong to another file.
  const int fd = fd_of(std::exchange(handle_, kClosed));
  return ::close(fd) == 0 ? SystemError() : SystemError::last();
}

SystemError replace_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? SystemError() : SystemError::last();
}

SystemError remove_file(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? SystemError() : SystemError::last();
}

SystemError regular_file_at(const std::string& path, bool& regular) {
  struct stat info {};
  regular = false;
  if (::stat(path.c_str(), &info) == 0) {
    regular = S_ISREG(info.st_mode);
    return {};
  }
  SystemError error = SystemError::last();
  // A missing path is an answer, not a failure; `regular` is already false by then.
  return error.is_missing() ? SystemError() : error;
}

std::size_t file_size_or_zero(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || info.st_size <= 0) return 0;
  return static_cast<std::size_t>(info.st_size);
}

}  // namespace tarvek::platform
