// What the tests of large files share: bytes that show a misplaced block, and
// the folders to write them in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvek::testing {

// Bytes that differ from block to block, so that a block written twice or
// skipped shows.
inline std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
  return bytes;
}

// The folders the large files are written in: the temporary folder, and a
// Linux tmpfs where there is one (it may take no direct writes).
inline std::vector<std::filesystem::path> roots() {
  std::vector<std::filesystem::path> out = {std::filesystem::temp_directory_path()};
#ifndef _WIN32
  if (std::filesystem::is_directory("/dev/shm")) out.push_back("/dev/shm");
#endif
  return out;
}

}  // namespace tarvek::testing
