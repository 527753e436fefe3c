#include "platform/wide_text_win32.h"

#include <climits>

namespace tarvek::platform {

SystemError to_wide(std::string_view utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return {};
  if (utf8.size() > INT_MAX) return SystemError(ERROR_FILENAME_EXCED_RANGE);
  const int in = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, nullptr, 0);
  if (n <= 0) return SystemError::last();
  wide.resize(static_cast<std::size_t>(n));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, wide.data(), n) != n)
    return SystemError::last();
  return {};
}

SystemError to_wide_path(std::string_view utf8, std::wstring& wide) {
  if (SystemError error = to_wide(utf8, wide)) return error;
  if (wide.size() < kLongPathFrom || wide.rfind(L"\\\\?\\", 0) == 0) return {};
  // The long form takes neither "/" nor "." nor "..": the system's own full
  // path of it has none left.
  std::wstring full(wide.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return SystemError::last();
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);  // the room it needs, the closing zero included
  }
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) wide = full;  // a device's path
  else if (full.rfind(L"\\\\", 0) == 0) wide = L"\\\\?\\UNC\\" + full.substr(2);       // a network path
  else wide = L"\\\\?\\" + full;
  return {};
}

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int in = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), in, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), in, out.data(), n, nullptr, nullptr);
  return out;
}

SystemError failure_on(DWORD code, const std::wstring& path) {
  if (code != ERROR_ACCESS_DENIED) return SystemError(static_cast<int>(code));
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return SystemError(kErrorIsAFolder);
  // Asking to delete the file while letting others do everything fails with
  // a sharing violation exactly when a program holds it open without
  // letting others delete it, as a spreadsheet program holds what it shows.
  HANDLE probe = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return SystemError(static_cast<int>(code));
  }
  return GetLastError() == ERROR_SHARING_VIOLATION ? SystemError(ERROR_SHARING_VIOLATION)
                                                   : SystemError(static_cast<int>(code));
}

}  // namespace tarvek::platform
