// The platform's folders: listing in the file system's own order with names
// as their bytes, what a path is, making folders, flushing a folder.
#include "platform/folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "input_files.h"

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

TEST_F(Folder, FlushFolderFailsForWhatIsNoFolder) {
  EXPECT_FALSE(platform::flush_folder(dir_));
  const std::string file = write("plain", "x");
  EXPECT_EQ(platform::flush_folder(file).reason(), "Not a directory");
  EXPECT_EQ(platform::flush_folder(dir_ + "/missing").reason(), "No such file or directory");
}

}  // namespace
}  // namespace tarvek
