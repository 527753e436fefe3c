// The platform's folders: listing in the file system's own order with names
// as their bytes, what a path is, making folders, flushing a folder.
#include "platform/folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "input_files.h"
#include "platform/file.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using Folder = testing::InputFiles;

TEST_F(Folder, ListsEveryEntryInTheFileSystemsOrderWithItsNameAsBytes) {
  // Umlauts (UTF-8), spaces and a leading dot; enough names that a sorted
  // list would differ from the file system's order.
  std::vector<std::string> made = {"Autohaus M\xC3\xBCller GmbH", ".tarvek-lock", "b", "a", "data", "Z z"};
  for (int i = 0; i < 20; ++i) made.push_back("kunde_" + std::to_string(i * 7 % 20));
  for (const std::string& name : made) {
    if (name == "data" || name.rfind("Autohaus", 0) == 0) fs::create_directory(testing::utf8_path(dir_ + "/" + name));
    else write(name, "x");
  }
  std::vector<std::string> names;
  ASSERT_FALSE(platform::list_folder(dir_, names));

  std::vector<std::string> listed;  // the order of the file system, as the library reads it
  for (const fs::directory_entry& e : fs::directory_iterator(dir_))
    listed.push_back(testing::utf8_text(e.path().filename()));
  EXPECT_EQ(names, listed);  // "." and ".." left out, nothing sorted
  std::sort(names.begin(), names.end());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(names, made);
}

TEST_F(Folder, ListingWhatIsNoFolderFails) {
  const std::string file = write("plain", "x");
  for (const std::string& path : {dir_ + "/missing", dir_ + "/missing/below", file}) {
    SCOPED_TRACE(path);
    std::vector<std::string> names = {"left over"};
    const platform::SystemError error = platform::list_folder(path, names);
    EXPECT_TRUE(error.is_missing()) << error.reason();
    EXPECT_TRUE(names.empty());
  }
}

TEST_F(Folder, WhatAPathIs) {
  write("file", "x");
  fs::create_directory(dir_ + "/folder");
  struct Case {
    const char* name;
    bool exists, is_folder;
  };
  std::vector<Case> cases = {Case{"file", true, false}, Case{"folder", true, true}, Case{"absent", false, false},
                             Case{"file/below", false, false}};
#ifndef _WIN32
  // Links (on Windows, making one takes a right that users lack).
  fs::create_directory_symlink(dir_ + "/folder", dir_ + "/link to folder");
  fs::create_symlink(dir_ + "/file", dir_ + "/link to file");
  fs::create_symlink(dir_ + "/gone", dir_ + "/link to nothing");
  cases.insert(cases.end(), {Case{"link to folder", true, true}, Case{"link to file", true, false},
                             Case{"link to nothing", true, false}});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::exists(dir_ + "/" + c.name), c.exists);
    EXPECT_EQ(platform::is_folder(dir_ + "/" + c.name), c.is_folder);
  }
}

TEST_F(Folder, CreateFoldersMakesEachMissingOneOnTheWay) {
  const std::string deep = dir_ + "/Export/2026/info";
  ASSERT_FALSE(platform::create_folders(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_FALSE(platform::create_folders(deep));          // there already
  EXPECT_FALSE(platform::create_folders(dir_ + "/Export/"));  // a trailing slash

  // A file in the way fails, and makes nothing below it.
  write("Export/2025", "x");
  const platform::SystemError error = platform::create_folders(dir_ + "/Export/2025/info");
  EXPECT_TRUE(error);
  EXPECT_FALSE(fs::is_directory(dir_ + "/Export/2025"));
}

// A folder deeper than the 260 characters of a classic Windows path works as
// any other, for every call on it: Windows takes such paths in their long
// form only, which the platform layer makes of them.
TEST_F(Folder, APathLongerThan260CharactersWorksForEveryCall) {
  std::string deep = dir_;
  while (deep.size() < 280) deep += "/Buchhaltung Autohaus M\xC3\xBCller " + std::to_string(deep.size());
  ASSERT_FALSE(platform::create_folders(deep + "/Export/2025/info"));
  EXPECT_TRUE(platform::is_folder(deep + "/Export/2025/info"));
  EXPECT_FALSE(platform::flush_folder(deep + "/Export/2025"));

  const std::string file = deep + "/Export/2025/info/protokoll_2025-01.log", moved = deep + "/Export/2025/x.log";
  platform::File out;
  ASSERT_FALSE(out.create_new(file));
  ASSERT_FALSE(out.write("INFO\r\n"));
  ASSERT_FALSE(out.close());
  bool regular = false;
  EXPECT_FALSE(platform::regular_file_at(file, regular));
  EXPECT_TRUE(regular);
  EXPECT_EQ(platform::file_size_or_zero(file), 6u);
  ASSERT_FALSE(platform::replace_file(file, moved));
  EXPECT_TRUE(platform::exists(moved));
  EXPECT_FALSE(platform::exists(file));
  std::vector<std::string> names;
  ASSERT_FALSE(platform::list_folder(deep + "/Export/2025", names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"info", "x.log"}));
  platform::File in;
  ASSERT_FALSE(in.open_to_read(moved));
  char bytes[16];
  std::size_t got = 0;
  ASSERT_FALSE(in.read(bytes, sizeof bytes, got));
  EXPECT_EQ(std::string(bytes, got), "INFO\r\n");
  ASSERT_FALSE(in.close());
  platform::File lock;
  EXPECT_FALSE(platform::lock_folder(deep, lock, {}));
  EXPECT_FALSE(lock.close());
  EXPECT_FALSE(platform::remove_file(moved));
  EXPECT_FALSE(platform::exists(moved));
}

TEST_F(Folder, FlushFolderFailsForWhatIsNoFolder) {
  EXPECT_FALSE(platform::flush_folder(dir_));
  const std::string file = write("plain", "x");
  EXPECT_EQ(platform::flush_folder(file).reason(), "Not a directory");
  EXPECT_EQ(platform::flush_folder(dir_ + "/missing").reason(), "No such file or directory");
}

}  // namespace
}  // namespace tarvek
