// Crash safety: a run killed at any instant loses nothing that the next run
// does not redo. The program runs on a generated base folder of realistic size
// and is killed with SIGKILL, at instants spread over a run and at the moment
// a month's XML file appears; after each kill every XML file present must be
// the whole document, and a second, complete run must leave an Export tree
// byte-identical to that of an uninterrupted run. The extraction date and
// time in the XML header are masked, since they come from the clock.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "program_runs.h"

namespace tarvek::testing {
namespace {

using Clock = std::chrono::steady_clock;

pid_t start_tarvek2(const fs::path& cwd, const fs::path& err_path) {
  return start_program(Program{TARVEK2_BINARY, {}, cwd, {}}, "/dev/null", err_path);
}

class Crash : public ::testing::Test {
 protected:
  void SetUp() override {
    if (windows_programs()) GTEST_SKIP() << "kills runs with POSIX signals: Linux programs only";
    // The generator writes the months a run on this date exports.
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    years_ = {std::to_string(t.tm_year + 1900 - 1)};
    if (t.tm_mon > 0) years_.push_back(std::to_string(t.tm_year + 1900));
    std::string command;
    ASSERT_EQ(generate_base_folder("S", base_, command), 0) << command;
  }

  // A complete run; returns its duration.
  Clock::duration run_to_end() {
    const auto start = Clock::now();
    pid_t pid = start_tarvek2(base_, err_);
    std::optional<int> ws = wait_for(pid, std::chrono::minutes(5));
    const auto took = Clock::now() - start;
    EXPECT_TRUE(ws && WIFEXITED(*ws) && WEXITSTATUS(*ws) == 0) << "the completing run failed: " << read_file(err_);
    return took;
  }

  // After a kill, a month's XML file is either absent or the whole document.
  void expect_only_whole_documents(const std::map<std::string, std::string>& reference) {
    for (const auto& [rel, text] : export_tree(base_)) {
      if (fs::path(rel).extension() != ".xml") continue;
      auto want = reference.find(rel);
      if (want == reference.end())
        ADD_FAILURE() << rel << " is no file of a complete run";
      else
        EXPECT_TRUE(text == want->second) << rel << " is incomplete or differs (" << text.size() << " of "
                                          << want->second.size() << " bytes)";
    }
  }

  // After a kill: only whole documents, then a complete run gives the tree
  // of an uninterrupted one. Returns the temporary files the kill left.
  std::size_t expect_recovery(const std::map<std::string, std::string>& reference) {
    expect_only_whole_documents(reference);
    const std::size_t left_over = temporary_files(base_);
    run_to_end();
    EXPECT_EQ(difference(export_tree(base_), reference), "")
        << "the Export tree differs from that of an uninterrupted run";
    return left_over;
  }

  // Starts a run and kills it when the `month`th XML file appears; `seen`:
  // the XML files that appeared.
  void kill_at_xml_file(int month, int& seen) {
    int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const std::string& year : years_) {
      fs::create_directories(base_ / "Export" / year);
      ASSERT_GE(::inotify_add_watch(watch, (base_ / "Export" / year).c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    }
    pid_t pid = start_tarvek2(base_, err_);
    bool reaped = false;
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    alignas(inotify_event) char buffer[8192];
    while (seen < month && Clock::now() < deadline) {
      pollfd p{watch, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
          reaped = true;
          break;
        }
        continue;
      }
      ssize_t n = ::read(watch, buffer, sizeof buffer);
      for (ssize_t off = 0; off < n && seen < month;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buffer + off);
        const std::string name = ev->len ? ev->name : "";
        if (name.rfind("export_", 0) == 0 && fs::path(name).extension() == ".xml" && ++seen == month)
          ::kill(pid, SIGKILL);
        off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      }
    }
    ::close(watch);
    if (!reaped) {
      if (seen < month) ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  ScratchFolder sandbox_;
  const fs::path base_ = sandbox_ / "base", err_ = sandbox_ / "stderr";
  std::vector<std::string> years_;
};

TEST_F(Crash, KilledRunsLeaveNothingTheNextRunDoesNotRedo) {
  const Clock::duration full = run_to_end();
  const std::map<std::string, std::string> reference = export_tree(base_);
  ASSERT_EQ(std::count_if(reference.begin(), reference.end(),
                          [](const auto& f) { return fs::path(f.first).extension() == ".xml"; }),
            12)
      << "the generated folder should give twelve months";

  // Each kill costs about one run, and two more follow below: as many kills
  // as fit in about sixteen seconds, so that a slow build (sanitizers) does
  // fewer of them and the test stays within a minute.
  const double seconds = std::chrono::duration<double>(full).count();
  const int kills = std::clamp(static_cast<int>(16.0 / std::max(seconds, 0.01)) - 2, 1, 16);
  std::size_t left_over = 0;

  for (int k = 1; k <= kills; ++k) {
    const auto at = std::chrono::duration_cast<std::chrono::microseconds>(full * k / (kills + 1));
    SCOPED_TRACE("killed after " + std::to_string(at.count()) + " us of " +
                 std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(full).count()));
    fs::remove_all(base_ / "Export");
    pid_t pid = start_tarvek2(base_, err_);
    if (wait_for(pid, std::chrono::duration_cast<std::chrono::milliseconds>(at))) continue;  // ended before
    left_over += expect_recovery(reference);
  }

  // The most exposed instant: a month's XML file marks it done, so whatever
  // the month writes after it must not be lost when the run dies right there.
  for (int month : {1, 7}) {
    SCOPED_TRACE("killed when XML file " + std::to_string(month) + " appeared");
    fs::remove_all(base_ / "Export");
    int seen = 0;
    ASSERT_NO_FATAL_FAILURE(kill_at_xml_file(month, seen));
    ASSERT_EQ(seen, month) << "the run wrote fewer XML files than expected";
    left_over += expect_recovery(reference);
  }

  // Temporary files of killed runs do not count as months (the tree above
  // leaves them out and still matches); report how many stay behind.
  RecordProperty("temporary_files_left_by_kills", static_cast<int>(left_over));
  std::printf("[   info   ] %d kills in a run of %.2f s, %zu temporary files left behind\n", kills + 2, seconds,
              left_over);
}

}  // namespace
}  // namespace tarvek::testing
