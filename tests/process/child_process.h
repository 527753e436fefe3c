// Running a shipped program as a child process with its output caught (POSIX
// processes: these tests run on Linux). With TARVEK_TEST_WINDOWS_PROGRAMS set
// to the Windows build folder, each program is its Windows build there, run
// under Wine, so that the same tests check the Windows programs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace tarvek::testing {

// A program to start: its arguments, its working folder, and variables added
// to its environment ("NAME=value"). TARVEK_TODAY, a test hook, comes only
// from `env`, never from the environment of the tests.
struct Program {
  std::string binary;
  std::vector<std::string> args;
  fs::path cwd;
  std::vector<std::string> env;
  // This very binary, even when the tests run the Windows programs.
  bool native = false;
};

// True when the tests run the Windows programs under Wine.
bool windows_programs();

// How a program started in the working folder `folder` spells that folder,
// or a path below it: as it is, or under Wine as Windows does (drive Z:,
// backslashes). It is also how a test names a folder to the program.
std::string shown_working_folder(const fs::path& folder);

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
