#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

namespace tarvek::testing {

namespace {

// "Suite_Test" of the running test, with the "/" of parameterised names
// replaced, or "test" outside a test.
std::string test_name() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "test";
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

}  // namespace

ScratchFolder::ScratchFolder(const fs::path& root) {
  std::string pattern = (root / ("tarvek_" + test_name() + "_XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch folder below " << root;
    return;
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  std::error_code ec;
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
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path;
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

pid_t start_program(const Program& program, const fs::path& out_path, const fs::path& err_path) {
  // Everything the child needs is made before the fork: after it, the child
  // only opens, duplicates and executes.
  std::vector<std::string> argv_text{program.binary};
  argv_text.insert(argv_text.end(), program.args.begin(), program.args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = program.env;
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).rfind("TARVEK_TODAY=", 0) != 0) envp.push_back(*e);
  envp.push_back(nullptr);
  const std::string cwd = program.cwd.string();

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || (!cwd.empty() && ::chdir(cwd.c_str()) != 0))
      ::_exit(127);
    ::execve(program.binary.c_str(), argv.data(), envp.data());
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
