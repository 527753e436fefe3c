// The monthly run over a base folder and the batch start over the customer
// folders: which months are exported, and what a failing month leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/tarvek.h"
#include "table/error.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace tarvek {
namespace {

class SchedulerRun : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch_;
  const fs::path base_ = scratch_.path();
};

TEST_F(SchedulerRun, BaseFolderWithoutDataFailsAtItsFirstMissingMonth) {
  // Months up to 2023-05 exist (one as a folder), so 2023-06 is the first to export.
  for (int m = 3; m <= 5; ++m) {
    fs::create_directories(base_ / "Export/2023");
    std::ofstream(base_ / ("Export/2023/export_2023-0" + std::to_string(m) + ".xml")) << "x";
  }
  fs::remove(base_ / "Export/2023/export_2023-04.xml");
  fs::create_directories(base_ / "Export/2023/export_2023-04.xml");
  TARVEK run(base_.string(), fixed_clock(2024, 3, 15));
  try {
    run.export_all_periods();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Kontenrahmen_uebersetzt.csv"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::is_directory(base_ / "Export/2023/info"));
  EXPECT_TRUE(fs::exists(base_ / "Export/2023/info/protokoll_2023-06.log"));
  EXPECT_EQ(fs::file_size(base_ / "Export/2023/info/protokoll_2023-06.log"), 0u);
  EXPECT_FALSE(fs::exists(base_ / "Export/2023/info/protokoll_2023-05.log"));
  EXPECT_FALSE(fs::exists(base_ / "Export/2023/info/protokoll_2023-07.log"));
  EXPECT_FALSE(fs::exists(base_ / "Export/2024"));
}

TEST_F(SchedulerRun, AllMonthsDoneCreatesNothing) {
  TARVEK run(base_.string(), fixed_clock(2024, 1, 2));
  fs::create_directories(base_ / "Export/2023");
  for (const Period& p : run.trailing_periods()) std::ofstream(period_files(run.base_dir, p).xml) << "x";
  run.export_all_periods();
  EXPECT_FALSE(fs::exists(base_ / "Export/2023/info"));
}

TEST_F(SchedulerRun, BatchPrintsEveryCustomerFolderAndSkipsFiles) {
  fs::create_directories(base_ / "quillor/Kunden/kunde_a/Export/2023");
  std::ofstream(base_ / "quillor/Kunden/notes.txt") << "x";
  TARVEK probe((base_ / "quillor/Kunden/kunde_a").string(), fixed_clock(2024, 1, 2));
  for (const Period& p : probe.trailing_periods()) std::ofstream(period_files(probe.base_dir, p).xml) << "x";
  std::ostringstream out;
  tarvek_main(base_.string(), out, fixed_clock(2024, 1, 2));
  EXPECT_EQ(out.str(), "kunde_a\n");
}

TEST_F(SchedulerRun, CustomerPathThatIsAFileExportsNothing) {
  fs::create_directories(base_ / "quillor");
  std::ofstream(base_ / "quillor/Kunden") << "x";
  std::ostringstream out;
  tarvek_main(base_.string(), out, fixed_clock(2024, 1, 2));
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(fs::exists(base_ / "Export"));
}

}  // namespace
}  // namespace tarvek
