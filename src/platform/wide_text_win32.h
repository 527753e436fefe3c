// The bridge between the program's path texts (bytes, read as UTF-8) and the
// wide-character texts of the Windows calls. Included by the Win32 files of
// the platform layer only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace tarvek::platform {

// ERROR_DIRECTORY_NOT_SUPPORTED ("an operation is not supported on a
// directory"), which MinGW's headers lack: a folder where a file was meant.
inline constexpr int kErrorIsAFolder = 336;

// `utf8` as UTF-16 into `wide`; fails (ERROR_NO_UNICODE_TRANSLATION) on a
// byte sequence that is no UTF-8.
SystemError to_wide(std::string_view utf8, std::wstring& wide);

// The path `utf8` as a Windows call takes it into `wide`: as it is while it
// is short; from kLongPathFrom UTF-16 units on (where some calls stop at 260,
// folders at 248), made full and in the long form "\\?\C:\..." or
// "\\?\UNC\server\share\...", which every call takes up to 32767 units
// whether or not the system allows long paths otherwise. Fails as to_wide.
SystemError to_wide_path(std::string_view utf8, std::wstring& wide);
inline constexpr std::size_t kLongPathFrom = 240;

// `wide` as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view wide);

// The failure `code` of a call on `path`, told apart where Windows says "access
// denied" for two reasons: a file that another program holds open without
// letting others delete it (told as ERROR_SHARING_VIOLATION) and a folder
// where a file was meant (kErrorIsAFolder); others as they are.
SystemError failure_on(DWORD code, const std::wstring& path);

}  // namespace tarvek::platform
