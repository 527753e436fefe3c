// The writer of large files hands full chunks to a thread of its own: a
// write that fails there must still reach the caller, whether the chunk is
// the last one (told by finish) or one before (told by the next add).
#include "platform/block_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/tuning.h"
#include "test_support.h"

namespace tarvek {
namespace {

TEST(BlockWriter, AFailedChunkWriteIsNeverLost) {
  const std::optional<std::filesystem::path> device = testing::full_device();
  if (!device) GTEST_SKIP() << "no device that is always full here";
  const std::size_t sizes[] = {kDirectChunk - 1, kDirectChunk, kDirectChunk + 1, 2 * kDirectChunk + 12345};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    platform::RealFileSystem files;
    std::unique_ptr<platform::WritableFile> full;
    ASSERT_FALSE(files.create_or_empty(device->string(), full));
    platform::BlockWriter writer(*full);
    const std::string bytes(size, 'x');
    // The bytes go in pieces, as a file is made.
    platform::SystemError error;
    for (std::size_t at = 0; at < size && !error; at += 100000)
      error = writer.add(std::string_view(bytes).substr(at, 100000));
    if (!error) error = writer.finish();
    EXPECT_EQ(error.reason(), "No space left on device");
  }
}

// A file's first kDirectFrom bytes go through the cache as they come, the
// rest in chunks past it: whatever its size and however its pieces fall on
// those bounds, the file holds exactly the bytes given, in order.
TEST(BlockWriter, EveryByteReachesTheFileAcrossTheBoundsOfCacheAndChunks) {
  const testing::ScratchFolder folder;
  const std::size_t sizes[] = {0,
                               kDirectFrom - 1,
                               kDirectFrom,
                               kDirectFrom + 1,
                               kDirectFrom + kDirectAlign - 1,
                               kDirectFrom + kDirectChunk,
                               kDirectFrom + 2 * kDirectChunk + 12345};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    const std::string path = (folder / ("file_" + std::to_string(size))).string();
    platform::RealFileSystem files;
    std::unique_ptr<platform::WritableFile> file;
    ASSERT_FALSE(files.create_or_empty(path, file));
    {
      platform::BlockWriter writer(*file);
      // Pieces of an odd size, so that they straddle every bound.
      for (std::size_t at = 0; at < size; at += 99991)
        ASSERT_FALSE(writer.add(std::string_view(bytes).substr(at, 99991)));
      ASSERT_FALSE(writer.finish());
    }
    ASSERT_FALSE(file->close());
    EXPECT_TRUE(testing::read_file(path) == bytes) << "the file differs from the bytes given";
  }
}

}  // namespace
}  // namespace tarvek
