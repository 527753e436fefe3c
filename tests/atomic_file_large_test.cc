// Large files take another write path (whole blocks past the page cache, the
// rest buffered); their bytes must come out the same on any file system,
// including one that refuses direct writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "output/atomic_file.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;

std::string read_whole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that differ from block to block, so that a block written twice or
// skipped shows.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
  return bytes;
}

TEST(AtomicFileLarge, EverySizeRoundTripsOnEveryFolder) {
  std::vector<fs::path> roots = {fs::temp_directory_path()};
  if (fs::is_directory("/dev/shm")) roots.push_back("/dev/shm");  // tmpfs: may take no direct writes
  const std::size_t mib = std::size_t{1} << 20;
  const std::size_t sizes[] = {mib - 1, mib, mib + 1, 4 * mib + 4097, 9 * mib + 12345};
  for (const fs::path& root : roots) {
    const fs::path dir = root / ("atomic_file_large_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "export_2026-11.xml";
    for (std::size_t size : sizes) {
      SCOPED_TRACE(root.string() + ", " + std::to_string(size) + " bytes");
      const std::string bytes = pattern(size);
      write_file_atomically(file.string(), bytes);
      EXPECT_TRUE(read_whole(file) == bytes);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);  // no temporary file left
    }
    // A small file after a large one replaces it whole.
    write_file_atomically(file.string(), "short\r\n");
    EXPECT_EQ(read_whole(file), "short\r\n");
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace tarvek
