#include "output/atomic_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <memory>

#include "table/error.h"
#include "table/huge_pages.h"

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

// A file past this many bytes fills its buffers whole: their untouched
// pages are asked for as huge pages, a few faults instead of a thousand. A
// small file touches only the small pages it needs.
constexpr std::size_t kHugeFrom = std::size_t{64} << 10;

// Switches O_DIRECT on or off for the open file; false when the file system
// refuses it.
bool set_direct(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

// A file's bytes as they come, written in whole blocks past the page cache
// once there are enough of them (kDirectFrom), the rest buffered. Where the
// file system takes no direct writes, everything goes buffered. A full
// chunk is written by a thread of its own while the next one fills, one
// chunk at a time and in order: a direct write waits for the disk.
class BlockWriter {
 public:
  explicit BlockWriter(int fd) : fd_(fd) {}
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;
  ~BlockWriter() {
    settle();
    if (direct_) set_direct(fd_, false);
  }

  // False (errno set) on a write failure.
  bool add(std::string_view bytes) {
    while (!bytes.empty()) {
      if (!buffer_) {
        buffer_ = bounce_buffer();
        if (!buffer_) return settle() && write_all(fd_, bytes);  // no buffer: all buffered
      }
      const std::size_t piece = std::min(kDirectChunk - filled_, bytes.size());
      if (!huge_ && filled_ + piece > kHugeFrom) {
        prefer_huge_pages(buffer_.get(), kDirectChunk);
        huge_ = true;
      }
      std::memcpy(buffer_.get() + filled_, bytes.data(), piece);
      filled_ += piece;
      bytes.remove_prefix(piece);
      if (filled_ == kDirectChunk && !hand_over()) return false;
    }
    return true;
  }
  // Writes what is left; false (errno set) on a write failure.
  bool finish() {
    if (!settle()) return false;
    std::size_t whole = filled_ / kDirectAlign * kDirectAlign;
    if (written_ + whole < kDirectFrom) whole = 0;
    if (whole > 0 && !write_whole(buffer_.get(), whole)) return false;
    // The tail is no whole block: buffered.
    if (direct_ && !set_direct(fd_, false)) return false;
    direct_ = false;
    const bool ok = filled_ == whole || write_all(fd_, std::string_view(buffer_.get() + whole, filled_ - whole));
    filled_ = 0;
    return ok;
  }
  // Waits for the chunk being written, if any; false (errno set) when its
  // write failed. The file may be closed only after this.
  bool settle() {
    if (!writing_.valid()) return true;
    const int err = writing_.get();
    if (err == 0) return true;
    errno = err;
    return false;
  }

 private:
  // Hands the full buffer over to be written and fills the spare one next.
  bool hand_over() {
    if (!settle()) return false;
    std::swap(buffer_, spare_);
    if (!buffer_) {
      buffer_ = bounce_buffer();
      if (buffer_) prefer_huge_pages(buffer_.get(), kDirectChunk);
    }
    if (!buffer_) {  // no second buffer: written here
      std::swap(buffer_, spare_);
      filled_ = 0;
      return write_whole(buffer_.get(), kDirectChunk);
    }
    filled_ = 0;
    writing_ = std::async(std::launch::async, [this] { return write_whole(spare_.get(), kDirectChunk) ? 0 : errno; });
    return true;
  }

  // Writes `n` bytes (whole blocks) from `data`: direct where the file
  // system takes it, else buffered.
  bool write_whole(const char* data, std::size_t n) {
    if (!tried_direct_) {
      tried_direct_ = true;
      direct_ = set_direct(fd_, true);
    }
    std::size_t done = 0;
    while (direct_ && done < n) {
      const ssize_t w = ::write(fd_, data + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && errno != EINVAL) return false;
      // EINVAL: the device wants another alignment; a short write leaves an
      // unaligned offset: buffered from there.
      if (w > 0) done += static_cast<std::size_t>(w);
      if (w < 0 || static_cast<std::size_t>(w) % kDirectAlign != 0) {
        set_direct(fd_, false);
        direct_ = false;
      }
    }
    if (done < n && !write_all(fd_, std::string_view(data + done, n - done))) return false;
    written_ += n;
    return true;
  }

  int fd_;
  std::unique_ptr<char, UnmapBuffer> buffer_;  // being filled
  std::unique_ptr<char, UnmapBuffer> spare_;   // being written, or free
  std::size_t filled_ = 0, written_ = 0;
  bool huge_ = false;  // the first buffer's pages asked for as huge pages
  // Read and written by the writing thread while a chunk is written; here
  // only after settle().
  bool tried_direct_ = false, direct_ = false;
  std::future<int> writing_;  // errno of the chunk being written, 0 when it went well; last, so
                              // that it is waited for before the buffers go
};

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

// The bytes that `write` hands over, into the temporary file: false (errno
// set) on a write failure; what `write` throws is passed on, after the
// temporary file is removed.
bool write_contents(const Temporary& t, const FileText& write) {
  BlockWriter out(t.fd);
  bool ok = true;
  int err = 0;
  try {
    write([&](std::string_view piece) {
      if (ok && !out.add(piece)) {
        ok = false;
        err = errno;
      }
    });
  } catch (...) {
    out.settle();  // no chunk may still be written to the file closed here
    ::close(t.fd);
    ::unlink(t.name.c_str());
    throw;
  }
  if (ok && !out.finish()) {
    ok = false;
    err = errno;
  }
  errno = err;
  return ok;
}

FileText whole(std::string_view bytes) {
  return [bytes](const TextSink& sink) { sink(bytes); };
}

// Closes and removes a temporary file, then fails naming `path` with `err`.
[[noreturn]] void discard(const Temporary& t, const std::string& path, int err) {
  if (t.fd >= 0) ::close(t.fd);
  ::unlink(t.name.c_str());
  fail(path, err);
}

}  // namespace

void write_file_atomically(const std::string& path, std::string_view bytes) {
  write_file_atomically(path, whole(bytes));
}

void write_file_atomically(const std::string& path, const FileText& write) {
  Temporary t = create_temporary(path);
  if (!write_contents(t, write) || ::fsync(t.fd) != 0) discard(t, path, errno);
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

void StagedFiles::stage(const std::string& path, std::string_view bytes) { stage(path, whole(bytes)); }

void StagedFiles::stage(const std::string& path, const FileText& write) {
  Temporary t = create_temporary(path);
  if (!write_contents(t, write)) discard(t, path, errno);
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
