#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace tarvek::testing {

namespace {

// The Windows build folder whose programs the tests run, or "" for the programs
// of this build.
std::string windows_build_folder() {
  const char* folder = std::getenv("TARVEK_TEST_WINDOWS_PROGRAMS");
  return folder ? folder : "";
}

// The command line that starts the program: its Windows build under Wine
// where the tests run those, the program itself otherwise.
std::vector<std::string> command_line(const Program& program) {
  std::vector<std::string> out;
  const std::string windows = windows_build_folder();
  if (windows.empty() || program.native) {
    out.push_back(program.binary);
  } else {
    out.push_back("/usr/bin/wine");
    out.push_back((fs::path(windows) / fs::path(program.binary).filename()).string() + ".exe");
  }
  out.insert(out.end(), program.args.begin(), program.args.end());
  return out;
}

}  // namespace

bool windows_programs() { return !windows_build_folder().empty(); }

std::string shown_working_folder(const fs::path& folder) {
  std::string text = folder.string();
  if (!windows_programs()) return text;
  std::replace(text.begin(), text.end(), '/', '\\');
  return "Z:" + text;
}

pid_t start_program(const Program& program, const fs::path& out_path, const fs::path& err_path) {
  // Everything the child needs is made before the fork: after it, the child
  // only opens, duplicates and executes.
  std::vector<std::string> argv_text = command_line(program);
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = program.env;
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  // A variable the program is given replaces the inherited one: a shell
  // takes the last of two, getenv the first.
  auto given = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    if (name == "TARVEK_TODAY=") return true;
    for (const std::string& e : program.env)
      if (e.rfind(name, 0) == 0) return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e)
    if (!given(*e)) envp.push_back(*e);
  envp.push_back(nullptr);
  const std::string cwd = program.cwd.string();

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || (!cwd.empty() && ::chdir(cwd.c_str()) != 0))
      ::_exit(127);
    ::execve(argv_text[0].c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

std::optional<int> wait_for(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int ws = 0;
  while (::waitpid(pid, &ws, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &ws, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return ws;
}

bool exited_cleanly(const std::optional<int>& wait_status) {
  return wait_status && WIFEXITED(*wait_status) && WEXITSTATUS(*wait_status) == 0;
}

RunResult run_program(const Program& program, const fs::path& capture_folder, std::chrono::milliseconds limit) {
  const fs::path out_path = capture_folder / "stdout", err_path = capture_folder / "stderr";
  RunResult r;
  const pid_t pid = start_program(program, out_path, err_path);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << program.binary;
    return r;
  }
  const std::optional<int> ws = wait_for(pid, limit);
  r.timed_out = !ws;
  if (ws && WIFEXITED(*ws)) r.status = WEXITSTATUS(*ws);
  if (ws && WIFSIGNALED(*ws)) r.signal = WTERMSIG(*ws);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

}  // namespace tarvek::testing
