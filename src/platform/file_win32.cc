#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/file.h"
#include "platform/wide_text_win32.h"

namespace tarvek::platform {

namespace {

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// One ReadFile or WriteFile moves at most this many bytes (its count is a DWORD).
constexpr std::size_t kLargestCall = std::size_t{1} << 30;

// Opens `path` with the given access, sharing and disposition into `handle`
// (INVALID_HANDLE_VALUE on failure).
SystemError open_file(const std::string& path, DWORD access, DWORD share, DWORD disposition, std::intptr_t& handle) {
  handle = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
  std::wstring wide;
  if (SystemError error = to_wide_path(path, wide)) return error;
  HANDLE h = CreateFileW(wide.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failure_on(GetLastError(), wide);
  handle = reinterpret_cast<std::intptr_t>(h);
  return {};
}

}  // namespace

void File::close_quietly() noexcept {
  if (handle_ != kClosed) CloseHandle(handle_of(handle_));
  handle_ = kClosed;
}

SystemError File::open_to_read(const std::string& path) {
  close_quietly();
  // Others may go on reading, writing, renaming and deleting: a run must not
  // stand in the way of the bookkeeping system's next export.
  return open_file(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, handle_);
}

SystemError File::create_new(const std::string& path) {
  close_quietly();
  return open_file(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW, handle_);
}

SystemError File::create_or_empty(const std::string& path) {
  close_quietly();
  // Readers may look at the file while it grows (a protocol log).
  return open_file(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS, handle_);
}

SystemError File::size(std::size_t& bytes, bool& regular) const {
  bytes = 0;
  regular = false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle_of(handle_)) != FILE_TYPE_DISK) return {};
  if (!GetFileInformationByHandle(handle_of(handle_), &info)) return SystemError::last();
  regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (regular) bytes = (static_cast<std::size_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return {};
}

SystemError File::read(char* data, std::size_t room, std::size_t& got) {
  got = 0;
  while (got < room) {
    DWORD n = 0;
    const auto ask = static_cast<DWORD>(std::min(room - got, kLargestCall));
    if (!ReadFile(handle_of(handle_), data + got, ask, &n, nullptr)) {
      // The writing end of a pipe closed: the end of the input.
      if (GetLastError() == ERROR_BROKEN_PIPE) break;
      return SystemError::last();
    }
    if (n == 0) break;
    got += n;
  }
  return {};
}

SystemError File::write(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD n = 0;
    if (!WriteFile(handle_of(handle_), p, static_cast<DWORD>(std::min(left, kLargestCall)), &n, nullptr))
      return SystemError::last();
    p += n;
    left -= n;
  }
  return {};
}

// Windows sets writing past the cache (FILE_FLAG_NO_BUFFERING) only when a
// file is opened: these writes go through the cache like any other.
SystemError File::write_past_cache(const char* data, std::size_t n) {
  tried_past_cache_ = true;
  return write(std::string_view(data, n));
}

SystemError File::end_past_cache() { return {}; }

SystemError File::flush() {
  return FlushFileBuffers(handle_of(handle_)) ? SystemError() : SystemError::last();
}

// Flushing a whole volume needs an administrator's rights: each file is
// flushed on its own.
bool File::flush_file_system() { return false; }

std::optional<std::uint64_t> File::file_system() const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle_of(handle_), &info)) return std::nullopt;
  return info.dwVolumeSerialNumber;
}

SystemError File::close() {
  if (handle_ == kClosed) return {};
  return CloseHandle(handle_of(std::exchange(handle_, kClosed))) ? SystemError() : SystemError::last();
}

SystemError replace_file(const std::string& from, const std::string& to) {
  std::wstring wide_from, wide_to;
  if (SystemError error = to_wide_path(from, wide_from)) return error;
  if (SystemError error = to_wide_path(to, wide_to)) return error;
  if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return failure_on(GetLastError(), wide_to);
}

SystemError remove_file(const std::string& path) {
  std::wstring wide;
  if (SystemError error = to_wide_path(path, wide)) return error;
  return DeleteFileW(wide.c_str()) ? SystemError() : failure_on(GetLastError(), wide);
}

SystemError regular_file_at(const std::string& path, bool& regular) {
  regular = false;
  std::wstring wide;
  if (SystemError error = to_wide_path(path, wide)) return error;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    SystemError error = failure_on(GetLastError(), wide);
    return error.is_missing() ? SystemError() : error;
  }
  regular = (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  return {};
}

std::size_t file_size_or_zero(const std::string& path) {
  std::wstring wide;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (to_wide_path(path, wide) || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return 0;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
  return (static_cast<std::size_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace tarvek::platform
