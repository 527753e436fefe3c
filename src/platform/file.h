// Files as the system keeps them: opened, read, written, flushed to disk and
// closed through one handle, and put in place whole by a rename. Paths are
// the program's byte texts, which Windows reads as UTF-8. Every call returns
// the system's failure (an empty SystemError when it went well).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/system_error.h"

namespace tarvek::platform {

class File {
 public:
  File() = default;
  File(File&& other) noexcept
      : handle_(std::exchange(other.handle_, kClosed)),
        tried_past_cache_(other.tried_past_cache_),
        past_cache_(other.past_cache_) {}
  File& operator=(File&& other) noexcept {
    std::swap(handle_, other.handle_);
    std::swap(tried_past_cache_, other.tried_past_cache_);
    std::swap(past_cache_, other.past_cache_);
    return *this;
  }
  // Closes the file if open; a failure of that close is lost (call close()).
  ~File() { close_quietly(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens the existing file `path` for reading; on Windows other programs
  // may still read, write or delete it meanwhile.
  [[nodiscard]] SystemError open_to_read(const std::string& path);
  // Creates `path` for writing; fails (already_exists()) when anything is
  // there. Permissions are those of a plain create (under the umask).
  [[nodiscard]] SystemError create_new(const std::string& path);
  // Creates `path` for writing, or empties the file there.
  [[nodiscard]] SystemError create_or_empty(const std::string& path);
  bool is_open() const { return handle_ != kClosed; }

  // The size of the open file in bytes and whether it is a regular file
  // (a folder, a pipe or a device is not; its size is then 0).
  [[nodiscard]] SystemError size(std::size_t& bytes, bool& regular) const;

  // Reads into [data, data + room) until it is full or the file ends; `got`
  // tells how many bytes came: fewer than `room` only at the end.
  [[nodiscard]] SystemError read(char* data, std::size_t room, std::size_t& got);

  // Writes all of `bytes` at the current end, resuming after short writes.
  [[nodiscard]] SystemError write(std::string_view bytes);

  // Writes `n` bytes from `data`, a page-aligned address, `n` a multiple of
  // kDirectAlign: past the system's page cache where the file system takes
  // it, through the cache from the first refusal on. The first call switches
  // the file to writing past the cache, until end_past_cache().
  [[nodiscard]] SystemError write_past_cache(const char* data, std::size_t n);
  // Writes go through the page cache again; needed before an unaligned write.
  [[nodiscard]] SystemError end_past_cache();

  // Flushes the file's bytes to the disk and waits for it.
  [[nodiscard]] SystemError flush();
  // Flushes every file waiting on the file system that holds this one, this
  // one among them: one wait on the disk for all. False where the system has
  // no such call or refuses it; flush() the file on its own then.
  bool flush_file_system();
  // A number of the file system that holds the file, the same for all files
  // on one; nullopt where the system tells none.
  std::optional<std::uint64_t> file_system() const;

  // Closes the file; a write the system delayed may fail here.
  [[nodiscard]] SystemError close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  void close_quietly() noexcept;
  // The lock of a folder is held by a file that lock_folder opens.
  friend SystemError lock_folder(const std::string& folder, File& lock, const std::function<void()>& waiting);

  std::intptr_t handle_ = kClosed;  // a descriptor, or a HANDLE
  bool tried_past_cache_ = false;   // write_past_cache() was called
  bool past_cache_ = false;         // writes go past the page cache now
};

// Waits until this process holds the exclusive lock of `folder`, which
// `lock` then holds open: the lock lasts until `lock` is closed, and the
// system drops it when the process ends, however it ends. When another holds
// the lock still after kLockWaitNoticeAfter (tuning.h), `waiting` is called
// once, and the wait goes on. On POSIX the lock sits on the folder itself and
// adds no file; Windows locks no folder, so there it sits on the hidden file
// ".tarvek-lock" in it, made when missing and left in place.
[[nodiscard]] SystemError lock_folder(const std::string& folder, File& lock, const std::function<void()>& waiting);

// Renames the file `from` over `to` (in the same folder) in one step: a
// reader of `to` finds the old file or the new one, never none; on Windows
// the rename reaches the disk before it returns.
[[nodiscard]] SystemError replace_file(const std::string& from, const std::string& to);

// Removes the file `path`.
SystemError remove_file(const std::string& path);

// Sets `regular` to whether `path` is a regular file (a link followed); a
// path that does not exist, or leads through something that is no folder,
// gives false without failure.
[[nodiscard]] SystemError regular_file_at(const std::string& path, bool& regular);

// The size of the file `path` in bytes; 0 when it does not exist or cannot
// be examined.
std::size_t file_size_or_zero(const std::string& path);

}  // namespace tarvek::platform
