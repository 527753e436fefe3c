#include "output/report_csv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "output/atomic_file.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;

Column with_missing(Column c, std::initializer_list<std::size_t> rows) {
  for (std::size_t r : rows) c.set_missing(r);
  return c;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch folder of its own per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("report_csv_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(path_), {})); }

 private:
  fs::path path_;
};

TEST(ReportCsv, WholeFileWithLabelAndEveryKind) {
  Table t;
  t.label = RowLabel{"Konto_Nr", {"8000", "8100", "0861"}};
  t.add(Column::of_texts("Konto_Nr_SKR51", {"01-01-8000-11-00-00", "", "1.5"}));
  t.add(with_missing(Column::of_doubles("CumulatedYear", {1234.5, 0.0, 250.0}), {1}));
  t.add(Column::of_doubles("Period01", {0.1 + 0.2, -0.0, 1e16}));
  t.add(with_missing(Column::of_flags("NW_Verkauf_1", {1, 0, 0}), {1}));
  t.add(Column::of_ints("Decimals", {2, -3, 0}));
  t.add(with_missing(Column::of_ints("Anzahl", {5, 0, -7}), {1}));

  const std::string expected =
      "Konto_Nr;Konto_Nr_SKR51;CumulatedYear;Period01;NW_Verkauf_1;Decimals;Anzahl\r\n"
      "8000;01-01-8000-11-00-00;1234,5;0,30000000000000004;True;2;5,0\r\n"
      "8100;;;-0,0;;-3;\r\n"
      "0861;1.5;250,0;1e+16;False;0;-7,0\r\n";
  EXPECT_EQ(report_csv_text(t, true), expected);

  // Without the label the same table loses exactly its first field per line.
  const std::string without =
      "Konto_Nr_SKR51;CumulatedYear;Period01;NW_Verkauf_1;Decimals;Anzahl\r\n"
      "01-01-8000-11-00-00;1234,5;0,30000000000000004;True;2;5,0\r\n"
      ";;-0,0;;-3;\r\n"
      "1.5;250,0;1e+16;False;0;-7,0\r\n";
  EXPECT_EQ(report_csv_text(t, false), without);
}

TEST(ReportCsv, MissingMarksWithoutAGapKeepWholeNumbers) {
  // A column may carry a mark per row with none set; it is not a gap.
  Column ints = Column::of_ints("n", {4, 5});
  ints.mutable_missing() = {0, 0};
  Table t;
  t.add(std::move(ints));
  EXPECT_EQ(report_csv_text(t, false), "n\r\n4\r\n5\r\n");
}

TEST(ReportCsv, MixedColumnWritesEachCellByItsKind) {
  Column mixed("Konto_Nr", ColumnKind::Int);
  mixed.push(Cell::of_int(3));
  mixed.push(Cell::of_text("x;y"));
  mixed.push(Cell::of_double(2.5));
  mixed.push(Cell::missing());
  mixed.push(Cell::of_flag(false));
  mixed.push(Cell::of_double(std::nan("")));
  ASSERT_EQ(mixed.kind(), ColumnKind::Mixed);
  Table t;
  t.add(std::move(mixed));
  EXPECT_EQ(report_csv_text(t, false), "Konto_Nr\r\n3\r\n\"x;y\"\r\n2,5\r\n\r\nFalse\r\n\r\n");
}

TEST(ReportCsv, QuotingRule) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {" a , b. ", " a , b. "},
      {"a;b", "\"a;b\""},
      {"q\"u", "\"q\"\"u\""},
      {"\"", "\"\"\"\""},
      {"a\rb", "\"a\rb\""},
      {"a\nb", "\"a\nb\""},
      {"a\r\nb", "\"a\r\nb\""},
      {"H\xE4ndler", "H\xE4ndler"},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

TEST(ReportCsv, QuotingAppliesToHeaderLabelAndCells) {
  Table t;
  t.label = RowLabel{"Konto;Nr", {"a\"b", "x\ny"}};
  t.add(Column::of_texts("Text\r", {"1;2", "ok"}));
  t.add(Column::of_doubles("amount", {1.0, -2.5}));
  EXPECT_EQ(report_csv_text(t, true),
            "\"Konto;Nr\";\"Text\r\";amount\r\n"
            "\"a\"\"b\";\"1;2\";1,0\r\n"
            "\"x\ny\";ok;-2,5\r\n");
}

TEST(ReportCsv, EmptyTableGivesTheHeaderAlone) {
  Table t;
  t.label = RowLabel{std::string(names::kDealerAccount), {}};
  t.add(Column::of_doubles("Period01", {}));
  t.add(Column::of_doubles("Period02", {}));
  EXPECT_EQ(report_csv_text(t, true), "Konto_Nr_H\xE4ndler;Period01;Period02\r\n");
  EXPECT_EQ(report_csv_text(t, false), "Period01;Period02\r\n");
}

TEST(ReportCsv, LatinOneBytesPassThrough) {
  Table t;
  t.label = RowLabel{std::string(names::kDealerAccount), {"01-\xE4\xFC"}};
  t.add(Column::of_texts(std::string(names::kCostCarrier), {"\xC4\xDF"}));
  const std::string text = report_csv_text(t, true);
  EXPECT_EQ(text, "Konto_Nr_H\xE4ndler;Kostentr\xE4ger\r\n01-\xE4\xFC;\xC4\xDF\r\n");
  EXPECT_EQ(static_cast<unsigned char>(text[10]), 0xE4u);
}

TEST(ReportCsv, LabelAskedButAbsentOrShortIsAnError) {
  Table t;
  t.add(Column::of_doubles("amount", {1.0}));
  EXPECT_THROW(report_csv_text(t, true), Error);
  t.label = RowLabel{"Konto_Nr", {}};
  EXPECT_THROW(report_csv_text(t, true), Error);
  EXPECT_EQ(report_csv_text(t, false), "amount\r\n1,0\r\n");
}

TEST(ReportCsv, WriteReplacesTheFile) {
  TempDir dir;
  const fs::path file = dir.path() / "debug_2023-03.csv";
  write_file_atomically(file.string(), "old content that is longer than the new one\r\n");
  Table t;
  t.label = RowLabel{"Konto_Nr", {"8000"}};
  t.add(Column::of_doubles("amount", {-1000.0}));
  write_report_csv(t, file.string(), true);
  EXPECT_EQ(read_file(file), "Konto_Nr;amount\r\n8000;-1000,0\r\n");
  EXPECT_EQ(dir.entries(), 1u);  // no temporary file left beside it
}

TEST(AtomicFile, ReplacesAnExistingFileWhole) {
  TempDir dir;
  const fs::path file = dir.path() / "export_2023-03.xml";
  write_file_atomically(file.string(), "first\r\nsecond\r\n");
  EXPECT_EQ(read_file(file), "first\r\nsecond\r\n");
  const std::string bytes("a\0b\xE4", 4);
  write_file_atomically(file.string(), bytes);
  EXPECT_EQ(read_file(file), bytes);
  write_file_atomically(file.string(), "");
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_EQ(dir.entries(), 1u);
}

TEST(AtomicFile, MissingFolderFailsNamingThePathAndLeavesNothing) {
  TempDir dir;
  const std::string path = (dir.path() / "no_such_folder" / "out.csv").string();
  try {
    write_file_atomically(path, "x");
    FAIL() << "no error for a missing folder";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), path + ": cannot write: No such file or directory");
  }
  EXPECT_EQ(dir.entries(), 0u);
}

