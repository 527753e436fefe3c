#include "output/atomic_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "table/error.h"

namespace tarvek {

namespace {

[[noreturn]] void fail(const std::string& path, int err) {
  throw Error(path + ": cannot write: " + std::strerror(err));
}

// Files from this size on are written past the page cache: each is synced
// at once anyway, and on a virtual machine the copy into fresh page-cache
// pages costs several times the disk write itself.
constexpr std::size_t kDirectFrom = std::size_t{1} << 20;
// Direct writes go from a page-aligned buffer in whole multiples of the
// largest logical block size of common disks.
constexpr std::size_t kDirectAlign = 4096;
constexpr std::size_t kDirectChunk = std::size_t{4} << 20;

// The bounce buffer is mapped on its own, page-aligned, and unmapped after
// the file: a block of the heap between the month's tables would keep them
// from being reused.
struct UnmapBuffer {
  void operator()(char* p) const { ::munmap(p, kDirectChunk); }
};

std::unique_ptr<char, UnmapBuffer> bounce_buffer() {
  void* p = ::mmap(nullptr, kDirectChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return std::unique_ptr<char, UnmapBuffer>(p == MAP_FAILED ? nullptr : static_cast<char*>(p));
}

// Switches O_DIRECT on or off for the open file; false when the file system
// refuses it.
bool set_direct(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

// Writes the whole blocks of `bytes` with O_DIRECT through an aligned bounce
// buffer and returns how many bytes were written; stops early (leaving the
// rest to buffered writes) where the file system takes no direct writes.
// False (errno set) on a real write failure.
bool write_direct_blocks(int fd, std::string_view bytes, std::size_t* written) {
  *written = 0;
  const std::size_t whole = bytes.size() / kDirectAlign * kDirectAlign;
  if (whole < kDirectFrom || !set_direct(fd, true)) return true;
  std::unique_ptr<char, UnmapBuffer> buffer = bounce_buffer();
  bool ok = buffer != nullptr;
  while (ok && *written < whole) {
    const std::size_t chunk = std::min(kDirectChunk, whole - *written);
    std::memcpy(buffer.get(), bytes.data() + *written, chunk);
    const ssize_t n = ::write(fd, buffer.get(), chunk);
    if (n < 0 && errno == EINTR) continue;
    // EINVAL: the device wants another alignment; the rest goes buffered.
    if (n < 0 && errno == EINVAL) break;
    if (n < 0) return false;
    *written += static_cast<std::size_t>(n);
    // A short direct write leaves an unaligned offset: buffered from there.
    if (static_cast<std::size_t>(n) % kDirectAlign != 0) break;
  }
  return set_direct(fd, false);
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
  std::size_t direct = 0;
  if (!write_direct_blocks(fd, bytes, &direct) || !write_all(fd, bytes.substr(direct)) || ::fsync(fd) != 0)
    err = errno;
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
