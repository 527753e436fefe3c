// End-to-end exports of small base folders. Each folder below tests/data/e2e_*
// holds a data/ folder (the inputs) and an expected/ folder that mirrors the
// Export tree one period should produce. Files are compared byte for byte,
// except the protocol log: there only the one-line entries are compared
// exactly, while entries that render a table (their layout is our own) are
// only required to stand in their place. In an expected log such an entry is
// the line "<table>".
//
// open_year: the previous year is not closed, so the opening rows are
// derived from the previous year and a carry-forward booking is made; it also
// holds statistics twins (one translated, one not), a foreign make, a site of
// no interest, a duplicated translation row, a dealer account with two
// translations, an untranslated account, invalid rows, two accounts merged by
// the rules, a month without any booking, a zero row and a cent rounding tie.
// Its year 2022 has only a zero row, so May 2022 is a month without data.
//
// closed_year: explicit opening rows, a make number with two foreign make
// codes, make 02 (cost carrier 52), several more rules, a missing amount, an
// empty SKR51 account, a statistics twin of an account without hyphens, and
// no untranslated account (so no unmapped-account report).
//
// missing_amounts: every booking of the month, translated or not, lacks its
// amount ("NA", "n/a", empty cells); the statistics twins with a quantity of
// zero drop out, those with a missing quantity stay. Booked cells are 0, the
// totals of rows and columns are missing, and the grand totals of the
// working-table copy and of the unmapped-account report are 0.0.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "export/clock.h"
#include "export/tarvek.h"
#include "test_support.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using testing::files_below;
using testing::read_file;

const fs::path kTestData = TARVEK_TEST_DATA;

// A fresh base folder holding a copy of a fixture's data folder, removed
// afterwards, so that no run sees the files of another.
class BaseFolder {
 public:
  explicit BaseFolder(const std::string& fixture) {
    fs::copy(kTestData / fixture / "data", path() / "data", fs::copy_options::recursive);
  }
  const fs::path& path() const { return scratch_.path(); }

 private:
  testing::ScratchFolder scratch_;
};

bool is_protocol_log(const std::string& rel) {
  return fs::path(rel).filename().string().rfind("protokoll_", 0) == 0;
}

// Splits a protocol log into entries: an entry starts at a line that begins
// with a level prefix (or, in an expected log, at a "<table>" line) and runs
// up to the next such line. Lines lose their CR LF; the lines of one entry are
// joined with "\n".
std::vector<std::string> log_entries(const std::string& text) {
  std::vector<std::string> entries;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 2;
    if (line.rfind("INFO:root:", 0) == 0 || line.rfind("ERROR:root:", 0) == 0 || line == "<table>" ||
        entries.empty())
      entries.push_back(line);
    else
      entries.back() += "\n" + line;
  }
  return entries;
}

void expect_log_matches(const std::string& actual, const std::string& expected, const std::string& rel) {
  ASSERT_FALSE(actual.empty()) << rel;
  EXPECT_EQ(actual.substr(actual.size() - 2), "\r\n") << rel << ": the last line must end with CR LF";
  for (std::size_t i = 0; i < actual.size(); ++i)
    if (actual[i] == '\n' && (i == 0 || actual[i - 1] != '\r')) {
      ADD_FAILURE() << rel << ": a line ends without CR LF at byte " << i;
      break;
    }
  std::vector<std::string> got = log_entries(actual);
  std::vector<std::string> want = log_entries(expected);
  ASSERT_EQ(got.size(), want.size()) << rel << ": number of entries\n" << actual;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] == "<table>") {
      EXPECT_EQ(got[i].rfind("INFO:root:", 0), 0u) << rel << ": entry " << i + 1 << " should be a table";
    } else {
      EXPECT_EQ(got[i], want[i]) << rel << ": entry " << i + 1;
    }
  }
}

