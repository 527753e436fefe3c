/*
 * Pins down the folder and file names an export uses, first as plain strings and then against real
 * folders on disk. period_files joins a month's paths onto the base folder, and
 * prepare_period_folders creates the folders among them. is_balance_file and is_temporary_file
 * judge a bare name, and list_balance_files is held to the same balance names in a folder of
 * matches and near misses. The tests that touch the disk work below a folder of their own.
 */
#include "export/folder_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input_files.h"
#include "output/atomic_file.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "test_support.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;

TEST(FolderLayout, EveryPathOfAMonth) {
  const PeriodFiles f = period_files("/base", Period(2023, 4));
  EXPECT_EQ(f.year_dir, "/base/Export/2023");
  // info_dir ends in "/" and year_dir does not, so a file name can be appended directly to the
  // first but needs a separator after the second.
  EXPECT_EQ(f.info_dir, "/base/Export/2023/info/");
  EXPECT_EQ(f.xml, "/base/Export/2023/export_2023-04.xml");
  EXPECT_EQ(f.csv_copy, "/base/Export/2023/export_2023-04.csv");
  EXPECT_EQ(f.protocol_log, "/base/Export/2023/info/protokoll_2023-04.log");
  EXPECT_EQ(f.debug, "/base/Export/2023/info/debug_2023-04.csv");
  EXPECT_EQ(f.ignored, "/base/Export/2023/info/ignoriert_2023-04.csv");
  EXPECT_EQ(f.invalid, "/base/Export/2023/info/ungueltig_2023-04.csv");
  EXPECT_EQ(translation_file("/base"), "/base/data/Kontenrahmen_uebersetzt.csv");
  EXPECT_EQ(data_dir("/base"), "/base/data");
  EXPECT_EQ(customers_dir("/root"), "/root/quillor/Kunden");
  // The month is passed as text, so a placeholder yields the general pattern of the name as
  // readily as a real month yields a file.
  EXPECT_EQ(month_file_name(MonthFile::kXml, "<year>-<month>"), "export_<year>-<month>.xml");
}

TEST(FolderLayout, BalanceFilesAndTemporaryFilesAreToldByName) {
  struct Case {
    const char* name;
    bool balance, temporary;
  };
  // A balance name begins with "GuV_Bilanz_Salden" and ends in ".csv", in either case of letters,
  // with nothing or anything between. The near misses break one end each: "xGuV..." the beginning,
  // ".csv.bak" and ".cs" the ending. A temporary name needs the whole prefix at its start, so
  // ".tarvek-tmp-" alone counts, while "x.tarvek-tmp-1" and ".tarvek-lock" do not.
  const std::vector<Case> cases = {
      {"GuV_Bilanz_Salden_2023.csv", true, false},
      {"guv_bilanz_salden_2024.CSV", true, false},
      {"GUV_BILANZ_SALDEN_x.Csv", true, false},
      {"GuV_Bilanz_Salden.csv", true, false},
      {"GuV_Bilanz_Salden.csv.bak", false, false},
      {"Other.csv", false, false},
      {"GuV_Bilanz_Saldenx.txt", false, false},
      {"xGuV_Bilanz_Salden.csv", false, false},
      {"GuV_Bilanz_Salde.csv", false, false},
      {"GuV_Bilanz_Salden.cs", false, false},
      {".tarvek-tmp-123-0", false, true},
      {".tarvek-tmp-", false, true},
      {"x.tarvek-tmp-1", false, false},
      {".tarvek-lock", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_balance_file(c.name), c.balance);
    EXPECT_EQ(is_temporary_file(c.name), c.temporary);
  }
  // The question asks about the names the writer gives its temporary files.
  EXPECT_TRUE(is_temporary_file(std::string(kTemporaryPrefix) + "1-0"));
}

using BalanceFolder = testing::InputFiles;

TEST_F(BalanceFolder, ListBalanceFilesMatchesWithoutRegardToCase) {
  std::string data = dir_ + "/data";
  fs::create_directory(data);
  // No two names differ in case alone: Windows keeps one file for both.
  const std::vector<std::string> matching = {"GuV_Bilanz_Salden_2023.csv", "guv_bilanz_salden_2024.CSV",
                                             "GUV_BILANZ_SALDEN_x.Csv", "GuV_Bilanz_Salden.csv"};
  // Each stream is a temporary that closes at the end of its statement, so the file is complete
  // before the folder is listed.
  for (const std::string& n : matching) std::ofstream(data + "/" + n) << "x";
  for (const char* n : {"GuV_Bilanz_Salden.csv.bak", "Other.csv", "GuV_Bilanz_Saldenx.txt", "xGuV_Bilanz_Salden.csv",
                        "GuV_Bilanz_Salde.csv", "GuV_Bilanz_Salden.cs"})
    std::ofstream(data + "/" + n) << "x";

  std::vector<std::string> got = list_balance_files(data);

  // The file system's own order, unsorted.
  std::vector<std::string> listed;
  for (const auto& e : fs::directory_iterator(data)) {
    std::string n = e.path().filename().string();
    if (std::find(matching.begin(), matching.end(), n) != matching.end()) listed.push_back(data + "/" + n);
  }
  // Order is compared before `got` is sorted below. This check alone would miss a file that was
  // not created, since it would be absent from both lists; the sorted comparison with `want`
  // catches that.
  EXPECT_EQ(got, listed);
  std::vector<std::string> want;
  for (const std::string& n : matching) want.push_back(data + "/" + n);
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);

  // A missing folder counts as one without balance files and raises no error.
  EXPECT_TRUE(list_balance_files(dir_ + "/no_such_folder").empty());
}

// The names are joined with "/" on every system, which Windows takes; a
// message names the path as the system spells it: "\" throughout on
// Windows, as the base folder itself is spelt there.
TEST(FolderLayout, AMessageNamesThePathWithTheSystemsSeparator) {
#ifdef _WIN32
  const char* info = "\\Export\\2025\\info";
  EXPECT_EQ(platform::shown_path("C:\\Kunden\\RO Export/Export/2025/info"), "C:\\Kunden\\RO Export\\Export\\2025\\info");
#else
  const char* info = "/Export/2025/info";
  // Outside Windows a backslash is an ordinary character in a name, so the mixed path comes back
  // unchanged.
  EXPECT_EQ(platform::shown_path("C:\\Kunden\\RO Export/Export/2025/info"), "C:\\Kunden\\RO Export/Export/2025/info");
#endif
  const testing::ScratchFolder base;
  // A plain file named Export stands where a parent folder is needed, so creating anything below
  // it fails on every system.
  testing::write_file(base / "Export", "a file where the folder belongs");
  const PeriodFiles f = period_files(base.path().string(), Period{2025, 1});
  const std::string message = testing::error_of([&] {
    platform::RealFileSystem files;
    prepare_period_folders(files, f);
  });
  // rfind with position 0 tests for a prefix, which leaves open the system's own reason at the
  // end. The message names the info folder without the closing "/" that info_dir carries.
  EXPECT_EQ(message.rfind(base.path().string() + info + ": cannot create folder: ", 0), 0u) << message;
}

}  // namespace
}  // namespace tarvek
