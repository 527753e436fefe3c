// Writing a base folder's months can fail at any call to the file system:
// a full disk, a folder taken away, a flush the disk refuses. Wherever it
// fails, the run must end with one clean error that names the file, leave no
// month's XML file without the files beside it and no half-written file in
// place, and the next run must make the tree whole, as if nothing had
// happened. A golden base folder is exported once undisturbed, counting its
// calls to the file system, then once per call with that call failing, each
// time followed by an undisturbed run. Its first eight months are left done,
// so that a run writes four (across the turn of the year) and the test takes
// seconds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "export/clock.h"
#include "export/tarvek.h"
#include "faulty_file_system.h"
#include "output/atomic_file.h"
#include "platform/folder.h"
#include "table/error.h"
#include "test_support.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFileSystem;
using testing::FileCall;
using testing::FileCallRecord;

// Relative path below Export -> bytes.
using Tree = std::map<std::string, std::string>;

// The golden folder's twelve months up to 2024-03 hold months with and
// without data; the clock is fixed, so the XML files come out the same each
// time, extraction stamp included.
const Clock kClock = fixed_clock(2024, 4, 5, 9, 7, 2);
const std::string kFirstMonthWritten = "2023-12";

bool is_temporary(const std::string& rel) {
  return fs::path(rel).filename().string().rfind(kTemporaryPrefix, 0) == 0;
}

Tree export_tree(const fs::path& base) {
  Tree tree;
  const fs::path root = base / "Export";
  const std::size_t skip = root.generic_string().size() + 1;
  if (!fs::exists(root)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) tree[e.path().generic_string().substr(skip)] = testing::read_file(e.path());
  return tree;
}

// The month a file of the tree is of: "2023-06" of ".../protokoll_2023-06.log".
std::string month_of(const std::string& rel) {
  const std::string stem = fs::path(rel).stem().string();
  return stem.size() < 7 ? std::string() : stem.substr(stem.size() - 7);
}

// Takes the files of `first_month` and later out of the tree of an
// undisturbed run, so that they are the ones the next run writes.
void undo_months_from(const fs::path& base, const Tree& reference, const std::string& first_month) {
  for (const auto& [rel, bytes] : reference) {
    const std::string month = month_of(rel);
    if (month < first_month) continue;
    fs::remove(base / "Export" / rel);
    // A year that begins after first_month goes with its folders.
    if (month.substr(0, 4) > first_month.substr(0, 4)) fs::remove_all(base / "Export" / month.substr(0, 4));
  }
}

