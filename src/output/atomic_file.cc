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

namespace {

struct Temporary {
  std::string name;
  int fd = -1;
};

// A new, empty temporary file in the folder of `path` (rename is atomic only
// within one file system); throws naming `path`.
Temporary create_temporary(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string base = folder + std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-";

  // O_EXCL with a mode of 0666 keeps the permissions a plain create would
  // give under the umask (mkstemp would force 0600). A name is in use only
  // while a write of this process is under way, or was left by a killed
  // process of the same number: the next number is taken then.
  Temporary t;
  for (int attempt = 0; t.fd < 0; ++attempt) {
    t.name = base + std::to_string(attempt);
    t.fd = ::open(t.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (t.fd < 0 && (errno != EEXIST || attempt >= 100)) fail(path, errno);
  }
  return t;
}

// All bytes into the temporary file; false (errno set) on failure.
bool write_contents(int fd, std::string_view bytes) {
  std::size_t direct = 0;
  return write_direct_blocks(fd, bytes, &direct) && write_all(fd, bytes.substr(direct));
}

// Closes and removes a temporary file, then fails naming `path` with `err`.
[[noreturn]] void discard(const Temporary& t, const std::string& path, int err) {
  if (t.fd >= 0) ::close(t.fd);
  ::unlink(t.name.c_str());
  fail(path, err);
}

}  // namespace

void write_file_atomically(const std::string& path, std::string_view bytes) {
  Temporary t = create_temporary(path);
  if (!write_contents(t.fd, bytes) || ::fsync(t.fd) != 0) discard(t, path, errno);
  const int fd = t.fd;
  t.fd = -1;
  if (::close(fd) != 0 || ::rename(t.name.c_str(), path.c_str()) != 0) discard(t, path, errno);
}

struct StagedFiles::Staged {
  std::string path;
  Temporary temporary;
  bool flushed = false;  // by a syncfs of its file system
};

StagedFiles::StagedFiles() = default;

StagedFiles::~StagedFiles() { discard_all(); }

void StagedFiles::discard_all() noexcept {
  for (Staged& s : staged_) {
    if (s.temporary.fd >= 0) ::close(s.temporary.fd);
    ::unlink(s.temporary.name.c_str());
  }
  staged_.clear();
}

void StagedFiles::stage(const std::string& path, std::string_view bytes) {
  Temporary t = create_temporary(path);
  if (!write_contents(t.fd, bytes)) discard(t, path, errno);
  staged_.push_back({path, std::move(t), false});
}

void StagedFiles::put_in_place() {
  if (staged_.empty()) return;
  // One flush per file system: syncfs writes every file of it that is
  // waiting, these among them. Where it is refused, each file on its own.
  std::vector<dev_t> flushed;
  for (Staged& s : staged_) {
    struct stat info {};
    if (::fstat(s.temporary.fd, &info) != 0) continue;
    s.flushed = std::find(flushed.begin(), flushed.end(), info.st_dev) != flushed.end();
    if (!s.flushed && ::syncfs(s.temporary.fd) == 0) {
      flushed.push_back(info.st_dev);
      s.flushed = true;
    }
  }
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    Staged& s = staged_[i];
    int err = 0;
    if (!s.flushed && ::fsync(s.temporary.fd) != 0) err = errno;
    if (::close(s.temporary.fd) != 0 && err == 0) err = errno;
    s.temporary.fd = -1;
    if (err == 0 && ::rename(s.temporary.name.c_str(), s.path.c_str()) != 0) err = errno;
    if (err != 0) {
      const std::string path = s.path;
      staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
      discard_all();
      fail(path, err);
    }
  }
  staged_.clear();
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
