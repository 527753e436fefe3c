// tarvek-explain and tarvek --keep-going.
//
// The core checks run over every month a base folder exports, on the golden
// folders (tests/data/e2e_*) and on a generated dealer: for every record of
// every XML file, the road of its CostAccountingString lists exactly the
// records of the file with that key, with the leaves as the file has them,
// and the values of its contributors add up to the record's leaves; every
// dealer account of an unmapped-account report is explained as unmapped
// with the CumulatedYear of its row there; and every month's reconciliation
// has a difference of 0,00 in euros and in units.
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

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "explain/explain_json.h"
#include "explain/explain_key.h"
#include "export/clock.h"
#include "export/tarvek.h"
#include "ledger/csv_records.h"
#include "output/hbv_xml.h"
#include "output/xml_lines.h"
#include "program_runs.h"
#include "table/compensated_sum.h"
#include "table/latin1.h"
#include "table/number_text.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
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

// The leaves of one Record: name and text (UTF-8), in document order.
using Leaves = std::vector<std::pair<std::string, std::string>>;

std::vector<Leaves> xml_records(const fs::path& xml) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(xml.c_str())) << xml;
  std::vector<Leaves> out;
  for (pugi::xml_node record : doc.child("HbvData").child("RecordList").children("Record")) {
    Leaves leaves;
    for (pugi::xml_node leaf : record.children()) leaves.emplace_back(leaf.name(), leaf.child_value());
    out.push_back(std::move(leaves));
  }
  return out;
}

std::string leaf(const Leaves& leaves, const std::string& name) {
  for (const auto& [n, text] : leaves)
    if (n == name) return text;
  return "";
}

// The months a base folder exported, from the names of its XML files.
std::vector<Period> exported_months(const fs::path& base) {
  std::vector<Period> out;
  for (const auto& e : fs::recursive_directory_iterator(base / "Export")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("export_", 0) == 0 && e.path().extension() == ".xml")
      out.push_back(*parse_period(name.substr(7, 7)).period);
  }
  std::sort(out.begin(), out.end(), [](const Period& a, const Period& b) { return a.text() < b.text(); });
  return out;
}

// The rows of an unmapped-account report (the total row left out): dealer
// account (Latin-1) and the text of its CumulatedYear.
std::vector<std::pair<std::string, std::string>> report_rows(const fs::path& csv) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::size_t cumulated = 0;
  split_csv_records(read_file(csv), csv.string(), [&](std::vector<std::string>& fields, std::size_t line) {
    if (line == 1) {
      cumulated = static_cast<std::size_t>(std::find(fields.begin(), fields.end(), "CumulatedYear") - fields.begin());
      return;
    }
    if (fields[0] != "CumulatedYear") rows.emplace_back(fields[0], fields.at(cumulated));
  });
  return rows;
}

Json road_of(TARVEK& run, const Period& month, const std::string& key) {
  return Json::parse(road_json(explain_key(run, month, key)));
}

// The contributors' values of a record, added up as the records are, in
// hundredths as the XML writes them.
std::string contributors_sum(const Json& record, const std::string& column) {
  CompensatedSum sum;
  for (const Json& c : record["contributors"])
    if (c["values"].contains(column) && !c["values"][column].is_null()) sum.add(c["values"][column].get<double>());
  return xml_value_text(Cell::of_double(sum.value()));
}

