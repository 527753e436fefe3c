#include "export/folder_layout.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/folder.h"
#include "test_support.h"

namespace tarvek {
namespace {

TEST(FolderLayout, EveryPathOfAMonth) {
  const PeriodFiles f = period_files("/base", Period{"2023", "04"});
  EXPECT_EQ(f.year_dir, "/base/Export/2023");
  EXPECT_EQ(f.info_dir, "/base/Export/2023/info/");
  EXPECT_EQ(f.xml, "/base/Export/2023/export_2023-04.xml");
  EXPECT_EQ(f.csv_copy, "/base/Export/2023/export_2023-04.csv");
  EXPECT_EQ(f.protocol_log, "/base/Export/2023/info/protokoll_2023-04.log");
  EXPECT_EQ(f.debug, "/base/Export/2023/info/debug_2023-04.csv");
  EXPECT_EQ(f.ignored, "/base/Export/2023/info/ignoriert_2023-04.csv");
  EXPECT_EQ(f.invalid, "/base/Export/2023/info/ungueltig_2023-04.csv");
  EXPECT_EQ(translation_file("/base"), "/base/data/Kontenrahmen_uebersetzt.csv");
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
  EXPECT_EQ(platform::shown_path("C:\\Kunden\\RO Export/Export/2025/info"), "C:\\Kunden\\RO Export/Export/2025/info");
#endif
  const testing::ScratchFolder base;
  testing::write_file(base / "Export", "a file where the folder belongs");
  const PeriodFiles f = period_files(base.path().string(), Period{"2025", "01"});
  const std::string message = testing::error_of([&] {
    platform::RealFileSystem files;
    prepare_period_folders(files, f);
  });
  EXPECT_EQ(message.rfind(base.path().string() + info + ": cannot create folder: ", 0), 0u) << message;
}

}  // namespace
}  // namespace tarvek
