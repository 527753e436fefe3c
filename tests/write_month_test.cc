// Carrying out a month's plan: the files of the month reach the disk before
// the XML file, the month's done mark, is put in place; a month that fails
// still has the files staged before its failure in place, never its XML file;
// a killed run's temporary files go when the month's folders are prepared.
// The month is worked out from a golden base folder and written through a
// file system that records (or fails) its calls.
#include "export/write_month.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

const Clock kClock = fixed_clock(2024, 4, 5, 9, 7, 2);

// Copies the golden folder's inputs into `base`; true.
bool copy_inputs(const fs::path& base) {
  fs::copy(fs::path(TARVEK_TEST_DATA) / "e2e_open_year" / "data", base / "data", fs::copy_options::recursive);
  return true;
}

// Each test runs with the XML document made after the other files (a run
// of one thread) and beside them on a thread of its own.
class WriteMonth : public ::testing::TestWithParam<bool> {
 protected:

  // March 2024 of the golden folder, worked out, its folders to be prepared.
  MonthPlan march() {
    MonthPlan plan = run_.work_out_month(Period{2024, 3});
    plan.prepare_folders = true;
    plan.document_beside = GetParam();
    return plan;
  }

  testing::ScratchFolder scratch_;
  const bool copied_ = copy_inputs(scratch_.path());  // before the run lists them
  TARVEK run_{scratch_.path().string(), kClock};
  platform::RealFileSystem run_files_;
};

// The number of the first call of `call` on `path` at or after `from`, or
// the number of calls when there is none.
std::size_t find_call(const std::vector<FileCallRecord>& calls, FileCall call, const std::string& path,
                      std::size_t from = 0) {
  for (std::size_t i = from; i < calls.size(); ++i)
    if (calls[i].call == call && calls[i].path == path) return i;
  return calls.size();
}

TEST_P(WriteMonth, TheXmlFileIsPutInPlaceLastAfterTheOthersAreDurable) {
  FaultyFileSystem recording;
  MonthOutput out(recording);
  MonthPlan plan = march();
  const PeriodFiles files = plan.files;
  ASSERT_EQ(write_month(plan, out, kClock), files.xml);
  const std::vector<FileCallRecord> calls = recording.calls();

  const std::size_t info_synced = find_call(calls, FileCall::kSyncFolder, files.info_dir);
  const std::size_t year_synced = find_call(calls, FileCall::kSyncFolder, files.year_dir);
  const std::size_t xml_renamed = find_call(calls, FileCall::kRename, files.xml);
  ASSERT_LT(xml_renamed, calls.size());
  EXPECT_LT(info_synced, xml_renamed);
  EXPECT_LT(year_synced, xml_renamed);
  EXPECT_EQ(find_call(calls, FileCall::kSyncFolder, files.year_dir, xml_renamed), calls.size() - 1)
      << "the year folder is synced once the XML file is in place, and that is the month's last call";

  std::vector<std::string> renamed;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].call != FileCall::kRename) continue;
    renamed.push_back(calls[i].path);
    // Its bytes reached the disk in between: the file flushed, or the file
    // system it is on (each file on its own where that is refused).
    const std::size_t created = find_call(calls, FileCall::kCreate, calls[i].from);
    bool flushed = false;
    for (std::size_t j = created; j < i; ++j)
      flushed |= calls[j].call == FileCall::kFlushFileSystem ||
                 (calls[j].call == FileCall::kFlush && calls[j].path == calls[i].from);
    EXPECT_TRUE(created < i && flushed) << calls[i].path << " renamed before its bytes reached the disk";
    if (i != xml_renamed) {
      EXPECT_LT(i, std::min(info_synced, year_synced)) << calls[i].path;
    }
  }
  EXPECT_EQ(renamed, (std::vector<std::string>{files.debug, files.invalid, files.csv_copy, files.ignored, files.xml}));
}