TEST(AtomicFile, TargetThatIsAFolderFailsAndRemovesTheTemporaryFile) {
  TempDir dir;
  const fs::path target = dir.path() / "taken";
  fs::create_directories(target / "inner");
  EXPECT_THROW(write_file_atomically(target.string(), "x"), Error);
  EXPECT_EQ(dir.entries(), 1u);  // only the folder itself
  EXPECT_TRUE(fs::is_directory(target));
}

// Syncing a folder makes the renames in it durable; a folder that cannot be
// opened fails naming it, in one line.
TEST(AtomicFile, SyncFolder) {
  TempDir dir;
  EXPECT_NO_THROW(sync_folder(dir.path().string()));
  write_file_atomically((dir.path() / "plain").string(), "x");
  for (const fs::path& path : {dir.path() / "missing", dir.path() / "plain"}) {
    SCOPED_TRACE(path);
    try {
      sync_folder(path.string());
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(path.string() + ": cannot sync folder: ", 0), 0u) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST(AtomicFile, RelativePathWritesIntoTheWorkingFolder) {
  TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  write_file_atomically("plain.csv", "ok\r\n");
  fs::current_path(old);
  EXPECT_EQ(read_file(dir.path() / "plain.csv"), "ok\r\n");
  EXPECT_EQ(dir.entries(), 1u);
}

}  // namespace
}  // namespace tarvek
