#include "export/folder_layout.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvek
