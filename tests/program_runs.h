// Helpers of the tests that run the shipped programs as child processes on a
// base folder: starting and waiting for a program, writing a generated base
// folder for today's date, and reading back an Export tree to compare runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace program_runs {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool is_temporary(const fs::path& p) { return p.filename().string().rfind(".tarvek-tmp-", 0) == 0; }

// The file's bytes; in an XML file the extraction stamp, the only part of a
// run's output taken from the clock, is masked.
inline std::string masked(const fs::path& p) {
  std::string text = read_file(p);
  if (p.extension() != ".xml") return text;
  for (const char* tag : {"<ExtractionDate>", "<ExtractionTime>"}) {
    std::size_t at = text.find(tag);
    if (at == std::string::npos) continue;
    std::size_t end = text.find('\n', at);
    text.replace(at, (end == std::string::npos ? text.size() : end) - at, std::string(tag) + "*");
  }
  return text;
}

// Every file below Export except temporary ones, by relative path, masked.
inline std::map<std::string, std::string> export_tree(const fs::path& base) {
  std::map<std::string, std::string> out;
  const fs::path root = base / "Export";
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && !is_temporary(e.path()))
      out[fs::relative(e.path(), root).generic_string()] = masked(e.path());
  return out;
}

inline std::size_t temporary_files(const fs::path& base) {
  std::size_t n = 0;
  if (fs::exists(base / "Export"))
    for (const auto& e : fs::recursive_directory_iterator(base / "Export")) n += is_temporary(e.path());
  return n;
}

// The files that are missing, extra or different, or "" when the trees match.
inline std::string difference(const std::map<std::string, std::string>& got,
                              const std::map<std::string, std::string>& want) {
  std::string out;
  for (const auto& [rel, text] : want) {
    auto it = got.find(rel);
    if (it == got.end()) out += " missing " + rel + ";";
    else if (it->second != text) out += " different " + rel + ";";
  }
  for (const auto& [rel, text] : got)
    if (!want.count(rel)) out += " extra " + rel + ";";
  return out;
}

// Starts `binary` with `args` in `cwd`, standard output and standard error
// going to the given files.
inline pid_t start_program(const std::string& binary, const std::vector<std::string>& args, const fs::path& cwd,
                           const fs::path& out_path, const fs::path& err_path) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for the program, killing it when it outlives the limit. Returns the
// wait status, or nullopt when it had to be killed.
inline std::optional<int> wait_for(pid_t pid, std::chrono::milliseconds limit) {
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

// True when the wait status is a normal exit with status 0.
inline bool exited_cleanly(const std::optional<int>& ws) { return ws && WIFEXITED(*ws) && WEXITSTATUS(*ws) == 0; }

// Today's local date as YYYY-MM-DD, from the clock the programs read.
inline std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &t);
  return date;
}

// Writes a generated base folder of the given size ("tiny", "S", ...) whose
// balances cover the months a run today exports. Returns the generator's exit
// status as std::system gives it, and the command in `command`.
inline int generate_base_folder(const fs::path& source_dir, const std::string& size, const fs::path& base,
                                std::string& command) {
  command = "python3 '" + (source_dir / "bench" / "generate.py").string() + "' --size " + size + " --date " +
            today() + " --out '" + base.string() + "' > /dev/null";
  return std::system(command.c_str());
}

}  // namespace program_runs
