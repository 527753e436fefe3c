#include <windows.h>

#include "platform/file.h"
#include "platform/lock_wait.h"
#include "platform/wide_text_win32.h"

namespace tarvek::platform {

namespace {

// The file in a folder whose lock stands for the folder's.
constexpr char kLockFileName[] = ".tarvek-lock";

}  // namespace

SystemError lock_folder(const std::string& folder, File& lock, const std::function<void()>& waiting) {
  (void)lock.close();
  std::wstring path;
  if (SystemError error = to_wide_path(folder, path)) return error;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return SystemError::last();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return SystemError(ERROR_DIRECTORY);
  const bool ends_in_separator = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  if (SystemError error = to_wide_path(folder + (ends_in_separator ? "" : "\\") + kLockFileName, path)) return error;
  // Everyone may open the file at once: the byte lock below, not the
  // sharing, keeps the runs apart.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failure_on(GetLastError(), path);
  // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the lock is
  // granted; the system lets go of it when the handle or the process ends.
  const SystemError error = take_lock(
      [h](bool wait, bool& busy) {
        OVERLAPPED at{};
        const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
        const bool locked = LockFileEx(h, flags, 0, 1, 0, &at) != 0;
        const DWORD code = locked ? 0 : GetLastError();
        busy = code == ERROR_LOCK_VIOLATION;
        return locked || busy ? SystemError() : SystemError(static_cast<int>(code));
      },
      waiting);
  if (error) {
    CloseHandle(h);
    return error;
  }
  lock.handle_ = reinterpret_cast<std::intptr_t>(h);
  return {};
}

}  // namespace tarvek::platform
