#include "ledger/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "table/error.h"
#include "table/table.h"

namespace tarvek {

namespace {

Error cannot_read(const std::string& path, int err) { return Error(path + ": cannot read: " + std::strerror(err)); }

// Opens for reading and tells the size and whether it is a regular file;
// throws naming the file.
int open_for_reading(const std::string& path, std::size_t& size, bool& regular) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw cannot_read(path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    throw cannot_read(path, err);
  }
  size = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
  regular = S_ISREG(st.st_mode);
  return fd;
}

// Reads into [data, data + room) until it is full or the file ends; returns
// the bytes read and sets `eof` when the end was met.
std::size_t read_into(int fd, char* data, std::size_t room, bool& eof, const std::string& path) {
  std::size_t got = 0;
  while (got < room) {
    ssize_t n = ::read(fd, data + got, room - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw cannot_read(path, errno);
    }
    if (n == 0) {
      eof = true;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace

std::string read_whole_file(const std::string& path) {
  std::size_t size = 0;
  bool regular = false;
  const int fd = open_for_reading(path, size, regular);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // One byte more than the size, so that the read that meets the end of a
  // regular file finds room and the text need not grow.
  std::string buf(size + 1, '\0');
  std::size_t used = 0;
  bool eof = false;
  while (!eof) {
    if (used == buf.size()) buf.resize(buf.size() * 2);  // the file grew, or is no regular file
    used += read_into(fd, buf.data() + used, buf.size() - used, eof, path);
  }
  buf.resize(used);
  return buf;
}

bool regular_file_at(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode);
  if (errno == ENOENT || errno == ENOTDIR) return false;
  throw cannot_read(path, errno);
}

PieceReader::PieceReader(const std::string& path, std::size_t buffer_bytes)
    : path_(path), capacity_(std::max<std::size_t>(buffer_bytes, 1)) {
  bool regular = false;
  fd_ = open_for_reading(path_, file_size_, regular);
  // A smaller file needs no larger buffer than itself, and one byte more lets
  // the first fill meet its end.
  if (regular) capacity_ = std::min(capacity_, file_size_ + 1);
}

PieceReader::~PieceReader() { ::close(fd_); }

std::string_view PieceReader::fill() {
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  if (!eof_) have_ += read_into(fd_, buffer_.get() + have_, capacity_ - have_, eof_, path_);
  return {buffer_.get(), have_};
}

void PieceReader::consume(std::size_t used) {
  if (used == 0 && have_ == capacity_) {
    auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
    std::memcpy(larger.get(), buffer_.get(), have_);
    buffer_ = std::move(larger);
    capacity_ *= 2;
    return;
  }
  std::memmove(buffer_.get(), buffer_.get() + used, have_ - used);
  have_ -= used;
}

}  // namespace tarvek