// Exports one period of a fixture into a fresh base folder and compares every
// file of that period below Export with the fixture's expected files.
void export_and_compare(const std::string& fixture, const std::string& year, const std::string& month,
                        bool has_data, int runs = 1) {
  BaseFolder base(fixture);
  fs::create_directories(base.path() / "Export" / year / "info");
  TARVEK run(base.path().string(), fixed_clock(2024, 4, 5, 9, 7, 2));
  for (int i = 0; i < runs; ++i) {
    std::optional<std::string> xml = run.export_period(year, month);
    if (has_data) {
      ASSERT_TRUE(xml.has_value());
      EXPECT_EQ(*xml, base.path().string() + "/Export/" + year + "/export_" + year + "-" + month + ".xml");
    } else {
      EXPECT_FALSE(xml.has_value());
    }
  }

  const fs::path expected_root = kTestData / fixture / "expected" / "Export";
  const std::string tag = year + "-" + month;
  std::set<std::string> expected;
  for (const std::string& rel : files_below(expected_root))
    if (rel.find(tag) != std::string::npos) expected.insert(rel);
  ASSERT_FALSE(expected.empty());

  const fs::path produced_root = base.path() / "Export";
  EXPECT_EQ(files_below(produced_root), expected);
  for (const std::string& rel : expected) {
    SCOPED_TRACE(rel);
    if (!fs::exists(produced_root / rel)) continue;  // reported by the set comparison above
    std::string want = read_file(expected_root / rel);
    std::string got = read_file(produced_root / rel);
    if (is_protocol_log(rel))
      expect_log_matches(got, want, rel);
    else
      EXPECT_EQ(got, want) << rel;
  }
}

TEST(EndToEnd, OpenPreviousYearDerivesOpeningAndCarryForward) {
  export_and_compare("e2e_open_year", "2024", "03", true);
}

TEST(EndToEnd, ClosedPreviousYearUsesExplicitOpeningRows) {
  export_and_compare("e2e_closed_year", "2024", "02", true);
}

TEST(EndToEnd, BookingsWithoutAmountsHaveAGrandTotalOfZero) {
  export_and_compare("e2e_missing_amounts", "2024", "02", true);
}

// The only bookings of 2022 cancel out, and there is no 2021: the export stops
// after the opening balance, writing its protocol log and nothing else. A
// second try rewrites the log instead of appending to it.
TEST(EndToEnd, MonthWithoutDataWritesOnlyItsProtocolLog) {
  export_and_compare("e2e_open_year", "2022", "05", false, 2);
}

// On Windows a month's file that another program holds open (a CSV copy open
// in a spreadsheet program) cannot be replaced: the error names it and says
// so, the month has no XML file, and the next run makes the month whole.
TEST(EndToEnd, AFileHeldOpenByAnotherProgramLeavesTheMonthWithoutItsXmlFile) {
#ifndef _WIN32
  GTEST_SKIP() << "POSIX replaces a file that another program holds open";
#else
  BaseFolder base("e2e_open_year");
  const fs::path year = base.path() / "Export" / "2024";
  fs::create_directories(year / "info");
  testing::write_file(year / "export_2024-03.csv", "open in a spreadsheet\r\n");
  TARVEK run(base.path().string(), fixed_clock(2024, 4, 5, 9, 7, 2));
  {
    std::ifstream holder(year / "export_2024-03.csv", std::ios::binary);
    EXPECT_EQ(testing::error_of([&] { run.export_period("2024", "03"); }),
              testing::shown(base.path().string() + "/Export/2024/export_2024-03.csv") +
                  ": cannot write: another program holds the file open");
    EXPECT_FALSE(fs::exists(year / "export_2024-03.xml"));
    EXPECT_EQ(read_file(year / "export_2024-03.csv"), "open in a spreadsheet\r\n");
  }
  ASSERT_TRUE(run.export_period("2024", "03").has_value());
  EXPECT_EQ(read_file(year / "export_2024-03.csv"),
            read_file(kTestData / "e2e_open_year" / "expected" / "Export" / "2024" / "export_2024-03.csv"));
#endif
}

}  // namespace
}  // namespace tarvek
