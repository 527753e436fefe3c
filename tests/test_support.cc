/*
 * Gives tests scratch folders, whole-file reading and writing, path and text conversion, folder
 * listings and probes of what the system enforces. A failed read, write or folder creation is
 * recorded with ADD_FAILURE, which lets the test run on, so the caller goes on with an empty text
 * or path. The listings use the throwing filesystem calls instead.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/folder.h"

namespace tarvek::testing {

namespace {

// "Suite_Test" of the running test, with the "/" of parameterised names
// replaced, or "test" outside a test.
std::string test_name() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "test";
  // A "/" left in the name would make the candidate a path through folders that do not exist, and
  // create_directory makes only the last one.
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

}  // namespace

ScratchFolder::ScratchFolder(const fs::path& root) {
  // A random suffix, tried again when taken: no other test, run or leftover
  // shares the folder.
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = root / ("tarvek_" + test_name() + "_" + std::to_string(random()));
    std::error_code ec;
    // A name already taken gives false without an error, so it leads to the next attempt just as a
    // real error does.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  ADD_FAILURE() << "cannot make a scratch folder below " << root;
}

ScratchFolder::~ScratchFolder() {
  // Empty when no attempt made a folder; there is nothing to remove.
  if (path_.empty()) return;
  std::error_code ec;
  // A folder gets its rights back before the increment descends into it, and remove_all needs them
  // as well. Links are skipped because permissions would follow them and change a target outside
  // the folder.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.good()) {
    ADD_FAILURE() << "cannot read " << path;
    return "";
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, std::string_view bytes) {
  // A bare file name has no parent, and create_directories fails on an empty path.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a late write error shows in the check below.
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

fs::path utf8_path(std::string_view text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string shown(const std::string& path) { return platform::shown_path(path); }

std::string utf8_text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

std::set<std::string> paths_below(const fs::path& root) {
  std::set<std::string> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out.insert(fs::relative(e.path(), root).generic_string());
  return out;
}

std::set<std::string> files_below(const fs::path& root) {
  std::set<std::string> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) out.insert(fs::relative(e.path(), root).generic_string());
  return out;
}

bool rights_bind() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() != 0;
#endif
}

std::optional<fs::path> full_device() {
#ifdef _WIN32
  return std::nullopt;
#else
  if (!fs::exists("/dev/full")) return std::nullopt;
  return fs::path("/dev/full");
#endif
}

}  // namespace tarvek::testing
