// What the tests share: a scratch folder of their own, reading and writing
// whole files, the text of the Error a call throws, and running a program as a
// child process with its output caught.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

// The number of entries in a folder.
std::size_t entries(const fs::path& folder);
// Every path below `root`, folders included, relative to it with "/"
// separators; empty when root does not exist.
std::set<std::string> paths_below(const fs::path& root);
// The same without the folders.
std::set<std::string> files_below(const fs::path& root);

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

// A program to start: its arguments, its working folder, and variables added
// to its environment ("NAME=value"). TARVEK_TODAY, a test hook, comes only
// from `env`, never from the environment of the tests.
struct Program {
  std::string binary;
  std::vector<std::string> args;
  fs::path cwd;
  std::vector<std::string> env;
};

// Starts the program with its standard output and error going to the given
// files; returns its process id.
pid_t start_program(const Program& program, const fs::path& out_path, const fs::path& err_path);

// Waits for the process, killing it when it outlives `limit`. Returns the
// wait status, or nullopt when it had to be killed.
std::optional<int> wait_for(pid_t pid, std::chrono::milliseconds limit);

// True when the wait status is a normal exit with status 0.
bool exited_cleanly(const std::optional<int>& wait_status);

struct RunResult {
  int status = -1;         // exit status; -1 when the program did not exit
  int signal = 0;          // the signal that ended it, 0 if none
  bool timed_out = false;  // killed at the time limit
  std::string out, err;
};

// Runs the program to its end, at most `limit`, its standard output and error
// caught in the files "stdout" and "stderr" of `capture_folder`.
RunResult run_program(const Program& program, const fs::path& capture_folder,
                      std::chrono::milliseconds limit = std::chrono::minutes(5));

}  // namespace tarvek::testing
