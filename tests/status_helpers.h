// Shared by the tests of tarvek-status: a temporary folder per test, files
// of a month written by hand, and running a program with its output caught.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tarvek::status_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A fresh folder named after the running test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("tarvek_status_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// An XML export document with n Record elements inside a RecordList, laid out
// as the export writes it.
inline std::string xml_with_records(int n) {
  std::string xml = "<?xml version=\"1.0\" ?>\r\n<HbvData>\r\n  <Header>\r\n    <Month>03</Month>\r\n  </Header>\r\n"
                    "  <RecordList>\r\n";
  for (int i = 0; i < n; ++i)
    xml += "    <Record>\r\n      <Account>4000</Account>\r\n      <CumulatedYear>-100</CumulatedYear>\r\n"
           "    </Record>\r\n";
  return xml + "  </RecordList>\r\n</HbvData>\r\n";
}

// An unmapped-account report: the given rows (label and CumulatedYear text),
// then the total row with the given CumulatedYear text.
inline std::string unmapped_report(const std::vector<std::pair<std::string, std::string>>& rows,
                                   const std::string& total) {
  std::string csv = "Konto_Nr_H\xE4ndler;Period01;CumulatedYear\r\n";
  for (const auto& [label, value] : rows) csv += label + ";" + value + ";" + value + "\r\n";
  return csv + "CumulatedYear;" + total + ";" + total + "\r\n";
}

// An invalid-rows file of n rows under its header (the last one the total row).
inline std::string invalid_rows_file(int n) {
  std::string csv = "Period01;CumulatedYear;Konto_Nr_SKR51;Make\r\n";
  for (int i = 1; i < n; ++i) csv += "1,0;1,0;01-01-47110-11-01-00;01\r\n";
  if (n > 0) csv += "5,0;5,0;CumulatedYear;\r\n";
  return csv;
}

struct RunResult {
  int status = -1;  // exit status; -1 when killed by a signal
  std::string out, err;
};

// Runs `program` with `args` in `cwd`, with `env` ("NAME=value") added to the
// environment, and catches its standard output and error in files beside
// `capture_dir`.
inline RunResult run_program(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
                             const std::vector<std::string>& env, const fs::path& capture_dir) {
  const fs::path out_path = capture_dir / "stdout.txt", err_path = capture_dir / "stderr.txt";
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).rfind("TARVEK_TODAY=", 0) != 0) envp.push_back(*e);
  envp.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  RunResult r;
  if (pid < 0) return r;
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  fs::remove(out_path);
  fs::remove(err_path);
  return r;
}

}  // namespace tarvek::status_test
