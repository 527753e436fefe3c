// What the system said when a call failed: its own error number and the
// reason a user reads in the one-line error ("<path>: cannot write:
// <reason>"). The calls of the platform layer return one instead of
// throwing, so that each caller names the file and the step that failed.
#pragma once

#include <string>

namespace tarvek::platform {

class SystemError {
 public:
  // No failure.
  SystemError() = default;
  // The failure of this number: errno on POSIX, GetLastError() on Windows.
  explicit SystemError(int code) : code_(code) {}
  // The calling thread's last failure (errno, or GetLastError()).
  static SystemError last();

  // True when a call failed.
  explicit operator bool() const { return code_ != 0; }
  int code() const { return code_; }
  // True when the path, or a folder on the way to it, does not exist (or is
  // no folder where one is needed).
  bool is_missing() const;
  // True when a file that was to be created new exists already.
  bool already_exists() const;
  // The reason in a few words, as the system's own error text (the same
  // texts on Windows for the failures both systems know); on Windows a file
  // held open by another program says so.
  std::string reason() const;

 private:
  int code_ = 0;
};

}  // namespace tarvek::platform
