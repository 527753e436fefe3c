// Staged files, and large files, which take another write path (whole blocks past the page cache, the
// rest buffered); their bytes must come out the same on any file system,
// including one that refuses direct writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "output/atomic_file.h"
#include "table/error.h"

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
  const std::size_t sizes[] = {mib - 1, mib, mib + 1, 4 * mib + 4097, 9 * mib + 12345, 13 * mib + 1};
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

std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// A text handed over piece by piece, in pieces of every size, comes out as
// the same bytes as the whole text; a writer that throws leaves the file as
// it was and no temporary file.
TEST(AtomicFileLarge, TextsMadePieceByPieceComeOutWhole) {
  std::vector<fs::path> roots = {fs::temp_directory_path()};
  if (fs::is_directory("/dev/shm")) roots.push_back("/dev/shm");
  const std::size_t mib = std::size_t{1} << 20;
  const std::size_t pieces[] = {1, 4095, 4097, mib, 5 * mib + 3, 0, 17};
  for (const fs::path& root : roots) {
    const fs::path dir = root / ("atomic_file_pieces_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "export_2026-11.csv";
    for (std::size_t count = 1; count <= std::size(pieces); count += 3) {
      SCOPED_TRACE(root.string() + ", " + std::to_string(count) + " pieces");
      std::size_t total = 0;
      for (std::size_t i = 0; i < count; ++i) total += pieces[i];
      const std::string bytes = pattern(total);
      auto write = [&](const TextSink& sink) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < count; ++i) {
          sink(std::string_view(bytes).substr(at, pieces[i]));
          at += pieces[i];
        }
      };
      write_file_atomically(file.string(), write);
      EXPECT_TRUE(read_whole(file) == bytes);
      StagedFiles staged;
      staged.stage(file.string(), write);
      staged.put_in_place();
      EXPECT_TRUE(read_whole(file) == bytes);
      EXPECT_EQ(entries(dir), 1u);
    }
    write_file_atomically(file.string(), "old\r\n");
    // Thrown while a chunk of the file may still be on its way to the disk.
    auto failing = [&](const TextSink& sink) {
      sink(pattern(9 * mib));
      throw Error("a value cannot be written");
    };
    EXPECT_THROW(write_file_atomically(file.string(), failing), Error);
    StagedFiles staged;
    EXPECT_THROW(staged.stage(file.string(), failing), Error);
    EXPECT_EQ(read_whole(file), "old\r\n");
    EXPECT_EQ(entries(dir), 1u);
    fs::remove_all(dir);
  }
}


// A month's files are staged under temporary names and put in place
// together, in the order staged; nothing shows under its own name before.
TEST(StagedFiles, PutInPlaceTogetherInOrder) {
  const fs::path dir = fs::temp_directory_path() / ("staged_files_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "info");
  const fs::path report = dir / "info" / "debug_2026-11.csv", copy = dir / "export_2026-11.csv";
  write_file_atomically(copy.string(), "old copy\r\n");
  {
    StagedFiles files;
    files.stage(report.string(), "report\r\n");
    files.stage(copy.string(), pattern((std::size_t{2} << 20) + 5));
    EXPECT_FALSE(fs::exists(report));
    EXPECT_EQ(read_whole(copy), "old copy\r\n");
    EXPECT_EQ(entries(dir / "info"), 1u);  // the temporary file
    files.put_in_place();
    files.put_in_place();  // nothing left: nothing happens
  }
  EXPECT_EQ(read_whole(report), "report\r\n");
  EXPECT_TRUE(read_whole(copy) == pattern((std::size_t{2} << 20) + 5));
  EXPECT_EQ(entries(dir / "info"), 1u);
  EXPECT_EQ(entries(dir), 2u);  // the copy and the info folder

  // Files never put in place leave nothing behind.
  {
    StagedFiles files;
    files.stage((dir / "info" / "never.csv").string(), "x");
  }
  EXPECT_EQ(entries(dir / "info"), 1u);

  // A rename that fails names its file; the files before it are in place,
  // the ones after it are gone.
  fs::create_directories(dir / "taken" / "inner");
  StagedFiles files;
  files.stage((dir / "info" / "first.csv").string(), "1");
  files.stage((dir / "taken").string(), "2");
  files.stage((dir / "info" / "third.csv").string(), "3");
  try {
    files.put_in_place();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind((dir / "taken").string() + ": cannot write: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(read_whole(dir / "info" / "first.csv"), "1");
  EXPECT_FALSE(fs::exists(dir / "info" / "third.csv"));
  EXPECT_EQ(entries(dir / "info"), 2u);  // the report and first.csv
  EXPECT_EQ(entries(dir), 3u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tarvek
