/*
 * Maps errno values to SystemError's answers; last() must run before another library call can
 * overwrite errno.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace tarvek::platform {

SystemError SystemError::last() { return SystemError(errno); }

bool SystemError::is_missing() const { return code_ == ENOENT || code_ == ENOTDIR; }

bool SystemError::already_exists() const { return code_ == EEXIST; }

std::string SystemError::reason() const { return std::strerror(code_); }

}  // namespace tarvek::platform
