// Bad input, end to end: every case runs the shipped program on a tiny base
// folder (tests/data/bad_<case>) and expects what an unattended batch over many
// customer folders relies on: exit status 1, one line on standard error that
// names the file and, where there is one, the line, column or key; the months
// before the failing one keep all their files; the failing month and every
// later one have no XML file; no temporary file is left behind; nothing is
// written beside the base folder. A second run must fail the same way, which
// shows that the first one marked no month as done.
//
// The twelve months depend on today's date, so the balance files are written
// from templates: a line holding {P} stands once for every month of the
// window; {F} is the key of the month meant to fail, {F-1} that of the month
// before it, {Y1} the year of the first month.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "program_runs.h"

namespace tarvek::testing {
namespace {

const fs::path kTestData = TARVEK_TEST_DATA;

struct Month {
  std::string year, month;
  std::string key() const { return year + month; }
  std::string tag() const { return year + "-" + month; }
};

// The twelve closed months before today, oldest first, from the same local
// clock the program reads.
std::vector<Month> window() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  std::vector<Month> out;
  int y = t.tm_year + 1900 - 1, m = t.tm_mon + 1;
  for (int i = 0; i < 12; ++i) {
    out.push_back({std::to_string(y), (m < 10 ? "0" : "") + std::to_string(m)});
    if (++m == 13) m = 1, ++y;
  }
  return out;
}

// The month that month-dependent cases fail in: the first from the third on
// that shares its calendar year with the month before, so that a key written
// one month earlier still lies in its fiscal year and at least two months
// succeed before it.
std::size_t failing_index(const std::vector<Month>& w) {
  std::size_t i = 2;
  while (w[i].year != w[i - 1].year) ++i;
  return i;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

std::string expand(const std::string& text, const std::vector<Month>& w, std::size_t fail) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(pos, end - pos);
    pos = end;
    if (line.find("{P}") != std::string::npos) {
      for (const Month& m : w) out += replace_all(line, "{P}", m.key());
      continue;
    }
    out += line;
  }
  out = replace_all(out, "{F-1}", w[fail - 1].key());
  out = replace_all(out, "{F}", w[fail].key());
  return replace_all(out, "{Y1}", w[0].year);
}

// True when the text is well-formed UTF-8 without control characters, so that
// it reads the same in a terminal and in the log of a batch.
bool clear_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size() || b < 0x20 || b == 0x7F || b == 0xC0 || b == 0xC1) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (n == 2 && b == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return false;  // C1 controls
    i += n;
  }
  return true;
}

// Runs the program in `cwd`, its output caught in files beside it.
RunResult run_program(const fs::path& cwd, const fs::path& capture_dir, std::chrono::seconds limit) {
  return run_program(Program{TARVEK2_BINARY, {}, cwd, {}}, capture_dir, limit);
}

// How a case prepares its base folder beyond copying the fixture.
enum class Setup {
  kNone,
  kBalanceNoPermission,   // the balance file loses its read permission
  kBalanceDanglingLink,   // the balance file is a link to a file that is gone
  kExportIsFile,          // a plain file stands where the Export folder belongs
  kYearFolderReadOnly,    // the first month's year folder allows no new files
  // A first run exports every month; then the months from the failing one on
  // lose their XML files, as if they were still to come, and the files of the
  // fixture's resaved/ replace those of data/ (an input saved again in a
  // spreadsheet program between two runs).
  kResavedAfterEarlierRun,
};

