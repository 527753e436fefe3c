// tarvek-explain as a program, and tarvek --keep-going.
//
// The checks of every month a base folder exports (explain_checks.h) run
// here on a generated dealer, which the generator writes as a child process;
// the golden folders have them among the unit tests.
//
// The program itself is run for the text of one account (a golden file), the
// reconciliation as JSON, a KEY found nowhere, the usage errors, the default
// month, a stale XML file on disk, and for leaving the base folder as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "explain_checks.h"
#include "export/clock.h"
#include "program_runs.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using testing::Json;
using testing::Program;
using testing::read_file;
using testing::RunResult;
using testing::run_program;
using TempDir = testing::ScratchFolder;

const fs::path kTestData = TARVEK_TEST_DATA;

RunResult run_program_of(const std::string& binary, const std::vector<std::string>& args, const fs::path& cwd,
                         const std::vector<std::string>& env, const fs::path& capture) {
  return run_program(Program{binary, args, cwd, env}, capture);
}

// A generated dealer, exported for the months a run today considers; made
// once for the three tests.
class GeneratedDealer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("tarvek_explain_dealer_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    std::string command;
    ASSERT_EQ(testing::generate_base_folder("tiny", base(), command), 0)
        << command;
    tarvek_export(base().string());
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }
  static fs::path base() { return root_ / "base"; }
  static fs::path root_;
};

fs::path GeneratedDealer::root_;

TEST_F(GeneratedDealer, EveryRecordIsTheSumOfItsContributors) { testing::check_every_record(base()); }
TEST_F(GeneratedDealer, EveryUnmappedAccountIsExplainedAsItsReportRow) {
  testing::check_every_unmapped_account(base());
}
TEST_F(GeneratedDealer, EveryMonthAddsUp) { testing::check_every_month_adds_up(base()); }

// The program on the open-year fixture with its expected Export tree, which
// holds the XML file of March 2024.
class ExplainProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(base());
    fs::copy(kTestData / "e2e_open_year" / "data", base() / "data", fs::copy_options::recursive);
    fs::copy(kTestData / "e2e_open_year" / "expected" / "Export", base() / "Export", fs::copy_options::recursive);
  }
  fs::path base() const { return dir_.path() / "base"; }
  RunResult explain(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return run_program_of(TARVEK_EXPLAIN_BINARY, args, base(), env, dir_.path());
  }
  TempDir dir_;
};

