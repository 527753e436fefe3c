// Overlapping runs: a scheduled run may start while the last one still works,
// or two operators start the batch at once. Two runs started together on one
// generated base folder must both exit 0 and leave an Export tree
// byte-identical to that of a single run (the extraction stamp of the XML
// header masked, since it comes from the clock), with no temporary file left.
// The same holds for two batch runs over customer folders. A run that waits
// for the other says so once on standard error, naming the folder, and
// nothing else.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "export/folder_lock.h"
#include "program_runs.h"

namespace tarvek::testing {
namespace {

// The Export trees of all base folders, keyed by folder.
using Trees = std::map<std::string, std::map<std::string, std::string>>;

struct Case {
  const char* name;
  const char* program;
  const char* size;                    // of each generated base folder
  std::vector<std::string> customers;  // empty: the working directory is the base folder
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Overlap : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (GetParam().customers.empty()) bases_ = {root_};
    for (const std::string& c : GetParam().customers) bases_.push_back(root_ / "quillor" / "Kunden" / c);
    for (const fs::path& base : bases_) {
      std::string command;
      ASSERT_EQ(generate_base_folder(GetParam().size, base, command), 0) << command;
    }
  }

  Trees trees() const {
    Trees out;
    for (const fs::path& base : bases_) out[base.string()] = export_tree(base);
    return out;
  }
  void remove_exports() const {
    for (const fs::path& base : bases_) fs::remove_all(base / "Export");
  }
  pid_t start(int run) const {
    const std::string tag = std::to_string(run);
    return start_program(Program{GetParam().program, {}, root_, {}}, sandbox_ / ("stdout" + tag),
                         sandbox_ / ("stderr" + tag));
  }
  std::string error_output(int run) const { return read_file(sandbox_ / ("stderr" + std::to_string(run))); }
  // The lines a run that waited for the other may have written: one per
  // base folder it waited for.
  std::set<std::string> waiting_lines() const {
    const std::string program = fs::path(GetParam().program).filename().string();
    std::set<std::string> out;
    for (const fs::path& base : bases_)
      out.insert(program + ": waiting for the run that holds " + shown_working_folder(base));
    return out;
  }

  ScratchFolder sandbox_;
  const fs::path root_ = sandbox_ / "root";
  std::vector<fs::path> bases_;
};

TEST_P(Overlap, TwoRunsStartedTogetherEndLikeOne) {
  pid_t single = start(0);
  ASSERT_TRUE(exited_cleanly(wait_for(single, std::chrono::minutes(5))))
      << error_output(0);
  const Trees reference = trees();
  for (const auto& [base, tree] : reference) ASSERT_FALSE(tree.empty()) << base << ": the single run wrote nothing";

  // The second run starts at once or a little later, so that it meets the
  // first at different points of its work.
  for (int delay_ms : {0, 5, 20}) {
    SCOPED_TRACE("second run started " + std::to_string(delay_ms) + " ms after the first");
    remove_exports();
    pid_t first = start(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    pid_t second = start(2);
    std::optional<int> first_status = wait_for(first, std::chrono::minutes(5));
    std::optional<int> second_status = wait_for(second, std::chrono::minutes(5));
    EXPECT_TRUE(exited_cleanly(first_status)) << error_output(1);
    EXPECT_TRUE(exited_cleanly(second_status)) << error_output(2);
    for (int run : {1, 2}) {
      const std::string err = error_output(run);
      for (std::size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_TRUE(waiting_lines().count(err.substr(at, end - at))) << "run " << run << ": " << err;
      EXPECT_TRUE(err.empty() || err.back() == '\n') << err;
    }
    const Trees got = trees();
    for (const auto& [base, tree] : reference) {
      EXPECT_EQ(difference(got.at(base), tree), "") << base;
      EXPECT_EQ(temporary_files(base), 0u) << base;
    }
  }
}

// The second run meets a lock held for a while: it says so once, after a
// second, and goes on as soon as the lock is free. A lock held shortly is
// not mentioned. The test holds the lock as the Linux programs do; the
// Windows programs lock a file that Wine keeps, so there the overlapping
// runs above show the message.
TEST_P(Overlap, ARunThatWaitsForTheLockSaysSoOnce) {
  if (windows_programs()) GTEST_SKIP() << "the Windows programs' lock is held by Wine";
  for (const auto held : {std::chrono::milliseconds(200), std::chrono::milliseconds(2500)}) {
    SCOPED_TRACE("lock held for " + std::to_string(held.count()) + " ms");
    remove_exports();
    std::vector<std::unique_ptr<FolderLock>> locks;
    for (const fs::path& base : bases_) locks.push_back(std::make_unique<FolderLock>(base.string()));
    pid_t run = start(1);
    std::this_thread::sleep_for(held);
    const std::string while_held = error_output(1);
    locks.clear();
    EXPECT_TRUE(exited_cleanly(wait_for(run, std::chrono::minutes(5)))) << error_output(1);
    if (held < std::chrono::milliseconds(1000)) {
      EXPECT_EQ(error_output(1), "");
    } else {
      // One line, naming the folder the run came to first.
      ASSERT_FALSE(while_held.empty());
      EXPECT_EQ(while_held.find('\n'), while_held.size() - 1) << while_held;
      EXPECT_TRUE(waiting_lines().count(while_held.substr(0, while_held.size() - 1))) << while_held;
      EXPECT_EQ(error_output(1), while_held);
    }
    for (const fs::path& base : bases_) EXPECT_FALSE(export_tree(base).empty()) << base;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Overlap,
                         ::testing::Values(Case{"OneBaseFolder", TARVEK2_BINARY, "S", {}},
                                           Case{"BatchOfTwoCustomers", TARVEK_BINARY, "tiny", {"kunde_a", "kunde_b"}}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvek::testing
