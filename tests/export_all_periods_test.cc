// The monthly run over a base folder and the batch start over the customer
// folders: which months are exported, and what a failing month leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/tarvek.h"
#include "export/thread_pool.h"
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

// With keep-going every failing customer folder is reported on its own line,
// the others are exported, and the batch's error names every failing folder,
// in the order they were visited.
TEST_F(SchedulerRun, KeepGoingNamesEveryFailingCustomerFolder) {
  const std::vector<std::set<std::string>> failing_sets = {{}, {"b"}, {"a", "c"}, {"a", "b", "c"}};
  for (std::size_t i = 0; i < failing_sets.size(); ++i) {
    const std::set<std::string>& failing = failing_sets[i];
    const fs::path root = base_ / std::to_string(i);
    for (const char* name : {"a", "b", "c"}) {
      const fs::path folder = root / "quillor/Kunden" / name;
      fs::create_directories(folder);
      if (failing.count(name) > 0) continue;  // no data: fails at its first month
      fs::create_directories(folder / "Export/2023");
      TARVEK done(folder.string(), fixed_clock(2024, 1, 2));
      for (const Period& p : done.trailing_periods()) std::ofstream(period_files(done.base_dir, p).xml) << "x";
    }
    std::ostringstream out, report;
    const KeepGoing keep_going{report, "tarvek"};
    BatchOptions options;
    options.keep_going = &keep_going;
    std::string error;
    try {
      tarvek_main(root.string(), out, fixed_clock(2024, 1, 2), options);
    } catch (const Error& e) {
      error = e.what();
    }
    std::vector<std::string> visited, reported;
    std::istringstream lines(out.str()), report_lines(report.str());
    for (std::string line; std::getline(lines, line);) visited.push_back(line);
    for (std::string line; std::getline(report_lines, line);) reported.push_back(line);
    ASSERT_EQ(std::set<std::string>(visited.begin(), visited.end()), (std::set<std::string>{"a", "b", "c"}));
    std::string names;
    std::size_t at = 0;
    for (const std::string& name : visited) {
      if (failing.count(name) == 0) continue;
      names += (names.empty() ? "" : ", ") + name;
      ASSERT_LT(at, reported.size()) << name;
      EXPECT_EQ(reported[at++].rfind("tarvek: " + name + ": ", 0), 0u) << reported[at - 1];
    }
    EXPECT_EQ(reported.size(), failing.size()) << report.str();
    const std::string summary =
        failing.empty() ? ""
                        : std::to_string(failing.size()) +
                              (failing.size() == 1 ? " customer folder failed: " : " customer folders failed: ") + names;
    EXPECT_EQ(error, summary);
  }
}

TEST_F(SchedulerRun, CustomerPathThatIsAFileExportsNothing) {
  fs::create_directories(base_ / "quillor");
  std::ofstream(base_ / "quillor/Kunden") << "x";
  std::ostringstream out;
  tarvek_main(base_.string(), out, fixed_clock(2024, 1, 2));
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(fs::exists(base_ / "Export"));
}

// Months worked out on several threads at once are written as one after the
// other: the same files, byte for byte, as with one thread. The fixture's
// months share the run's accounts, so the lanes' own copies of the run's
// tables are used.
TEST_F(SchedulerRun, MonthsWorkedOutOnSeveralThreadsGiveTheSameFiles) {
  auto export_with = [&](std::size_t threads) {
    const fs::path base = base_ / ("threads_" + std::to_string(threads));
    fs::create_directories(base);
    fs::copy(fs::path(TARVEK_TEST_DATA) / "e2e_open_year" / "data", base / "data", fs::copy_options::recursive);
    ThreadPool pool(threads);
    TARVEK(base.string(), fixed_clock(2024, 4, 5, 9, 7, 2)).export_all_periods(pool);
    std::map<std::string, std::string> files;
    for (const std::string& rel : testing::files_below(base / "Export"))
      files[rel] = testing::read_file(base / "Export" / rel);
    return files;
  };
  const std::map<std::string, std::string> one = export_with(1);
  EXPECT_EQ(one.count("2024/export_2024-03.xml"), 1u);
  EXPECT_EQ(export_with(2), one);
  EXPECT_EQ(export_with(5), one);
}

}  // namespace
}  // namespace tarvek