// The message of the Error the export on `files` throws, or nullopt.
std::optional<std::string> export_on(const fs::path& base, platform::FileSystem* files) {
  try {
    TARVEK run(base.string(), kClock, {}, files);
    run.export_all_periods();
  } catch (const Error& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// A failure of these the run deals with and goes on: a refused flush of the
// whole file system (each file is flushed on its own then), a folder it
// cannot search for a killed run's files, the writes past the page cache
// ended again when a file is done.
bool tolerated(FileCall call) {
  return call == FileCall::kFlushFileSystem || call == FileCall::kList || call == FileCall::kEndPastCache ||
         call == FileCall::kRemove;
}

// The path with each backslash turned into "/": Windows may name a file either way.
std::string forward(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The error names what failed: the file or folder called on, or, for a
// temporary file, the file it was to become, in the same folder.
void expect_clean_error(const std::string& message, const FileCallRecord& failed) {
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  const std::string reason = ": " + FaultyFileSystem::injected().reason();
  EXPECT_TRUE(message.size() > reason.size() && message.substr(message.size() - reason.size()) == reason) << message;
  const std::string named = forward(message.substr(0, message.find(": cannot ")));
  if (is_temporary(failed.path))
    EXPECT_EQ(platform::folder_part(named), platform::folder_part(forward(failed.path))) << message;
  else
    EXPECT_EQ(named, forward(failed.path)) << message;
}

// What a failed run leaves: no temporary file; every file in place but a
// protocol log (written entry by entry) is whole; a month whose XML file
// exists has all its files as an undisturbed run makes them.
void expect_no_month_half_done(const Tree& left, const Tree& reference) {
  for (const auto& [rel, bytes] : left) {
    EXPECT_FALSE(is_temporary(rel)) << rel << " left behind";
    const auto want = reference.find(rel);
    if (want == reference.end()) {
      if (!is_temporary(rel)) ADD_FAILURE() << rel << " is no file of an undisturbed run";
    } else if (rel.find("/protokoll_") == std::string::npos) {
      EXPECT_TRUE(bytes == want->second) << rel << " is in place but not whole";
    }
    if (fs::path(rel).extension() != ".xml") continue;
    for (const auto& [ref_rel, ref_bytes] : reference) {
      if (month_of(ref_rel) != month_of(rel)) continue;
      const auto got = left.find(ref_rel);
      EXPECT_TRUE(got != left.end() && got->second == ref_bytes) << rel << " exists without " << ref_rel << " whole";
    }
  }
}

TEST(FaultInjection, EveryFailingCallOfAnExportEndsCleanAndTheNextRunMakesTheTreeWhole) {
  testing::ScratchFolder scratch;
  const fs::path base = scratch.path();
  fs::copy(fs::path(TARVEK_TEST_DATA) / "e2e_open_year" / "data", base / "data", fs::copy_options::recursive);

  FaultyFileSystem whole_run;
  ASSERT_EQ(export_on(base, &whole_run), std::nullopt);
  const Tree reference = export_tree(base);
  undo_months_from(base, reference, kFirstMonthWritten);
  FaultyFileSystem counting;
  ASSERT_EQ(export_on(base, &counting), std::nullopt);
  ASSERT_TRUE(export_tree(base) == reference);
  const std::vector<FileCallRecord> calls = counting.calls();
  std::set<FileCall> kinds;
  for (const FileCallRecord& c : calls) kinds.insert(c.call);
  // The sweep is only as good as the calls it covers.
  for (FileCall call : {FileCall::kCreate, FileCall::kWrite, FileCall::kFlush, FileCall::kFlushFileSystem,
                        FileCall::kClose, FileCall::kRename, FileCall::kCreateFolders, FileCall::kSyncFolder})
    EXPECT_TRUE(kinds.count(call)) << "no " << testing::call_name(call) << " call to fail";
  std::size_t xml_files = 0;
  for (const auto& [rel, bytes] : reference)
    xml_files += fs::path(rel).extension() == ".xml" && month_of(rel) >= kFirstMonthWritten;
  ASSERT_EQ(xml_files, 4u) << "the golden folder should give a file for each month written";
  ::testing::Test::RecordProperty("calls", static_cast<int>(calls.size()));

  int failed_runs = 0;
  for (std::size_t n = 0; n < calls.size(); ++n) {
    const FileCallRecord& failing = calls[n];
    SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls.size()) + " failed: " +
                 std::string(testing::call_name(failing.call)) + " " + failing.path);
    undo_months_from(base, reference, kFirstMonthWritten);
    FaultyFileSystem faulty(n);
    const std::optional<std::string> error = export_on(base, &faulty);
    ASSERT_GT(faulty.calls().size(), n) << "the run did not get as far as the call";
    ASSERT_EQ(faulty.calls()[n].path, failing.path) << "the run made other calls than the undisturbed one";
    if (error) {
      ++failed_runs;
      expect_clean_error(*error, failing);
      expect_no_month_half_done(export_tree(base), reference);
    } else {
      EXPECT_TRUE(tolerated(failing.call)) << "the failure went unreported";
      EXPECT_TRUE(export_tree(base) == reference) << "a failure the run went on after changed its files";
    }

    FaultyFileSystem undisturbed;
    EXPECT_EQ(export_on(base, &undisturbed), std::nullopt);
    EXPECT_TRUE(export_tree(base) == reference) << "the next run did not make the tree whole";
  }
  ::testing::Test::RecordProperty("failed_runs", failed_runs);
}

}  // namespace
}  // namespace tarvek
