// Whole-file replacement and the staged files of a month: a reader sees the
// old file or the whole new one, a failed write names its file in one line
// and leaves nothing behind. Files from 1 MiB on take another write path
// (whole blocks past the page cache in chunks of 4 MiB, written while the next
// one fills, the rest buffered); their bytes must come out the same on any
// file system, including one that refuses direct writes. (A write that fails
// part-way is shown in atomic_file_posix_test.cc.)
#include "output/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "large_files.h"
#include "table/error.h"
#include "test_support.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using testing::entries;
using testing::pattern;
using testing::read_file;
using testing::roots;
using testing::ScratchFolder;

TEST(AtomicFile, ReplacesAnExistingFileWhole) {
  const ScratchFolder dir;
  const fs::path file = dir.path() / "export_2023-03.xml";
  write_file_atomically(file.string(), "first\r\nsecond\r\n");
  EXPECT_EQ(read_file(file), "first\r\nsecond\r\n");
  const std::string bytes("a\0b\xE4", 4);
  write_file_atomically(file.string(), bytes);
  EXPECT_EQ(read_file(file), bytes);
  write_file_atomically(file.string(), "");
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, MissingFolderFailsNamingThePathAndLeavesNothing) {
  const ScratchFolder dir;
  const std::string path = (dir.path() / "no_such_folder" / "out.csv").string();
  try {
    write_file_atomically(path, "x");
    FAIL() << "no error for a missing folder";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), testing::shown(path) + ": cannot write: No such file or directory");
  }
  EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(AtomicFile, TargetThatIsAFolderFailsAndRemovesTheTemporaryFile) {
  const ScratchFolder dir;
  const fs::path target = dir.path() / "taken";
  fs::create_directories(target / "inner");
  EXPECT_THROW(write_file_atomically(target.string(), "x"), Error);
  EXPECT_EQ(entries(dir.path()), 1u);  // only the folder itself
  EXPECT_TRUE(fs::is_directory(target));
}

// On Windows a file that another program holds open without letting others
// delete it (a report open in a spreadsheet program; the C runtime's streams
// open files so) cannot be replaced: the error says so, and the file stays.
// POSIX replaces it under the reader, which keeps the old bytes.
TEST(AtomicFile, AFileHeldOpenByAnotherProgram) {
  const ScratchFolder dir;
  const fs::path report = dir.path() / "ignoriert_2026-11.csv";
  write_file_atomically(report.string(), "old\r\n");
  std::ifstream holder(report, std::ios::binary);
  ASSERT_TRUE(holder.good());
#ifdef _WIN32
  EXPECT_EQ(testing::error_of([&] { write_file_atomically(report.string(), "new\r\n"); }),
            testing::shown(report.string()) + ": cannot write: another program holds the file open");
  holder.close();
  EXPECT_EQ(read_file(report), "old\r\n");
#else
  write_file_atomically(report.string(), "new\r\n");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(holder), {}), "old\r\n");
  EXPECT_EQ(read_file(report), "new\r\n");
#endif
  EXPECT_EQ(entries(dir.path()), 1u);
}

// Syncing a folder makes the renames in it durable; a folder that cannot be
// opened fails naming it, in one line.
TEST(AtomicFile, SyncFolder) {
  const ScratchFolder dir;
  platform::RealFileSystem files;
  EXPECT_NO_THROW(sync_folder(files, dir.path().string()));
  write_file_atomically((dir.path() / "plain").string(), "x");
  for (const fs::path& path : {dir.path() / "missing", dir.path() / "plain"}) {
    SCOPED_TRACE(path);
    try {
      sync_folder(files, path.string());
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(testing::shown(path.string()) + ": cannot sync folder: ", 0), 0u) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST(AtomicFile, RelativePathWritesIntoTheWorkingFolder) {
  const ScratchFolder dir;
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  write_file_atomically("plain.csv", "ok\r\n");
  fs::current_path(old);
  EXPECT_EQ(read_file(dir.path() / "plain.csv"), "ok\r\n");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFileLarge, EverySizeRoundTripsOnEveryFolder) {
  const std::size_t mib = std::size_t{1} << 20;
  const std::size_t sizes[] = {mib - 1, mib, mib + 1, 4 * mib + 4097, 9 * mib + 12345, 13 * mib + 1};
  for (const fs::path& root : roots()) {
    const ScratchFolder scratch(root);
    const fs::path dir = scratch.path();
    const fs::path file = dir / "export_2026-11.xml";
    for (std::size_t size : sizes) {
      SCOPED_TRACE(root.string() + ", " + std::to_string(size) + " bytes");
      const std::string bytes = pattern(size);
      write_file_atomically(file.string(), bytes);
      EXPECT_TRUE(read_file(file) == bytes);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);  // no temporary file left
    }
    // A small file after a large one replaces it whole.
    write_file_atomically(file.string(), "short\r\n");
    EXPECT_EQ(read_file(file), "short\r\n");
  }
}

// A text handed over piece by piece, in pieces of every size, comes out as
// the same bytes as the whole text; a writer that throws leaves the file as
// it was and no temporary file.
TEST(AtomicFileLarge, TextsMadePieceByPieceComeOutWhole) {
  const std::size_t mib = std::size_t{1} << 20;
  const std::size_t pieces[] = {1, 4095, 4097, mib, 5 * mib + 3, 0, 17};
  for (const fs::path& root : roots()) {
    const ScratchFolder scratch(root);
    const fs::path dir = scratch.path();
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
      EXPECT_TRUE(read_file(file) == bytes);
      StagedFiles staged;
      staged.stage(file.string(), write);
      staged.put_in_place();
      EXPECT_TRUE(read_file(file) == bytes);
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
    EXPECT_EQ(read_file(file), "old\r\n");
    EXPECT_EQ(entries(dir), 1u);
  }
}

// A month's files are staged under temporary names and put in place
// together, in the order staged; nothing shows under its own name before.
TEST(StagedFiles, PutInPlaceTogetherInOrder) {
  const ScratchFolder scratch;
  const fs::path dir = scratch.path();
  fs::create_directories(dir / "info");
  const fs::path report = dir / "info" / "debug_2026-11.csv", copy = dir / "export_2026-11.csv";
  write_file_atomically(copy.string(), "old copy\r\n");
  {
    StagedFiles files;
    files.stage(report.string(), "report\r\n");
    files.stage(copy.string(), pattern((std::size_t{2} << 20) + 5));
    EXPECT_FALSE(fs::exists(report));
    EXPECT_EQ(read_file(copy), "old copy\r\n");
    EXPECT_EQ(entries(dir / "info"), 1u);  // the temporary file
    files.put_in_place();
    files.put_in_place();  // nothing left: nothing happens
  }
  EXPECT_EQ(read_file(report), "report\r\n");
  EXPECT_TRUE(read_file(copy) == pattern((std::size_t{2} << 20) + 5));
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
    EXPECT_EQ(std::string(e.what()).rfind(testing::shown((dir / "taken").string()) + ": cannot write: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(read_file(dir / "info" / "first.csv"), "1");
  EXPECT_FALSE(fs::exists(dir / "info" / "third.csv"));
  EXPECT_EQ(entries(dir / "info"), 2u);  // the report and first.csv
  EXPECT_EQ(entries(dir), 3u);
}

}  // namespace
}  // namespace tarvek
