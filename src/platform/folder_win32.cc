#include <windows.h>

#include <stdexcept>

#include "platform/folder.h"
#include "platform/wide_text_win32.h"

namespace tarvek::platform {

namespace {

bool is_separator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The attributes of `path`, or INVALID_FILE_ATTRIBUTES (the reason in
// GetLastError(), or `error` for a path that is no UTF-8).
DWORD attributes_of(const std::string& path, SystemError& error) {
  std::wstring wide;
  if ((error = to_wide_path(path, wide))) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(wide.c_str());
}

}  // namespace

SystemError list_folder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  std::wstring pattern;
  if (SystemError error = to_wide_path(folder, pattern)) return error;
  if (!pattern.empty() && !is_separator(pattern.back())) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) {
    const SystemError failed = SystemError::last();
    // A folder without entries, not even "." (the root of an empty drive).
    if (failed.code() == ERROR_FILE_NOT_FOUND) return {};
    // A file where the folder was meant: systems differ in the code they give.
    SystemError unused;
    const DWORD attributes = attributes_of(folder, unused);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return SystemError(ERROR_DIRECTORY);
    return failed;
  }
  SystemError error;
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(to_utf8(name));
  } while (FindNextFileW(find, &entry));
  if (GetLastError() != ERROR_NO_MORE_FILES) error = SystemError::last();
  FindClose(find);
  return error;
}

SystemError full_path(const std::string& path, std::string& full) {
  std::wstring wide;
  if (SystemError error = to_wide(path, wide)) return error;
  if (wide.empty()) return SystemError(ERROR_INVALID_NAME);
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(out.size()), out.data(), nullptr);
    if (n == 0) return SystemError::last();
    if (n < out.size()) {
      out.resize(n);
      full = to_utf8(out);
      return {};
    }
    out.resize(n);  // the room it needs, the closing zero included
  }
}

std::string current_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (n == 0) throw std::runtime_error("cannot tell the working directory: " + SystemError::last().reason());
    if (n < path.size()) {
      path.resize(n);
      return to_utf8(path);
    }
    path.resize(n);  // the room it needs, the closing zero included
  }
}

bool is_folder(const std::string& path) {
  SystemError error;
  const DWORD attributes = attributes_of(path, error);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool exists(const std::string& path) {
  SystemError error;
  return attributes_of(path, error) != INVALID_FILE_ATTRIBUTES;
}

SystemError create_folders(const std::string& path) {
  std::wstring wide;
  if (SystemError error = to_wide_path(path, wide)) return error;
  // Each folder on the way from the top, then `path` itself; a drive ("C:")
  // and the share of a network path ("\\server\share") are no folders to
  // make, nor are the first parts of a long path ("\\?\C:",
  // "\\?\UNC\server\share").
  std::size_t first = 1;
  if (wide.size() > 2 && is_separator(wide[0]) && is_separator(wide[1])) {
    const int parts = wide.rfind(L"\\\\?\\UNC\\", 0) == 0 ? 4 : 2;
    first = 2;
    for (int i = 0; i < parts && first <= wide.size(); ++i) {
      first = wide.find_first_of(L"/\\", first);
      first = first == std::wstring::npos ? wide.size() + 1 : first + 1;
    }
  }
  for (std::size_t i = first; i <= wide.size(); ++i) {
    if (i < wide.size() && !is_separator(wide[i])) continue;
    const std::wstring folder = wide.substr(0, i);
    if (folder.back() == L':' || is_separator(folder.back())) continue;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
      // Another process may have made it meanwhile.
      const DWORD code = GetLastError();
      const DWORD now = GetFileAttributesW(folder.c_str());
      if (code != ERROR_ALREADY_EXISTS || now == INVALID_FILE_ATTRIBUTES || (now & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return SystemError(static_cast<int>(code));
    }
  }
  return {};
}

// Windows flushes no folder: the renames into it are written through.
SystemError flush_folder(const std::string& path) {
  SystemError error;
  const DWORD attributes = attributes_of(path, error);
  if (error) return error;
  if (attributes == INVALID_FILE_ATTRIBUTES) return SystemError::last();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? SystemError() : SystemError(ERROR_DIRECTORY);
}

}  // namespace tarvek::platform
