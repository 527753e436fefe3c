/*
 * Checks which files list_balance_files picks from a folder and in what order it returns them. The
 * one test fills a new folder with matching and non-matching names, then compares the result
 * twice: as returned against the directory's own iteration order, and sorted against the full list
 * of expected paths.
 */
#include "ledger/balance_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input_files.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;

using BalanceFolder = testing::InputFiles;

TEST_F(BalanceFolder, ListBalanceFilesMatchesWithoutRegardToCase) {
  std::string data = dir_ + "/data";
  fs::create_directory(data);
  // No two names differ in case alone: Windows keeps one file for both.
  const std::vector<std::string> matching = {"GuV_Bilanz_Salden_2023.csv", "guv_bilanz_salden_2024.CSV",
                                             "GUV_BILANZ_SALDEN_x.Csv", "GuV_Bilanz_Salden.csv"};
  for (const std::string& n : matching) std::ofstream(data + "/" + n) << "x";
  // The stem has to start the name and .csv has to end it: a leading x, a trailing .bak or one
  // lost letter is enough to be left out.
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
  // This has to come before the sorts below, which destroy the order being checked.
  EXPECT_EQ(got, listed);
  std::vector<std::string> want;
  for (const std::string& n : matching) want.push_back(data + "/" + n);
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);

  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(list_balance_files(dir_ + "/no_such_folder").empty());
}

}  // namespace
}  // namespace tarvek