// A month that fails after its reports were staged: they are put in place,
// and the month's own failure is the one reported, even when putting them in
// place fails too (then the files from that one on are not in place, and
// their temporary files are gone); the XML file is not written.
TEST_P(WriteMonth, AFailingMonthPutsItsStagedFilesInPlaceButNoXmlFile) {
  // The month fails after its last step; the steps' calls come as they would.
  auto write_failing = [&](FaultyFileSystem& files) {
    fs::remove_all(scratch_ / "Export");
    MonthPlan plan = march();
    plan.failure = std::make_exception_ptr(Error("the month's own failure"));
    MonthOutput out(files);
    return testing::error_of([&] { write_month(plan, out, kClock); });
  };
  FaultyFileSystem counting;
  EXPECT_EQ(write_failing(counting), "the month's own failure");
  const PeriodFiles files = march().files;
  const std::size_t invalid_renamed = find_call(counting.calls(), FileCall::kRename, files.invalid);
  ASSERT_LT(invalid_renamed, counting.calls().size());

  for (const bool rename_fails : {false, true}) {
    SCOPED_TRACE(rename_fails ? "the second rename fails" : "the renames succeed");
    FaultyFileSystem faulty(rename_fails ? std::optional<std::size_t>(invalid_renamed) : std::nullopt);
    EXPECT_EQ(write_failing(faulty), "the month's own failure");
    EXPECT_TRUE(fs::exists(files.protocol_log));
    EXPECT_TRUE(fs::exists(files.debug));
    for (const std::string& later : {files.invalid, files.csv_copy, files.ignored})
      EXPECT_EQ(fs::exists(later), !rename_fails) << later;
    EXPECT_FALSE(fs::exists(files.xml));
    const std::size_t year_files = testing::entries(files.year_dir), info_files = testing::entries(files.info_dir);
    EXPECT_EQ(year_files + info_files, rename_fails ? 3u : 6u) << "a temporary file is left";
  }
}

// A killed run leaves temporary files in the month's folders: preparing the
// folders removes them, and nothing else.
TEST_P(WriteMonth, PreparingTheFoldersRemovesAKilledRunsTemporaryFiles) {
  MonthPlan plan = march();
  const PeriodFiles files = plan.files;
  const std::string stale = std::string(kTemporaryPrefix) + "99999-0";
  for (const std::string& folder : {files.year_dir + "/", files.info_dir}) {
    testing::write_file(folder + stale, "left by a killed run");
    testing::write_file(folder + "notes.txt", "the dealer's own");
  }
  MonthOutput out(run_files_);
  ASSERT_EQ(write_month(plan, out, kClock), files.xml);
  for (const std::string& folder : {files.year_dir + "/", files.info_dir}) {
    EXPECT_FALSE(fs::exists(folder + stale)) << folder;
    EXPECT_TRUE(fs::exists(folder + "notes.txt")) << folder;
  }
  EXPECT_EQ(testing::entries(files.year_dir), 4u);  // the XML file, the CSV copy, info/, notes.txt
  EXPECT_EQ(testing::entries(files.info_dir), 5u);  // four reports, notes.txt
}

// The document fails as it is made (a make text the XML cannot hold): the
// other files are in place, the XML file is not, no temporary file is left,
// and the error names the translation file.
TEST_P(WriteMonth, ADocumentThatCannotBeMadeLeavesTheOtherFilesInPlace) {
  MonthPlan plan = march();
  ASSERT_TRUE(plan.document && !plan.document->makes.empty());
  plan.document->makes[0].make += '\x01';
  const PeriodFiles files = plan.files;
  MonthOutput out(run_files_);
  const std::string error = testing::error_of([&] { write_month(plan, out, kClock); });
  EXPECT_NE(error.find("control character"), std::string::npos) << error;
  EXPECT_NE(error.find(platform::shown_path(plan.document->translation_file)), std::string::npos) << error;
  for (const std::string& written : {files.protocol_log, files.debug, files.invalid, files.csv_copy, files.ignored})
    EXPECT_TRUE(fs::exists(written)) << written;
  EXPECT_FALSE(fs::exists(files.xml));
  EXPECT_EQ(testing::entries(files.year_dir), 2u);  // the CSV copy, info/
  EXPECT_EQ(testing::entries(files.info_dir), 4u);  // the log and three reports
}

INSTANTIATE_TEST_SUITE_P(Document, WriteMonth, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Beside" : "AfterTheOthers";
                         });

}  // namespace
}  // namespace tarvek