struct Case {
  const char* name;
  const char* fixture;
  Setup setup;
  bool month_dependent;  // fails at {F}; otherwise at the first month
  // Texts the error line must hold; "a|b" accepts either form. Paths are
  // written with "/".
  std::vector<std::string> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const char* const kTranslation = "Kontenrahmen_uebersetzt.csv";
const char* const kBalance = "GuV_Bilanz_Salden_Export.csv";

const Case kCases[] = {
    {"NoDataFolder", "bad_no_data_folder", Setup::kNone, false, {"data/Kontenrahmen_uebersetzt.csv"}},
    {"NoTranslationFile", "bad_no_translation", Setup::kNone, false, {"data/Kontenrahmen_uebersetzt.csv"}},
    {"TranslationMissingColumns", "bad_translation_missing_columns", Setup::kNone, false,
     {kTranslation, "Marke_HBV", "Standort_HBV"}},
    {"NoBalanceFile", "bad_no_balance_file", Setup::kNone, false, {"GuV_Bilanz_Salden*.csv"}},
    {"BalanceWithoutBookkeepPeriod", "bad_balance_no_period", Setup::kNone, false,
     {"GuV_Bilanz_Salden_Export.csv|GuV_Bilanz_Salden*.csv", "Bookkeep Period"}},
    {"AmountsWithDecimalPoints", "bad_decimal_points", Setup::kNone, false, {kBalance, "Credit Amount"}},
    // Line 3 is blank and still counts; line 5 holds a seventh field.
    {"LineWithTooManyFields", "bad_too_many_fields", Setup::kNone, false, {kBalance, "line 5"}},
    // The name stands on the error line in UTF-8, as in the protocol log.
    {"TranslationInUtf8", "bad_utf8_translation", Setup::kNone, false,
     {kTranslation, "Konto_Nr_H\xc3\xa4ndler", "(the header looks UTF-8 encoded: save it as CSV in Latin-1 / Windows-1252)"}},
    // Files saved again as "CSV UTF-8" or with commas: their rows would join
    // without account and period and vanish, so the header check stops the run.
    {"BalanceSavedWithByteOrderMark", "bad_balance_bom", Setup::kResavedAfterEarlierRun, true,
     {"GuV_Bilanz_Salden_2024.csv: the header lacks Konto_Nr_H\xc3\xa4ndler (the file starts with a UTF-8 "
      "byte-order mark: save it as CSV in Latin-1 / Windows-1252)"}},
    {"BalanceSavedWithCommas", "bad_balance_commas", Setup::kResavedAfterEarlierRun, true,
     {"GuV_Bilanz_Salden_2024.csv: the header lacks Konto_Nr_H\xc3\xa4ndler, Bookkeep Period (the header is a "
      "single field holding \",\": the separator must be \";\")"}},
    {"OlderBalanceSavedAsUtf8", "bad_balance_utf8_older", Setup::kResavedAfterEarlierRun, true,
     {"GuV_Bilanz_Salden_2023.csv: the header lacks Konto_Nr_H\xc3\xa4ndler (the header looks UTF-8 encoded: "
      "save it as CSV in Latin-1 / Windows-1252)"}},
    {"TranslationSavedWithByteOrderMark", "bad_translation_bom", Setup::kResavedAfterEarlierRun, true,
     {"Kontenrahmen_uebersetzt.csv: missing columns Konto_Nr_H\xc3\xa4ndler (the file starts with a UTF-8 "
      "byte-order mark: save it as CSV in Latin-1 / Windows-1252)"}},
    {"AccountWithSevenSegments", "bad_seven_segments", Setup::kNone, true, {kTranslation, "01-01-8400-11-01-01-09"}},
    {"EveryAccountWithFiveSegments", "bad_five_segments", Setup::kNone, false, {kTranslation}},
    {"PeriodKeyOfSevenCharacters", "bad_seven_char_period", Setup::kNone, true, {kBalance, "{F-1}0"}},
    {"AccountNamedCumulatedYear", "bad_cumulated_year", Setup::kNone, true, {kTranslation, "CumulatedYear"}},
    {"SiteCodeWithControlCharacter", "bad_control_char_site", Setup::kNone, true,
     {kTranslation, "Standort_HBV|Site 02"}},
    {"BalanceFileNotReadable", "bad_unreadable_balance", Setup::kBalanceNoPermission, false, {kBalance}},
    {"BalanceFileGone", "bad_unreadable_balance", Setup::kBalanceDanglingLink, false, {kBalance}},
    {"ExportIsAFile", "bad_export_not_writable", Setup::kExportIsFile, false, {"Export"}},
    {"YearFolderNotWritable", "bad_export_not_writable", Setup::kYearFolderReadOnly, false, {"Export/{Y1}/"}},
};

// The files every month that succeeded has beside its XML file.
std::vector<fs::path> month_files(const fs::path& year, const Month& m) {
  return {year / ("export_" + m.tag() + ".csv"), year / "info" / ("protokoll_" + m.tag() + ".log"),
          year / "info" / ("debug_" + m.tag() + ".csv"), year / "info" / ("ungueltig_" + m.tag() + ".csv"),
          year / "info" / ("ignoriert_" + m.tag() + ".csv")};
}

class BadInputCase : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    fs::create_directories(sandbox_ / "capture");
    fs::copy(kTestData / GetParam().fixture, base_, fs::copy_options::recursive);
  }

  // The fixture's templates written out for the window `w`, then the case's setup.
  void prepare(const Case& c, const std::vector<Month>& w, std::size_t fail) {
    for (const auto& e : fs::recursive_directory_iterator(base_))
      if (e.is_regular_file()) write_file(e.path(), expand(read_file(e.path()), w, failing_index(w)));
    const fs::path balance = base_ / "data" / kBalance;
    switch (c.setup) {
      case Setup::kNone: break;
      case Setup::kBalanceNoPermission: fs::permissions(balance, fs::perms::none); break;
      case Setup::kBalanceDanglingLink:
        fs::remove(balance);
        fs::create_symlink("GuV_Bilanz_Salden_Export.alt", balance);
        break;
      case Setup::kExportIsFile: write_file(base_ / "Export", "not a folder\r\n"); break;
      case Setup::kYearFolderReadOnly:
        fs::create_directories(base_ / "Export" / w[0].year / "info");
        fs::permissions(base_ / "Export" / w[0].year, fs::perms::owner_read | fs::perms::owner_exec);
        break;
      case Setup::kResavedAfterEarlierRun: {
        RunResult first = run_program(base_, sandbox_ / "capture", std::chrono::seconds(60));
        ASSERT_EQ(first.status, 0) << "the earlier run failed: " << first.err;
        for (std::size_t i = fail; i < w.size(); ++i)
          fs::remove(base_ / "Export" / w[i].year / ("export_" + w[i].tag() + ".xml"));
        for (const auto& e : fs::directory_iterator(base_ / "resaved"))
          fs::rename(e.path(), base_ / "data" / e.path().filename());
        fs::remove(base_ / "resaved");
        break;
      }
    }
  }

  // Status 1 and one whole line, with the program's name in front, that names
  // what the case expects.
  static void expect_one_error_line(const RunResult& r, const Case& c, const std::vector<Month>& w) {
    ASSERT_FALSE(r.timed_out) << "the program hangs";
    ASSERT_GE(r.status, 0) << "the program was ended by signal " << r.signal << "; stderr: " << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not exactly one line: " << r.err;
    EXPECT_EQ(r.err.rfind("tarvek2: ", 0), 0u) << r.err;
    EXPECT_TRUE(clear_utf8(std::string_view(r.err).substr(0, r.err.size() - 1)))
        << "the error line is not plain UTF-8 text: " << r.err;
    for (const std::string& want : c.expected) {
      std::string alternatives = expand(want, w, failing_index(w));
      // A path (a text with "/" and no blank) the Windows programs name
      // with backslashes, as Windows spells it.
      if (windows_programs() && want.find('/') != std::string::npos && want.find(' ') == std::string::npos)
        std::replace(alternatives.begin(), alternatives.end(), '/', '\\');
      bool found = false;
      for (std::size_t p = 0; p <= alternatives.size();) {
        std::size_t bar = alternatives.find('|', p);
        if (bar == std::string::npos) bar = alternatives.size();
        found = found || r.err.find(alternatives.substr(p, bar - p)) != std::string::npos;
        p = bar + 1;
      }
      EXPECT_TRUE(found) << "the error does not name " << alternatives << ": " << r.err;
    }
  }

  // The months before the failing one whole; no XML file from it on, and no
  // file at all of a later month.
  void expect_months(const Case& c, const std::vector<Month>& w, std::size_t fail) {
    for (std::size_t i = 0; i < w.size(); ++i) {
      const fs::path year = base_ / "Export" / w[i].year;
      const fs::path xml = year / ("export_" + w[i].tag() + ".xml");
      if (i < fail) {
        SCOPED_TRACE("month " + w[i].tag() + ", before the failing one");
        const std::string text = read_file(xml);
        const std::string end = "</HbvData>\r\n";
        EXPECT_TRUE(text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
            << xml << " is missing or incomplete";
        for (const fs::path& p : month_files(year, w[i])) EXPECT_TRUE(fs::is_regular_file(p)) << p << " is missing";
      } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(xml))) << xml << " exists, so the month counts as done";
      }
      // A later month may be worked out while the failing one is written,
      // but none of its files may appear.
      if (i > fail && c.setup != Setup::kResavedAfterEarlierRun) {
        for (const fs::path& p : month_files(year, w[i]))
          EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << p << " of a month after the failing one exists";
      }
    }
  }

  // No temporary file in the base folder, nothing written beside it.
  void expect_nothing_left() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(base_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      EXPECT_FALSE(is_temporary(it->path())) << "temporary file left behind: " << it->path();
    for (const auto& e : fs::directory_iterator(sandbox_))
      EXPECT_TRUE(e.path() == base_ || e.path() == sandbox_ / "capture")
          << "written outside the base folder: " << e.path();
  }

  ScratchFolder scratch_;
  const fs::path sandbox_ = scratch_.path(), base_ = sandbox_ / "base";
};

TEST_P(BadInputCase, FailsCleanlyWithOneLine) {
  const Case& c = GetParam();
  if (!rights_bind() && (c.setup == Setup::kBalanceNoPermission || c.setup == Setup::kYearFolderReadOnly))
    GTEST_SKIP() << "taking a right away does not stop the program here";
  // Wine leaves a link that leads nowhere out of a folder's listing; Windows
  // users make no such links.
  if (windows_programs() && c.setup == Setup::kBalanceDanglingLink) GTEST_SKIP() << "a dangling link: Linux only";

  const std::vector<Month> w = window();
  const std::size_t fail = c.month_dependent ? failing_index(w) : 0;
  ASSERT_NO_FATAL_FAILURE(prepare(c, w, fail));
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE("run " + std::to_string(attempt));
    RunResult r = run_program(base_, sandbox_ / "capture", std::chrono::seconds(60));
    ASSERT_NO_FATAL_FAILURE(expect_one_error_line(r, c, w));
    expect_months(c, w, fail);
    expect_nothing_left();
  }
}

INSTANTIATE_TEST_SUITE_P(BadInput, BadInputCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvek::testing
