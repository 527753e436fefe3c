/*
 * Lists, examines, makes and flushes folders through POSIX calls. Failures come back as a
 * SystemError, except that current_folder throws and the yes-or-no tests answer false.
 * create_folders relies on is_folder, which follows links, so a link to a folder on the way counts
 * as one.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/folder.h"

namespace tarvek::platform {

SystemError list_folder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return SystemError::last();
  SystemError error;
  for (;;) {
    // readdir returns null both at the end and on failure; only errno, cleared before each call,
    // tells them apart.
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (e == nullptr) {
      if (errno != 0) error = SystemError::last();
      break;
    }
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return error;
}

std::string current_folder() {
  std::string path(256, '\0');
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) throw std::runtime_error("cannot tell the working directory: " + SystemError::last().reason());
    // Room for 256 bytes, then 512, 1024 and so on, until the path and its closing zero fit.
    path.resize(path.size() * 2);
  }
  path.resize(std::char_traits<char>::length(path.c_str()));
  return path;
}

SystemError full_path(const std::string& path, std::string& full) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return SystemError::last();
  full = resolved;
  std::free(resolved);
  return {};
}

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself; stat would fail on one that leads nowhere.
  return ::lstat(path.c_str(), &info) == 0;
}

SystemError create_folders(const std::string& path) {
  // Each folder on the way from the top, then `path` itself.
  for (std::string::size_type slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    // The search starts at 1, so a leading "/" is not taken for a folder to make: "/a/b" gives
    // "/a", then, with `slash` at npos, the whole path.
    const std::string folder = path.substr(0, slash);
    if (!is_folder(folder) && ::mkdir(folder.c_str(), 0777) != 0) {
      // Another process may have made it meanwhile.
      const SystemError error = SystemError::last();
      if (!error.already_exists() || !is_folder(folder)) return error;
    }
    if (slash == std::string::npos) return {};
  }
}

SystemError flush_folder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return SystemError::last();
  // The error is taken before close, which may change errno.
  const SystemError error = ::fsync(fd) == 0 ? SystemError() : SystemError::last();
  ::close(fd);
  // Some file systems cannot flush a folder at all (EINVAL); their renames
  // are as durable as they get, and refusing to write would help nobody.
  return error.code() == EINVAL ? SystemError() : error;
}

}  // namespace tarvek::platform
