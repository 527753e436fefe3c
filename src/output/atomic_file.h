// Whole-file replacement: a reader of the target sees either the old file or
// the complete new one, never a partial write, and a failed write leaves no
// stray temporary file behind.
#pragma once

#include <string>
#include <string_view>

namespace tarvek {

// Writes the bytes to a temporary file in the folder of `path`, flushes it to
// disk, then renames it over `path`. Throws Error "<path>: cannot write:
// <reason>" on any failure, after removing the temporary file.
// Names of the temporary files begin with this; a run removes the ones a
// killed run left behind.
inline constexpr std::string_view kTemporaryPrefix = ".tarvek-tmp-";

// Writes all bytes to the open file, resuming after short writes and
// interrupted calls; false (errno set) on failure.
bool write_all(int fd, std::string_view bytes);

void write_file_atomically(const std::string& path, std::string_view bytes);

}  // namespace tarvek
