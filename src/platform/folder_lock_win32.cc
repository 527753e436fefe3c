#include <windows.h>

#include "platform/file.h"
#include "platform/wide_text_win32.h"

namespace tarvek::platform {

namespace {

// The file in a folder whose lock stands for the folder's.
constexpr wchar_t kLockFileName[] = L".tarvek-lock";

}  // namespace

SystemError lock_folder(const std::string& folder, File& lock) {
  (void)lock.close();
  std::wstring path;
  if (SystemError error = to_wide(folder, path)) return error;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return SystemError::last();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return SystemError(ERROR_DIRECTORY);
  if (path.back() != L'/' && path.back() != L'\\') path += L'\\';
  path += kLockFileName;
  // Everyone may open the file at once: the byte lock below, not the
  // sharing, keeps the runs apart.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failure_on(GetLastError(), path);
  // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the lock is
  // granted; the system lets go of it when the handle or the process ends.
  OVERLAPPED at{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
    const SystemError error = SystemError::last();
    CloseHandle(h);
    return error;
  }
  lock.handle_ = reinterpret_cast<std::intptr_t>(h);
  return {};
}

}  // namespace tarvek::platform