TEST_F(ExplainProgram, TextOfOneAccountAsWorkedOutByHand) {
  const RunResult r = explain({"--month", "2024-03", "H-8100-1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, read_file(kTestData / "explain" / "H-8100-1_2024-03.txt"));
}

TEST_F(ExplainProgram, TotalsAsJson) {
  const RunResult r = explain({"--totals", "--json", "--month=2024-03"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json doc = Json::parse(r.out);
  EXPECT_EQ(doc["month"], "2024-03");
  for (const char* kind : {"euros", "units"}) {
    for (const char* term : {"bookings", "records", "invalid", "unmapped", "counted_twice", "difference"})
      EXPECT_TRUE(doc[kind][term].is_number()) << kind << " " << term;
    EXPECT_EQ(doc[kind]["difference"].get<double>(), 0.0) << kind;
  }
  // H-4700-1 has two translation rows: its 60,00 counts twice.
  EXPECT_EQ(doc["euros"]["counted_twice"].get<double>(), 60.0);
  EXPECT_EQ(doc["euros"]["rows"]["counted_twice"].get<int>(), 1);
  // H-4999-1 (33,00) and the statistics twin H-8000_STK-1 (2 units) have no translation.
  EXPECT_EQ(doc["euros"]["unmapped"].get<double>(), 33.0);
  EXPECT_EQ(doc["units"]["unmapped"].get<double>(), 2.0);
}

TEST_F(ExplainProgram, KeyFoundNowhere) {
  const RunResult r = explain({"--month", "2024-03", "H-0000-0"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "tarvek-explain: KEY 'H-0000-0' is no dealer account, SKR51 account or CostAccountingString of 2024-03\n");
}

TEST_F(ExplainProgram, UsageErrorsBeforeAnythingIsRead) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "KEY is missing"},
      {{"--month", "2024-13", "KEY", "/nowhere"}, "--month '2024-13' is not YYYY-MM"},
      {{"--month"}, "--month needs YYYY-MM"},
      {{"--month=24-03", "KEY"}, "--month '24-03' is not YYYY-MM"},
      {{"--bogus", "KEY"}, "unknown option '--bogus'"},
      {{"--totals", "FOLDER", "MORE"}, "unexpected argument 'MORE'"},
      {{"KEY", "FOLDER", "MORE"}, "unexpected argument 'MORE'"},
      {{"--json", "--json", "KEY"}, "--json given twice"},
      {{"--as", "konto", "KEY"}, "--as 'konto' is not dealer, skr51 or record"},
      {{"--totals", "H-8100-1"}, "'H-8100-1' is no folder; --totals takes no KEY, only FOLDER"},
      {{"--draft", "d.csv", "KEY"}, "--draft goes with --unmapped"},
      {{"--unmapped", "--month", "2024-03"}, "--unmapped covers the twelve months a run considers: no --month"},
      {{"--unmapped", "--totals"}, "--totals and --unmapped are two questions: ask one"},
      {{"--totals", "--as", "dealer"}, "--as goes with a KEY"},
  };
  for (const Case& c : cases) {
    const RunResult r = explain(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "tarvek-explain: " + c.message);
  }
  const RunResult help = explain({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--totals"), std::string::npos);
}

TEST_F(ExplainProgram, DefaultMonthIsTheNewestOfTheTwelve) {
  const RunResult r = explain({"H-8100-1"}, {"TARVEK_TODAY=2024-04-05"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Dealer account H-8100-1 in 2024-03");
  const RunResult bad = explain({"H-8100-1"}, {"TARVEK_TODAY=someday"});
  EXPECT_EQ(bad.status, 2);
}

TEST_F(ExplainProgram, SaysWhenTheXmlFileOnDiskHoldsOtherValues) {
  const fs::path xml = base() / "Export" / "2024" / "export_2024-03.xml";
  std::string text = read_file(xml);
  const std::string leaf = "<Period01>-100012</Period01>";
  ASSERT_NE(text.find(leaf), std::string::npos);
  text.replace(text.find(leaf), leaf.size(), "<Period01>-99999</Period01>");
  testing::write_file(xml, text);
  const RunResult r = explain({"--month", "2024-03", "H-8100-1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nNote: Export/2024/export_2024-03.xml was made from other inputs: record 0101210150 of "
                       "account 8100 has Period01 -99999 there, -100012 now\n\n1. Balance rows"),
            std::string::npos)
      << r.out;
}

// A month without XML file is one to come only among the twelve a run
// exports; the open month and those before the twelve are worked out all the same.
TEST_F(ExplainProgram, NamesAMonthNoRunExports) {
  const std::vector<std::string> today = {"TARVEK_TODAY=2024-04-05"};
  const struct {
    std::string month, note;
  } cases[] = {
      {"2024-02", "Note: Export/2024/export_2024-02.xml does not exist: the month is not exported yet"},
      {"2024-04", "Note: Export/2024/export_2024-04.xml does not exist: 2024-04 is outside the months a run exports"},
      {"2023-03", "Note: Export/2023/export_2023-03.xml does not exist: 2023-03 is outside the months a run exports"},
  };
  for (const auto& c : cases) {
    const RunResult r = explain({"--month", c.month, "--as", "dealer", "H-1200-0"}, today);
    EXPECT_EQ(r.status, 0) << c.month << ": " << r.err;
    EXPECT_NE(r.out.find("\n" + c.note + "\n"), std::string::npos) << r.out;
  }
}

// Every file of the base folder with its size and time, to see that nothing changed.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> tree(const fs::path& root) {
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
  return out;
}

TEST_F(ExplainProgram, WritesNothing) {
  fs::remove_all(base() / "Export");
  const auto before = tree(base());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--month", "2024-03", "H-8100-1"}, {"--month", "2024-03", "--totals", "--json"}}) {
    EXPECT_EQ(explain(args).status, 0);
    EXPECT_EQ(tree(base()), before);
  }
}

// A batch root with two generated customers and, between them in name, one
// without a translation file.
TEST(KeepGoing, AFailingCustomerIsReportedAndTheOthersAreExported) {
  TempDir dir;
  const fs::path kunden = dir.path() / "quillor" / "Kunden";
  std::string command;
  ASSERT_EQ(testing::generate_base_folder("tiny", kunden / "a_good",
                                               command),
            0)
      << command;
  fs::copy(kunden / "a_good", kunden / "c_good", fs::copy_options::recursive);
  fs::create_directories(kunden / "b_bad");
  fs::copy(kTestData / "bad_no_translation" / "data", kunden / "b_bad" / "data", fs::copy_options::recursive);

  const RunResult r = run_program_of(TARVEK_BINARY, {"--keep-going"}, dir.path(), {}, dir.path());
  EXPECT_EQ(r.status, 1);
  std::set<std::string> names;
  for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
    names.insert(r.out.substr(at, end - at));
  EXPECT_EQ(names, (std::set<std::string>{"a_good", "b_bad", "c_good"}));
  const std::string failure =
      "tarvek: b_bad: " + testing::shown_working_folder(dir.path() / "quillor" / "Kunden" / "b_bad" / "data");
  EXPECT_EQ(r.err.rfind(failure, 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  EXPECT_NE(r.err.find("\ntarvek: 1 customer folder failed: b_bad\n"), std::string::npos) << r.err;
  for (const char* good : {"a_good", "c_good"})
    EXPECT_FALSE(testing::exported_months(kunden / good).empty()) << good;

  const RunResult help = run_program_of(TARVEK_BINARY, {"--help"}, dir.path(), {}, dir.path());
  EXPECT_NE(help.out.find("--keep-going"), std::string::npos);
  EXPECT_EQ(run_program_of(TARVEK_BINARY, {"--keep-going", "--bogus"}, dir.path(), {}, dir.path()).status, 2);
}

}  // namespace
}  // namespace tarvek