// Every record of every exported month of `base`, through the road of its
// CostAccountingString.
void check_every_record(const fs::path& base) {
  TARVEK run(base.string());
  std::size_t checked = 0;
  for (const Period& month : exported_months(base)) {
    SCOPED_TRACE(month.text());
    const std::vector<Leaves> records = xml_records(base / "Export" / month.year_text() /
                                                    ("export_" + month.text() + ".xml"));
    std::map<std::string, std::vector<const Leaves*>> by_key;
    for (const Leaves& r : records) by_key[leaf(r, "CostAccountingString")].push_back(&r);
    for (const auto& [key, wanted] : by_key) {
      SCOPED_TRACE(key);
      const Json road = road_of(run, month, key);
      EXPECT_EQ(road["kind"], "record");
      EXPECT_TRUE(road["note"].is_null()) << road["note"];
      ASSERT_EQ(road["records"].size(), wanted.size());
      for (std::size_t i = 0; i < wanted.size(); ++i) {
        const Json& got = road["records"][i];
        Leaves values;
        for (const auto& [name, text] : got["values"].items()) values.emplace_back(name, text.get<std::string>());
        EXPECT_EQ(values, *wanted[i]);
        ASSERT_FALSE(got["contributors"].empty());
        // The amounts follow Decimals.
        bool amounts = false;
        for (const auto& [name, text] : *wanted[i]) {
          if (amounts) {
            EXPECT_EQ(contributors_sum(got, name), text) << name;
          }
          amounts = amounts || name == "Decimals";
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0u);
}

// Every dealer account of every unmapped-account report, through its road.
void check_every_unmapped_account(const fs::path& base) {
  TARVEK run(base.string());
  for (const Period& month : exported_months(base)) {
    const fs::path report = base / "Export" / month.year_text() / "info" / ("ignoriert_" + month.text() + ".csv");
    if (!fs::exists(report)) continue;
    for (const auto& [account, cumulated] : report_rows(report)) {
      SCOPED_TRACE(month.text() + " " + latin1_to_utf8(account));
      const Json road = road_of(run, month, account);
      EXPECT_EQ(road["kind"], "dealer_account");
      EXPECT_TRUE(road["unmapped"].get<bool>());
      // The key's own row; a statistics twin without translation follows it.
      ASSERT_FALSE(road["unmapped_accounts"].empty());
      const Json& row = road["unmapped_accounts"][0];
      EXPECT_EQ(row["dealer_account"], latin1_to_utf8(account));
      const Json& value = row["values"]["CumulatedYear"];
      EXPECT_EQ(value.is_null() ? std::string() : number_text(value.get<double>(), ','), cumulated);
    }
  }
}

// Every exported month's reconciliation.
void check_every_month_adds_up(const fs::path& base) {
  TARVEK run(base.string());
  for (const Period& month : exported_months(base)) {
    SCOPED_TRACE(month.text());
    const MonthTotals t = explain_totals(run, month);
    EXPECT_EQ(t.euros.difference, 0.0);
    EXPECT_EQ(t.units.difference, 0.0);
    EXPECT_GT(t.euros.bookings.rows, 0u);
  }
}

// A base folder holding a copy of a fixture's data, exported for every
// month a run on 5 April 2024 considers.
class GoldenFolder : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    fs::copy(kTestData / GetParam() / "data", dir_.path() / "data", fs::copy_options::recursive);
    tarvek_export(dir_.path().string(), fixed_clock(2024, 4, 5, 9, 7, 2));
  }
  TempDir dir_;
};

TEST_P(GoldenFolder, EveryRecordIsTheSumOfItsContributors) { check_every_record(dir_.path()); }
TEST_P(GoldenFolder, EveryUnmappedAccountIsExplainedAsItsReportRow) { check_every_unmapped_account(dir_.path()); }
TEST_P(GoldenFolder, EveryMonthAddsUp) { check_every_month_adds_up(dir_.path()); }

INSTANTIATE_TEST_SUITE_P(Explain, GoldenFolder,
                         ::testing::Values("e2e_open_year", "e2e_closed_year", "e2e_missing_amounts"));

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

TEST_F(GeneratedDealer, EveryRecordIsTheSumOfItsContributors) { check_every_record(base()); }
TEST_F(GeneratedDealer, EveryUnmappedAccountIsExplainedAsItsReportRow) { check_every_unmapped_account(base()); }
TEST_F(GeneratedDealer, EveryMonthAddsUp) { check_every_month_adds_up(base()); }

// What each kind of key picks out of March 2024 of the open-year fixture.
TEST(ExplainKey, EachKindOfKeyPicksItsRoad) {
  TempDir dir;
  fs::copy(kTestData / "e2e_open_year" / "data", dir.path() / "data", fs::copy_options::recursive);
  TARVEK run(dir.path().string());
  struct Case {
    std::string key, kind;
    std::set<std::string> booking_accounts, working_rows;
    std::set<std::string> booking_kinds;
  };
  const std::vector<Case> cases = {
      // Its statistics twin is booked under its own dealer account.
      {"H-8100-1", "dealer_account", {"H-8100-1", "H-8100_STK-1"},
       {"01-01-8100-05-01-01", "01-01-8100_STK-05-01-01"}, {"window", "statistics"}},
      // Two translation rows: one booking reaches two working rows.
      {"H-4700-1", "dealer_account", {"H-4700-1"}, {"01-01-4700-10-01-01", "01-02-4700-10-01-01"}, {"window"}},
      // Opening rows from the previous year (its period 13 included).
      {"H-1200-0", "dealer_account", {"H-1200-0"}, {"01-01-1200-00-00-00"}, {"opening", "window"}},
      {"01-01-0861-00-00-00", "dealer_account", {"01-01-0861-00-00-00"}, {"01-01-0861-00-00-00"}, {"opening"}},
      {"H-8000_STK-1", "dealer_account", {"H-8000_STK-1"}, {}, {"statistics"}},
      {"01-01-4700-10-01-01", "skr51_account", {"H-4700-1"}, {"01-01-4700-10-01-01"}, {"window"}},
      // Two accounts that the rules bring to one record.
      {"0101110101", "record", {"H-8000-1", "H-8000-2"}, {"01-01-8000-05-01-01", "01-01-8000-25-01-01"},
       {"window"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Json road = road_of(run, Period(2024, 3), c.key);
    EXPECT_EQ(road["kind"], c.kind);
    std::set<std::string> accounts, kinds, rows;
    for (const Json& b : road["bookings"]) {
      accounts.insert(b["dealer_account"].get<std::string>());
      kinds.insert(b["kind"].get<std::string>());
    }
    for (const Json& w : road["working_rows"]) rows.insert(w["skr51_account"].get<std::string>());
    EXPECT_EQ(accounts, c.booking_accounts);
    EXPECT_EQ(kinds, c.booking_kinds);
    EXPECT_EQ(rows, c.working_rows);
  }

  // A foreign make: the make join finds no entry for make 05 and sets 99.
  const Json foreign = road_of(run, Period(2024, 3), "H-8000-9");
  const Json& segments = foreign["working_rows"][0]["segments"];
  EXPECT_EQ(segments["split"]["Marke"], "05");
  EXPECT_EQ(segments["make_join"]["make"], "99");
  EXPECT_TRUE(segments["make_join"]["make_code"].is_null());
  // A dealer account with two translation rows is flagged, and each of its
  // rows has its whole amount as its share.
  const Json twice = road_of(run, Period(2024, 3), "H-4700-1");
  for (const Json& t : twice["translations"]) EXPECT_TRUE(t["counted_twice"].get<bool>());
  for (const Json& w : twice["working_rows"]) EXPECT_EQ(w["share"]["CumulatedYear"].get<double>(), 60.0);
}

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
  for (const char* good : {"a_good", "c_good"}) EXPECT_FALSE(exported_months(kunden / good).empty()) << good;

  const RunResult help = run_program_of(TARVEK_BINARY, {"--help"}, dir.path(), {}, dir.path());
  EXPECT_NE(help.out.find("--keep-going"), std::string::npos);
  EXPECT_EQ(run_program_of(TARVEK_BINARY, {"--keep-going", "--bogus"}, dir.path(), {}, dir.path()).status, 2);
}

}  // namespace
}  // namespace tarvek
