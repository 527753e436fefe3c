// The folder lock: a second holder waits until the first lets go, also
// within one process (each lock is a file of its own); a folder that cannot
// be locked is named in the error.
#include "export/folder_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "input_files.h"
#include "table/error.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using FolderLockTest = testing::InputFiles;

TEST_F(FolderLockTest, ASecondLockWaitsUntilTheFirstIsReleased) {
  auto first = std::make_unique<FolderLock>(dir_);
  std::atomic<bool> second_held{false};
  std::thread second([&] {
    FolderLock lock(dir_);
    second_held = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(second_held);
  first.reset();
  second.join();
  EXPECT_TRUE(second_held);
#ifndef _WIN32
  // The lock adds no file to the folder (Windows locks a file in it).
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 0);
#endif
}

// A wait long enough to notice is told once, naming the folder; a short one
// is not told at all.
TEST_F(FolderLockTest, AWaitOfMoreThanASecondIsToldOnce) {
  std::vector<std::string> told;
  const Notice notice = [&](std::string_view text) { told.emplace_back(text); };
  for (const auto held : {std::chrono::milliseconds(100), std::chrono::milliseconds(2500)}) {
    SCOPED_TRACE(std::to_string(held.count()) + " ms held");
    told.clear();
    auto first = std::make_unique<FolderLock>(dir_);
    std::thread second([&] { FolderLock lock(dir_, notice); });
    std::this_thread::sleep_for(held);
    first.reset();
    second.join();
    if (held < std::chrono::milliseconds(1000)) {
      EXPECT_TRUE(told.empty());
    } else {
      EXPECT_EQ(told, std::vector<std::string>{"waiting for the run that holds " + testing::shown(dir_)});
    }
  }
}

TEST_F(FolderLockTest, AFolderThatCannotBeLockedIsNamed) {
  const std::string missing = dir_ + "/missing";
  EXPECT_EQ(testing::error_of([&] { FolderLock lock(missing); }),
            testing::shown(missing) + ": cannot lock folder: No such file or directory");
  const std::string file = write("plain", "x");
  EXPECT_EQ(testing::error_of([&] { FolderLock lock(file); }), testing::shown(file) + ": cannot lock folder: Not a directory");
}

}  // namespace
}  // namespace tarvek
