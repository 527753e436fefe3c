// Customer folders exported several at once: started in the batch's order,
// never more at once than asked, and after a failure either no new folder
// (the ones running finish) or, going on, every folder with each failure
// reported as it happens; the failures come back in the batch's order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "export/folder_jobs.h"

namespace tarvek {
namespace {

struct Recorder {
  std::mutex mutex;
  std::vector<std::string> started, exported, reported;
  std::atomic<int> running{0}, most{0};
};

// Folders named "bad..." fail; "slow..." take a while.
FolderJobs jobs_of(Recorder& r, std::size_t jobs, bool keep_going) {
  FolderJobs how;
  how.jobs = jobs;
  how.keep_going = keep_going;
  how.started = [&r](const std::string& name) { r.started.push_back(name); };
  how.export_folder = [&r](const std::string& name) {
    const int now = ++r.running;
    for (int seen = r.most; now > seen && !r.most.compare_exchange_weak(seen, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(name.rfind("slow", 0) == 0 ? 300 : 10));
    --r.running;
    if (name.rfind("bad", 0) == 0) throw std::runtime_error(name + " failed");
    std::lock_guard<std::mutex> lock(r.mutex);
    r.exported.push_back(name);
  };
  how.failed = [&r](const std::string& name, const std::exception_ptr&) { r.reported.push_back(name); };
  return how;
}

std::vector<std::string> names_of(const std::vector<FolderFailure>& failures) {
  std::vector<std::string> out;
  for (const FolderFailure& f : failures) out.push_back(f.name);
  return out;
}

TEST(FolderJobs, StartsInOrderAndNeverMoreAtOnceThanAsked) {
  const std::vector<std::string> names = {"a", "slow_b", "c", "d", "slow_e", "f", "g"};
  for (std::size_t jobs : {1u, 2u, 3u}) {
    SCOPED_TRACE(jobs);
    Recorder r;
    EXPECT_TRUE(run_folder_jobs(names, jobs_of(r, jobs, false)).empty());
    EXPECT_EQ(r.started, names);
    EXPECT_EQ(r.exported.size(), names.size());
    EXPECT_LE(r.most, static_cast<int>(jobs));
  }
}

TEST(FolderJobs, WithoutKeepGoingNoFolderStartsAfterTheFirstFailure) {
  // "slow_a" still runs when "bad_b" fails: it finishes, and "c" never starts.
  Recorder r;
  const std::vector<FolderFailure> failed = run_folder_jobs({"slow_a", "bad_b", "c", "d"}, jobs_of(r, 2, false));
  EXPECT_EQ(names_of(failed), std::vector<std::string>{"bad_b"});
  EXPECT_EQ(r.started, (std::vector<std::string>{"slow_a", "bad_b"}));
  EXPECT_EQ(r.exported, std::vector<std::string>{"slow_a"});
  EXPECT_TRUE(r.reported.empty());
}

TEST(FolderJobs, KeepGoingExportsEveryFolderAndReportsEachFailure) {
  Recorder r;
  const std::vector<std::string> names = {"slow_x", "a", "bad_y", "b", "bad_z"};
  const std::vector<FolderFailure> failed = run_folder_jobs(names, jobs_of(r, 3, true));
  EXPECT_EQ(names_of(failed), (std::vector<std::string>{"bad_y", "bad_z"}));
  EXPECT_EQ(r.started, names);
  EXPECT_EQ(r.reported.size(), 2u);
  EXPECT_EQ(r.exported.size(), 3u);
}

TEST(FolderJobs, FailuresComeBackInTheBatchOrder) {
  // "bad_slow" fails after "bad_quick", which comes after it in the batch.
  Recorder r;
  FolderJobs how = jobs_of(r, 2, true);
  const auto inner = how.export_folder;
  how.export_folder = [inner](const std::string& name) {
    if (name == "bad_slow") std::this_thread::sleep_for(std::chrono::milliseconds(100));
    inner(name);
  };
  const std::vector<FolderFailure> failed = run_folder_jobs({"bad_slow", "bad_quick"}, how);
  EXPECT_EQ(names_of(failed), (std::vector<std::string>{"bad_slow", "bad_quick"}));
  EXPECT_EQ(r.reported, (std::vector<std::string>{"bad_quick", "bad_slow"}));
}

}  // namespace
}  // namespace tarvek
