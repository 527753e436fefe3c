// What the tests share on every system: a scratch folder of their own,
// reading and writing whole files, the text of the Error a call throws, and
// what the system lets a test do to a file.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "table/error.h"

namespace tarvek::testing {

namespace fs = std::filesystem;

// A fresh, empty folder for one test, named after it, below `root` (the
// system's temporary folder by default). It goes with everything in it when
// the object does; rights a test took away inside are given back first.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& root = fs::temp_directory_path());
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// The file's bytes; a file that cannot be read fails the test and gives "".
std::string read_file(const fs::path& path);
// Writes the bytes as the whole file, making the folders above it; a file
// that cannot be written fails the test.
void write_file(const fs::path& path, std::string_view bytes);

// The path whose text is the UTF-8 `text` (a std::string becomes a path in
// Windows' ANSI code page, which holds no umlaut as UTF-8), and back.
fs::path utf8_path(std::string_view text);
std::string utf8_text(const fs::path& path);

// `path` as the programs' messages name it: with the system's own separator
// throughout on Windows (platform::shown_path), as it is elsewhere.
std::string shown(const std::string& path);

// The number of entries in a folder.
std::size_t entries(const fs::path& folder);
// Every path below `root`, folders included, relative to it with "/"
// separators; empty when root does not exist.
std::set<std::string> paths_below(const fs::path& root);
// The same without the folders.
std::set<std::string> files_below(const fs::path& root);

// Whether taking a right away from a file or folder makes reading or writing
// it fail: not for the superuser, and not on Windows, where rights are
// access lists that a test does not set.
bool rights_bind();

// A device whose every write fails for want of space, where the system has
// one (Linux's /dev/full).
std::optional<fs::path> full_device();

// The message of the Error that f throws, or "(no error)".
template <class F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace tarvek::testing
