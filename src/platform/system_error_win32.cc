/*
 * Answers SystemError's questions from Windows error codes and words them for the user. reason()
 * tries three sources in turn: a fixed sentence for a file in use, then the posix_text table, then
 * system_text, which asks Windows and falls back to the bare number, so that a failure has a text
 * even when Windows knows none for it.
 */
#include <windows.h>

#include "platform/system_error.h"
#include "platform/wide_text_win32.h"

namespace tarvek::platform {

namespace {

// The failures both systems know, in the words the POSIX build prints, so
// that a message reads the same on either; nullptr for the others.
const char* posix_text(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return "Permission denied";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "File exists";
    case ERROR_DIRECTORY: return "Not a directory";
    case kErrorIsAFolder: return "Is a directory";
    case ERROR_DIR_NOT_EMPTY: return "Directory not empty";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "No space left on device";
    case ERROR_TOO_MANY_OPEN_FILES: return "Too many open files";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "Cannot allocate memory";
    case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
    case ERROR_INVALID_NAME: return "Invalid argument";
    default: return nullptr;
  }
}

// The system's own text of a code, as UTF-8 on one line.
std::string system_text(int code) {
  wchar_t* text = nullptr;
  // ALLOCATE_BUFFER makes the call store a buffer's address in text, hence the cast, and LocalFree
  // must release it. IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are
  // passed; MAX_WIDTH_MASK drops the text's own line breaks.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                 nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = n > 0 ? to_utf8(std::wstring_view(text, n)) : std::string();
  if (text != nullptr) LocalFree(text);
  // System texts usually end in a full stop, often with a space after it; neither belongs in a
  // reason quoted within a longer message.
  while (!out.empty() && (out.back() == ' ' || out.back() == '.' || out.back() == '\r' || out.back() == '\n'))
    out.pop_back();
  return out.empty() ? "system error " + std::to_string(code) : out;
}

}  // namespace

SystemError SystemError::last() { return SystemError(static_cast<int>(GetLastError())); }

bool SystemError::is_missing() const {
  return code_ == ERROR_FILE_NOT_FOUND || code_ == ERROR_PATH_NOT_FOUND || code_ == ERROR_DIRECTORY;
}

bool SystemError::already_exists() const { return code_ == ERROR_FILE_EXISTS || code_ == ERROR_ALREADY_EXISTS; }

std::string SystemError::reason() const {
  // posix_text has no entry for these two codes, so without this line they would get the system's
  // own wording.
  if (code_ == ERROR_SHARING_VIOLATION || code_ == ERROR_LOCK_VIOLATION) return "another program holds the file open";
  if (const char* text = posix_text(code_)) return text;
  return system_text(code_);
}

}  // namespace tarvek::platform
