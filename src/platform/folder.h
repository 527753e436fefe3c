// Folders as the system keeps them: their entries in the order the file
// system lists them, what a path is, making folders, and flushing a folder's
// entries to disk. Paths are the program's byte texts, which Windows reads as
// UTF-8; names come back in the same form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/system_error.h"

namespace tarvek::platform {

// The names of the entries of `folder` ("." and ".." left out) into `names`,
// in the order the file system lists them, unsorted. A folder that does not
// exist fails with is_missing().
[[nodiscard]] SystemError list_folder(const std::string& folder, std::vector<std::string>& names);

// True when `path` is a folder or a link to one; false when it is anything
// else, does not exist or cannot be examined.
bool is_folder(const std::string& path);

// True when anything is at `path`, a link that leads nowhere included; false
// when nothing is or it cannot be examined.
bool exists(const std::string& path);

// What separates the folders of a path: "/", on Windows "\\" too.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// The folder part of `path` up to and including its last separator, or ""
// for a bare name.
inline std::string folder_part(const std::string& path) {
  const std::string::size_type slash = path.find_last_of(kPathSeparators);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// `path` as a message shows it: on Windows with the system's own separator
// throughout, as a path that the system's own joining built reads there
// ("C:\Kunden\RO Export\Export\2025\info", where the program joins its
// names with "/"); unchanged elsewhere. Only for messages: the system calls
// take both separators.
inline std::string shown_path(std::string path) {
#ifdef _WIN32
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}

// The full path of the folder or file `path` into `full`: a relative path is
// taken from the working directory. On POSIX links are resolved, as the
// working directory reads after changing into the folder; on Windows "." and
// ".." are resolved by name and the separators become backslashes. Fails
// when the system cannot tell it (on POSIX: when nothing is at `path`).
[[nodiscard]] SystemError full_path(const std::string& path, std::string& full);

// The working directory as a path text (UTF-8 on Windows). Throws
// std::runtime_error naming the reason when the system cannot tell it.
std::string current_folder();

// Makes the folder `path` and each missing folder above it; a folder that
// exists already is no failure.
[[nodiscard]] SystemError create_folders(const std::string& path);

// Flushes the entries of the folder `path` to disk, so that the renames done
// in it so far survive a power loss. Where the system flushes no folder
// (Windows: its renames are written through) or the file system cannot, it
// checks only that `path` is a folder.
[[nodiscard]] SystemError flush_folder(const std::string& path);

}  // namespace tarvek::platform
