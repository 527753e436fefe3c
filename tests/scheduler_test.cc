/*
 * Checks which months get exported, under a fixed clock and in scratch folders, so that no result
 * depends on the day of the run. The clock decides the twelve periods; for each of them the file
 * at the period's XML path tells whether the month is done. Several tests therefore create these
 * files by hand from trailing_periods and export_filename_for_period, then start
 * export_all_periods or tarvek_main and judge the run by its output and by the folders and logs it
 * left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "driver/folder_layout.h"
#include "driver/tarvek.h"
#include "table/error.h"

namespace fs = std::filesystem;

namespace tarvek {
namespace {

// The base folder is a path that need not exist: the periods must follow from the clock alone.
// Joining year and month as "2023-01" lets a whole list be compared at once, its order included.
std::vector<std::string> periods_on(int year, int month) {
  TARVEK run("/nonexistent", fixed_clock(year, month, 15));
  std::vector<std::string> out;
  for (const auto& [y, m] : run.trailing_periods()) out.push_back(y + "-" + m);
  return out;
}

TEST(Scheduler, TrailingTwelveMonthsOldestFirst) {
  // The clock's own month is left out, so January yields exactly the previous calendar year.
  EXPECT_EQ(periods_on(2024, 1),
            (std::vector<std::string>{"2023-01", "2023-02", "2023-03", "2023-04", "2023-05", "2023-06", "2023-07",
                                      "2023-08", "2023-09", "2023-10", "2023-11", "2023-12"}));
  EXPECT_EQ(periods_on(2024, 3),
            (std::vector<std::string>{"2023-03", "2023-04", "2023-05", "2023-06", "2023-07", "2023-08", "2023-09",
                                      "2023-10", "2023-11", "2023-12", "2024-01", "2024-02"}));
  // December starts in the December before: the window is 2025-12 to 2026-11, and 2026-12 itself
  // is missing.
  EXPECT_EQ(periods_on(2026, 12),
            (std::vector<std::string>{"2025-12", "2026-01", "2026-02", "2026-03", "2026-04", "2026-05", "2026-06",
                                      "2026-07", "2026-08", "2026-09", "2026-10", "2026-11"}));
}

class SchedulerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("tarvek_sched_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left; a leftover export file would
    // make a month look done.
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path base_;
};

TEST_F(SchedulerRun, BaseFolderWithoutDataFailsAtItsFirstMissingMonth) {
  // Months up to 2023-05 exist (one as a folder), so 2023-06 is the first to export.
  for (int m = 3; m <= 5; ++m) {
    fs::create_directories(base_ / "Export/2023");
    std::ofstream(base_ / ("Export/2023/export_2023-0" + std::to_string(m) + ".xml")) << "x";
  }
  // The file has to go first, because a folder cannot be created where a regular file stands.
  fs::remove(base_ / "Export/2023/export_2023-04.xml");
  fs::create_directories(base_ / "Export/2023/export_2023-04.xml");
  TARVEK run(base_.string(), fixed_clock(2024, 3, 15));
  try {
    run.export_all_periods();
    FAIL() << "no error";
  } catch (const Error& e) {
    // The scratch folder holds no data folder, so the export stops at the account translation, and
    // the message must name that file.
    EXPECT_NE(std::string(e.what()).find("Kontenrahmen_uebersetzt.csv"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::is_directory(base_ / "Export/2023/info"));
  EXPECT_TRUE(fs::exists(base_ / "Export/2023/info/protokoll_2023-06.log"));
  // The log is created before the inputs are read, so the failed month leaves it behind with no
  // entry.
  EXPECT_EQ(fs::file_size(base_ / "Export/2023/info/protokoll_2023-06.log"), 0u);
  EXPECT_FALSE(fs::exists(base_ / "Export/2023/info/protokoll_2023-05.log"));
  // The error ends the whole run: July is not tried after June, and 2024, whose January and
  // February belong to the window, gets no folder.
  EXPECT_FALSE(fs::exists(base_ / "Export/2023/info/protokoll_2023-07.log"));
  EXPECT_FALSE(fs::exists(base_ / "Export/2024"));
}

TEST_F(SchedulerRun, AllMonthsDoneCreatesNothing) {
  TARVEK run(base_.string(), fixed_clock(2024, 1, 2));
  // In January 2024 all twelve periods lie in 2023, so one year folder is enough. An ofstream
  // creates no folders and would fail here without a word.
  fs::create_directories(base_ / "Export/2023");
  for (const auto& [y, m] : run.trailing_periods()) std::ofstream(run.export_filename_for_period(y, m)) << "x";
  run.export_all_periods();
  EXPECT_FALSE(fs::exists(base_ / "Export/2023/info"));
}

TEST_F(SchedulerRun, BatchPrintsEveryCustomerFolderAndSkipsFiles) {
  fs::create_directories(base_ / "quillor/Kunden/kunde_a/Export/2023");
  std::ofstream(base_ / "quillor/Kunden/notes.txt") << "x";
  // The probe serves only to name the files. It needs the same clock as the batch below, or a
  // month would stay open and be exported without inputs.
  TARVEK probe((base_ / "quillor/Kunden/kunde_a").string(), fixed_clock(2024, 1, 2));
  for (const auto& [y, m] : probe.trailing_periods()) std::ofstream(probe.export_filename_for_period(y, m)) << "x";
  std::ostringstream out;
  tarvek_main(base_.string(), out, fixed_clock(2024, 1, 2));
  EXPECT_EQ(out.str(), "kunde_a\n");
}

TEST_F(SchedulerRun, CustomerPathThatIsAFileExportsNothing) {
  fs::create_directories(base_ / "quillor");
  // A regular file stands where the customer folders are looked for; the batch must end without an
  // exception and print nothing.
  std::ofstream(base_ / "quillor/Kunden") << "x";
  std::ostringstream out;
  tarvek_main(base_.string(), out, fixed_clock(2024, 1, 2));
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(fs::exists(base_ / "Export"));
}

TEST(RunObject, PathsOfAPeriod) {
  TARVEK run("/base", fixed_clock(2024, 1, 2));
  EXPECT_EQ(run.account_translation, "/base/data/Kontenrahmen_uebersetzt.csv");
  EXPECT_EQ(run.first_month_of_financial_year, "01");
  EXPECT_EQ(run.export_filename_for_period("2023", "04"), "/base/Export/2023/export_2023-04.xml");
  // period_files derives the paths from base and period without a run object. The info folder ends
  // in a slash, and the names of log and report follow it directly.
  const PeriodFiles f = period_files("/base", Period{"2023", "04"});
  EXPECT_EQ(f.csv_copy, "/base/Export/2023/export_2023-04.csv");
  EXPECT_EQ(f.info_dir, "/base/Export/2023/info/");
  EXPECT_EQ(f.protocol_log, "/base/Export/2023/info/protokoll_2023-04.log");
  EXPECT_EQ(f.ignored, "/base/Export/2023/info/ignoriert_2023-04.csv");
}

}  // namespace
}  // namespace tarvek
