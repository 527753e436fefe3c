#include "output/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "table/error.h"

namespace tarvek {

namespace {

[[noreturn]] void fail(const std::string& path, int err) {
  throw Error(path + ": cannot write: " + std::strerror(err));
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

void write_file_atomically(const std::string& path, std::string_view bytes) {
  // The temporary file must sit in the target's folder: rename is atomic only
  // within one file system.
  std::string::size_type slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string base = folder + std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-";

  // O_EXCL with a mode of 0666 keeps the permissions a plain create would
  // give under the umask (mkstemp would force 0600). A name is in use only
  // while a write of this process is under way, or was left by a killed
  // process of the same number: the next number is taken then.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = base + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) fail(path, errno);
  }

  int err = 0;
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    fail(path, err);
  }
}

void sync_folder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Error(path + ": cannot sync folder: " + std::strerror(errno));
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems cannot sync a folder at all (EINVAL); their renames are
  // as durable as they get, and refusing to write would help nobody.
  if (err != 0 && err != EINVAL) throw Error(path + ": cannot sync folder: " + std::strerror(err));
}

}  // namespace tarvek
