#include "driver/status_figures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "driver/protocol_log.h"
#include "ledger/csv_records.h"
#include "table/error.h"
#include "table/names.h"
#include "table/table.h"

namespace tarvek {

namespace {

Error read_error(const std::string& path, int err) { return Error(path + ": cannot read: " + std::strerror(err)); }

// An open regular file, closed when it goes out of scope.
class InputFile {
 public:
  // Opens `path`; fd() is -1 when nothing stands there or it is no regular
  // file. Non-blocking, so that a pipe at the path cannot stall the overview.
  explicit InputFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
      if (errno == ENOENT || errno == ENOTDIR) return;
      throw read_error(path, errno);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      int err = errno;
      ::close(fd_);
      throw read_error(path, err);
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~InputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }

  // Reads up to n bytes at the current position; 0 at the end.
  std::size_t read(char* into, std::size_t n) const {
    for (;;) {
      ssize_t got = ::read(fd_, into, n);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw read_error(path_, errno);
    }
  }

  // The whole file from the current position.
  std::string read_all() const {
    std::string bytes(static_cast<std::size_t>(size_) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
      if (used == bytes.size()) bytes.resize(bytes.size() * 2);
      std::size_t got = read(bytes.data() + used, bytes.size() - used);
      if (got == 0) break;
      used += got;
    }
    bytes.resize(used);
    return bytes;
  }

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

constexpr std::string_view kRecordTag = "<Record";

// What may follow the tag name in a Record start tag; "<RecordList" is another element.
bool ends_tag_name(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::uint64_t> count_records(const std::string& path, std::size_t block_bytes) {
  InputFile file(path);
  if (file.fd() < 0) return std::nullopt;
  ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
  const std::size_t block = std::max<std::size_t>(block_bytes, 1);
  const std::size_t tag = kRecordTag.size();
  // The last bytes of a block stay in front of the next one: a tag that
  // begins there is decided once the byte after it has been read.
  auto buffer = std::make_unique_for_overwrite<char[]>(block + tag);
  std::uint64_t count = 0;
  std::size_t kept = 0;
  for (;;) {
    std::size_t got = file.read(buffer.get() + kept, block);
    if (got == 0) break;
    const char* begin = buffer.get();
    const char* end = begin + kept + got;
    // Upper-case R is rare in an export document outside the Record tags,
    // so memchr finds the candidates at memory speed; a multi-byte search
    // would look at most bytes.
    for (const char* p = begin;;) {
      const void* hit = std::memchr(p, 'R', static_cast<std::size_t>(end - p));
      if (!hit) break;
      const char* r = static_cast<const char*>(hit);
      p = r + 1;
      // An R at the very start follows a tag start decided in the block before.
      if (r == begin) continue;
      const char* at = r - 1;
      if (at + tag >= end) break;  // the byte after the tag name is not read yet
      if (*at == '<' && std::memcmp(r, kRecordTag.data() + 1, tag - 1) == 0 && ends_tag_name(at[tag])) ++count;
    }
    kept = std::min<std::size_t>(tag, static_cast<std::size_t>(end - begin));
    std::memmove(buffer.get(), end - kept, kept);
  }
  return count;
}

bool log_ends_with_no_data(const std::string& path) {
  InputFile file(path);
  if (file.fd() < 0) return false;
  const std::string entry = protocol_log_entry("ERROR", kNoDataMessage);
  if (file.size() < entry.size()) return false;
  // The entry and the byte before it, which must end the previous line.
  const bool first_line = file.size() == entry.size();
  const std::size_t want = entry.size() + (first_line ? 0 : 1);
  std::string tail(want, '\0');
  std::size_t used = 0;
  while (used < want) {
    ssize_t got = ::pread(file.fd(), tail.data() + used, want - used,
                          static_cast<off_t>(file.size() - want + used));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw read_error(path, errno);
    if (got == 0) return false;  // shortened meanwhile
    used += static_cast<std::size_t>(got);
  }
  if (!first_line && tail[0] != '\n') return false;
  return std::string_view(tail).substr(want - entry.size()) == entry;
}

std::optional<UnmappedFigures> read_unmapped_report(const std::string& path) {
  InputFile file(path);
  if (file.fd() < 0) return std::nullopt;
  const std::string bytes = file.read_all();
  std::vector<std::string> header, last;
  std::uint64_t rows = 0;
  split_csv_records(bytes, path, [&](std::vector<std::string>& fields, std::size_t) {
    if (rows == 0) {
      header = std::move(fields);
      ++rows;
      return;
    }
    last = std::move(fields);
    ++rows;
  });
  if (rows == 0) throw Error(path + ": empty unmapped-account report");
  auto column = std::find(header.rbegin(), header.rend(), names::kCumulatedYear);
  if (column == header.rend()) throw Error(path + ": no column " + std::string(names::kCumulatedYear));
  const std::size_t col = static_cast<std::size_t>(header.rend() - column) - 1;
  if (rows < 2 || last.empty() || last[0] != names::kCumulatedYear)
    throw Error(path + ": no total row " + std::string(names::kCumulatedYear) + " at the end");

  UnmappedFigures figures;
  figures.accounts = rows - 2;  // neither the header nor the total row
  const std::string cell = col < last.size() ? last[col] : std::string();
  if (cell.empty()) return figures;
  double value = 0.0;
  const char* first = cell.data();
  const char* stop = first + cell.size();
  auto result = fast_float::from_chars_advanced(first, stop, value,
                                                fast_float::parse_options{fast_float::chars_format::general, ','});
  if (result.ec != std::errc() || result.ptr != stop)
    throw Error(path + ": total '" + cell + "' is not a number");
  figures.total = value;
  return figures;
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Records of CSV bytes: they end at a line break outside quotes, and, as in
// the reader of the files, a line of nothing but spaces and tabs is none.
std::uint64_t count_csv_records(std::string_view bytes) {
  std::uint64_t records = 0;
  bool quoted = false, content = false;
  for (char c : bytes) {
    if (c == '"') {
      quoted = !quoted;
      content = true;
    } else if (!quoted && (c == '\n' || c == '\r')) {
      records += content;
      content = false;
    } else if (!blank(c)) {
      content = true;
    }
  }
  return records + content;
}

// The same count for bytes without any quote, a line at a time: the
// invalid-rows files of a dealer group add up to hundreds of megabytes.
// nullopt when a lone CR splits a line, which the byte loop handles.
std::optional<std::uint64_t> count_unquoted_lines(std::string_view bytes) {
  std::uint64_t records = 0;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* line_end = nl ? nl : end;
    const char* stop = line_end;
    if (stop > p && stop[-1] == '\r') --stop;
    if (stop > p && std::memchr(p, '\r', static_cast<std::size_t>(stop - p)) != nullptr) return std::nullopt;
    while (p < stop && blank(*p)) ++p;
    records += p < stop;
    p = nl ? nl + 1 : end;
  }
  return records;
}

}  // namespace

std::optional<std::uint64_t> count_invalid_rows(const std::string& path) {
  InputFile file(path);
  if (file.fd() < 0) return std::nullopt;
  const std::string bytes = file.read_all();
  std::optional<std::uint64_t> records;
  if (bytes.find('"') == std::string::npos) records = count_unquoted_lines(bytes);
  if (!records) records = count_csv_records(bytes);
  return *records > 0 ? *records - 1 : 0;
}

}  // namespace tarvek
