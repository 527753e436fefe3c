// The batch start sharing its customer folders out: --jobs (folders at once
// in one process), --shard (a share of the folders per run, for job runners)
// and --threads (threads that work months out) change how fast a batch goes,
// never what it leaves. On a generated root whose second folder in the
// batch's order fails, they leave the tree of one sequential run, print the
// names in the batch's order, and fail as it does; their mistakes are usage
// errors. The GNU parallel line of deploy/ runs here too, when parallel is
// installed.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "program_runs.h"

namespace tarvek::testing {
namespace {

// Every customer folder's Export tree, by folder name.
using Trees = std::map<std::string, std::map<std::string, std::string>>;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    out.push_back(text.substr(at, end - at));
  return out;
}

class BatchScale : public ::testing::Test {
 protected:
  // One root for the whole suite: six customers of size S, their inputs
  // hard-linked, generated once.
  static void SetUpTestSuite() {
    scratch_ = new ScratchFolder();
    const std::string command = "python3 '" + (kSourceDir / "bench" / "generate.py").string() +
                                "' --size S --customers 6 --link --date " + today() + " --out '" +
                                (scratch_->path() / "root").string() + "' > /dev/null";
    generated_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(generated_) << "the generator failed";
    fs::create_directories(capture_);
    order_ = batch_order();
    ASSERT_EQ(order_.size(), 6u);
    bad_ = order_[1];
    // The bad folder lacks its translation file: it fails at once.
    fs::remove(kunden() / bad_ / "data" / "Kontenrahmen_uebersetzt.csv");
  }
  void TearDown() override {
    clear_exports();
    if (!bad_.empty()) fs::copy_file(kunden() / order_[0] / "data" / "Kontenrahmen_uebersetzt.csv",
                                     kunden() / bad_ / "data" / "Kontenrahmen_uebersetzt.csv");
  }

  static fs::path root() { return scratch_->path() / "root"; }
  static fs::path kunden() { return root() / "quillor" / "Kunden"; }

  // The folders in the batch's order, as tarvek-status, which writes nothing, lists them.
  std::vector<std::string> batch_order() {
    const RunResult r = run({TARVEK_STATUS_BINARY, {"--json"}, root(), {}});
    std::vector<std::string> out;
    const nlohmann::json status = nlohmann::json::parse(r.out);
    for (const auto& f : status["folders"]) out.push_back(f["folder"]);
    return out;
  }
  RunResult run(const Program& p) { return run_program(p, capture_, std::chrono::minutes(5)); }
  RunResult tarvek(const std::vector<std::string>& args) { return run({TARVEK_BINARY, args, root(), {}}); }

  Trees trees() const {
    Trees out;
    for (const std::string& name : order_) out[name] = export_tree(kunden() / name);
    return out;
  }
  void clear_exports() const {
    for (const std::string& name : order_) fs::remove_all(kunden() / name / "Export");
  }
  // `all` with the trees of the folders not in `started` left empty.
  static Trees only(const Trees& all, const std::set<std::string>& started) {
    Trees out = all;
    for (auto& [name, tree] : out)
      if (!started.count(name)) tree.clear();
    return out;
  }

