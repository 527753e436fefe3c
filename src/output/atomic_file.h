// Whole-file replacement: a reader of the target sees either the old file or
// the complete new one, never a partial write, and a failed write leaves no
// stray temporary file behind. A rename reaches the disk only once its folder
// is synced, which the caller orders with sync_folder.
#pragma once

#include <string>
#include <string_view>

namespace tarvek {

// Names of the temporary files begin with this; a run removes the ones a
// killed run left behind.
inline constexpr std::string_view kTemporaryPrefix = ".tarvek-tmp-";

// Writes all bytes to the open file, resuming after short writes and
// interrupted calls; false (errno set) on failure.
bool write_all(int fd, std::string_view bytes);

// Writes the bytes to a temporary file in the folder of `path`, flushes it to
// disk, then renames it over `path`. Throws Error "<path>: cannot write:
// <reason>" on any failure, after removing the temporary file.
void write_file_atomically(const std::string& path, std::string_view bytes);

// Flushes the folder's entries to disk, so that the renames done in it so far
// survive a power loss. Throws Error "<path>: cannot sync folder: <reason>".
void sync_folder(const std::string& path);

}  // namespace tarvek