  static ScratchFolder* scratch_;
  static bool generated_;
  ScratchFolder capture_folder_;
  const fs::path capture_ = capture_folder_.path();
  std::vector<std::string> order_;
  std::string bad_;
};

ScratchFolder* BatchScale::scratch_ = nullptr;
bool BatchScale::generated_ = false;

TEST_F(BatchScale, KeepGoingJobsAndShardsLeaveTheTreeOfOneSequentialRun) {
  const RunResult sequential = tarvek({"--keep-going"});
  EXPECT_EQ(sequential.status, 1);
  EXPECT_EQ(lines_of(sequential.out), order_);
  const Trees reference = trees();
  for (const auto& [name, tree] : reference) EXPECT_FALSE(tree.empty()) << name;

  clear_exports();
  const RunResult jobs = tarvek({"--keep-going", "--jobs", "2"});
  EXPECT_EQ(jobs.status, 1);
  EXPECT_EQ(jobs.out, sequential.out);
  EXPECT_EQ(jobs.err, sequential.err);
  EXPECT_EQ(difference(trees()[bad_], reference.at(bad_)), "");
  EXPECT_TRUE(trees() == reference);

  clear_exports();
  std::multiset<std::string> printed;
  for (int k = 0; k < 4; ++k) {
    const RunResult shard = tarvek({"--keep-going", "--shard", std::to_string(k) + "/4"});
    const std::vector<std::string> names = lines_of(shard.out);
    printed.insert(names.begin(), names.end());
    // Each share keeps the batch's order.
    std::vector<std::string> in_order;
    for (const std::string& name : order_)
      if (std::count(names.begin(), names.end(), name)) in_order.push_back(name);
    EXPECT_EQ(names, in_order);
    const bool has_bad = std::count(names.begin(), names.end(), bad_) > 0;
    EXPECT_EQ(shard.status, has_bad ? 1 : 0) << shard.err;
  }
  EXPECT_EQ(printed, std::multiset<std::string>(order_.begin(), order_.end()));
  EXPECT_TRUE(trees() == reference);
}

TEST_F(BatchScale, WithoutKeepGoingNoFolderStartsAfterTheFailure) {
  const RunResult sequential = tarvek({});
  EXPECT_EQ(sequential.status, 1);
  EXPECT_EQ(lines_of(sequential.out), (std::vector<std::string>{order_[0], bad_}));
  EXPECT_EQ(lines_of(sequential.err).size(), 1u) << sequential.err;
  const Trees reference = trees();
  EXPECT_FALSE(reference.at(order_[0]).empty());
  EXPECT_TRUE(reference.at(order_[2]).empty());

  // The two first folders start together; the bad one fails within
  // milliseconds, long before the first is done, so no third one starts.
  clear_exports();
  const RunResult jobs = tarvek({"--jobs", "2"});
  EXPECT_EQ(jobs.status, 1);
  EXPECT_EQ(jobs.out, sequential.out);
  EXPECT_EQ(jobs.err, sequential.err);
  EXPECT_TRUE(trees() == reference);

  // Runs on shares know nothing of each other: each is a sequential run over
  // its share, which the bad folder ends only in its own.
  clear_exports();
  const RunResult full = tarvek({"--keep-going"});
  const Trees all = trees();
  clear_exports();
  std::set<std::string> started;
  for (int k = 0; k < 4; ++k) {
    const RunResult shard = tarvek({"--shard", std::to_string(k) + "/4"});
    for (const std::string& name : lines_of(shard.out)) started.insert(name);
    const std::vector<std::string> names = lines_of(shard.out);
    EXPECT_EQ(shard.status, std::count(names.begin(), names.end(), bad_) ? 1 : 0) << shard.err;
  }
  EXPECT_EQ(started.count(bad_), 1u);
  EXPECT_TRUE(trees() == only(all, started));
}

TEST_F(BatchScale, ThreadsChangeNoByte) {
  const fs::path base = kunden() / order_[0];
  std::map<std::string, std::string> want;
  for (const char* threads : {"1", "2", "5"}) {
    SCOPED_TRACE(std::string("--threads ") + threads);
    fs::remove_all(base / "Export");
    const RunResult r = run({TARVEK2_BINARY, {"--threads", threads}, base, {}});
    EXPECT_EQ(r.status, 0) << r.err;
    if (want.empty()) want = export_tree(base);
    else EXPECT_EQ(difference(export_tree(base), want), "");
  }
  EXPECT_EQ(std::count_if(want.begin(), want.end(), [](const auto& f) { return f.first.ends_with(".xml"); }), 12);
}

TEST_F(BatchScale, MistakesInTheNewOptionsAreUsageErrors) {
  struct Case {
    std::string binary;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string says;
  };
  const Case cases[] = {
      {TARVEK_BINARY, {"--jobs", "0"}, {}, "--jobs '0' is not a whole number from 1 to 1024"},
      {TARVEK_BINARY, {"--jobs=two"}, {}, "--jobs 'two' is not a whole number"},
      {TARVEK_BINARY, {"--jobs"}, {}, "--jobs needs a number of folders"},
      {TARVEK_BINARY, {"--jobs", "2", "--jobs", "3"}, {}, "--jobs given twice"},
      {TARVEK_BINARY, {"--threads", "-1"}, {}, "--threads '-1' is not a whole number"},
      {TARVEK_BINARY, {"--shard", "4/4"}, {}, "--shard 4/4: share 4 is not below the count 4"},
      {TARVEK_BINARY, {"--shard", "1"}, {}, "--shard '1' is not K/N"},
      {TARVEK_BINARY, {"--shard", "slurm"}, {}, "--shard slurm: SLURM_ARRAY_TASK_ID is not set"},
      {TARVEK_BINARY, {"--shard", "k8s"}, {"JOB_COMPLETION_INDEX=3", "TARVEK_SHARD_COUNT=3"},
       "--shard k8s: share 3 is not below the count 3"},
      {TARVEK2_BINARY, {"--threads", "0"}, {}, "--threads '0' is not a whole number from 1 to 1024"},
      {TARVEK2_BINARY, {"--jobs", "2"}, {}, "unknown option '--jobs'"},
      {TARVEK2_BINARY, {"--shard", "0/2"}, {}, "unknown option '--shard'"},
  };
  const std::set<std::string> before = paths_below(root());
  for (const Case& c : cases) {
    const std::string program = fs::path(c.binary).filename().string();
    SCOPED_TRACE(program + " " + (c.args.empty() ? "" : c.args[0]));
    const RunResult r = run({c.binary, c.args, root(), c.env});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind(program + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
  }
  EXPECT_EQ(paths_below(root()), before);
  const RunResult help = tarvek({"--help"});
  for (const char* option : {"--jobs N", "--threads N", "--shard K/N", "--keep-going"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// The README's one line for GNU parallel on one machine, as deploy/ keeps it.
TEST_F(BatchScale, TheGnuParallelLineExportsEveryFolder) {
  if (windows_programs()) GTEST_SKIP() << "GNU parallel runs the Linux programs";
  if (std::system("command -v parallel > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "GNU parallel is not installed (./test.sh installs it)";
  tarvek({"--keep-going"});
  const Trees reference = trees();
  clear_exports();
  // The programs just built come first on the path (a second PATH in the
  // environment would not reach parallel's own shells).
  const std::string bin = "TARVEK_TEST_BIN=" + fs::path(TARVEK_BINARY).parent_path().string();
  const std::string script = (kSourceDir / "deploy" / "parallel-one-machine.sh").string();
  Program line{"/bin/sh", {"-c", "PATH=\"$TARVEK_TEST_BIN:$PATH\" exec sh '" + script + "'"}, root(), {bin}};
  line.native = true;
  const RunResult r = run(line);
  // parallel's exit status is the number of runs that failed: the bad folder's share.
  EXPECT_EQ(r.status, 1) << r.err;
  std::vector<std::string> printed = lines_of(r.out);
  std::sort(printed.begin(), printed.end());
  std::vector<std::string> all = order_;
  std::sort(all.begin(), all.end());
  EXPECT_EQ(printed, all);
  EXPECT_TRUE(trees() == reference);
}

}  // namespace
}  // namespace tarvek::testing
