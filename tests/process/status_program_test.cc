// tarvek-status run as a program on small base folders: every state of a
// month, the figures of its files, the text, the JSON, the exit status, the
// batch root, and that it changes nothing. The date comes from the test hook
// TARVEK_TODAY; on 2024-04-05 the months are 2023-04 to 2024-03.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "child_process.h"
#include "export/clock.h"
#include "export/folder_layout.h"
#include "export/protocol_log.h"
#include "export/tarvek.h"
#include "ledger/input_csv.h"
#include "status/status_figure_text.h"
#include "status_files.h"

namespace tarvek {
namespace {

using namespace testing;
// Parsed keeping the order of keys, which the documented format fixes.
using Json = nlohmann::ordered_json;

constexpr const char* kToday = "TARVEK_TODAY=2024-04-05";

RunResult run_status(const ScratchFolder& dir, const std::vector<std::string>& args, const fs::path& cwd,
                     const char* today = kToday) {
  return run_program(Program{TARVEK_STATUS_BINARY, args, cwd, {today}}, dir.path());
}

// What lies in a month's files, and what the overview must make of them.
struct MonthCase {
  const char* month;  // YYYY-MM
  // Files: -1 for no XML file, -2 for a folder standing at its path.
  int xml_records;
  std::optional<std::string> log;
  std::optional<std::string> ignored;
  int invalid_rows;  // -1 for no invalid-rows file
  // Expected.
  const char* state;
  std::optional<std::uint64_t> records, unmapped_accounts;
  std::optional<double> unmapped_euros, unmapped_units;
  std::optional<std::uint64_t> invalid;  // the file's rows but its last, the pivot's total row
};

const std::string kInfo = protocol_log_entry("INFO", "(12, 7)");
const std::string kNoData = protocol_log_entry("ERROR", kNoDataMessage);

// One base folder in every state; reports left from earlier runs count
// whatever the state.
const std::vector<MonthCase> kMonths = {
    {"2023-04", 3, kInfo, unmapped_report({{"H-4711", "-1000,25"}, {"H-4712", "-234,25"}}, "-1234,5"), 2,
     "exported", 3, 2, -1234.5, 0.0, 1},
    {"2023-05", -1, kInfo + kInfo + kNoData, std::nullopt, -1, "no data", {}, {}, {}, {}, {}},
    {"2023-06", -1, kInfo + kInfo, std::nullopt, 1, "incomplete", {}, {}, {}, {}, 0},
    {"2023-07", -1, std::string(), std::nullopt, -1, "incomplete", {}, {}, {}, {}, {}},
    {"2023-08", -1, std::nullopt, std::nullopt, -1, "not run", {}, {}, {}, {}, {}},
    {"2023-09", -2, std::nullopt, std::nullopt, -1, "exported", {}, {}, {}, {}, {}},
    {"2023-10", 0, kInfo, std::nullopt, 1, "exported", 0, {}, {}, {}, 0},
    // A statistics account's amount is in units.
    {"2023-11", -1, std::nullopt, unmapped_report({{"H-1", "7,0"}, {"H-4711_STK-1", "2,0"}}, "9,0"), 4, "not run", {},
     2, 7.0, 2.0, 3},
    {"2023-12", 1, kInfo, unmapped_report({{"H-1", ""}}, ""), 1, "exported", 1, 1, 0.0, 0.0, 0},
    {"2024-01", -1, kNoData, unmapped_report({}, "0,0"), 3, "no data", {}, 0, 0.0, 0.0, 2},
    // The no-data text inside a longer entry is no no-data stop.
    {"2024-02", -1, protocol_log_entry("INFO", std::string("x") + std::string(kNoDataMessage)), std::nullopt, -1,
     "incomplete", {}, {}, {}, {}, {}},
    {"2024-03", 2, kInfo, unmapped_report({{"\"H;1\"", "1e+16"}, {"H-2", "-0,5"}}, "1,5e+16"), 1, "exported", 2, 2,
     1e16, 0.0, 0},
};

void write_months(const fs::path& base, const std::vector<MonthCase>& months) {
  for (const MonthCase& c : months) {
    const std::string m(c.month);
    const PeriodFiles f = period_files(base.string(), *parse_period(m).period);
    if (c.xml_records >= 0) write_file(f.xml, xml_with_records(c.xml_records));
    if (c.xml_records == -2) fs::create_directories(f.xml);
    if (c.log) write_file(f.protocol_log, *c.log);
    if (c.ignored) write_file(f.ignored, *c.ignored);
    if (c.invalid_rows >= 0) write_file(f.invalid, invalid_rows_file(c.invalid_rows));
  }
}

// An amount as the text shows it, from the JSON number or the string of
// digits JSON carries where a double cannot.
std::string amount_text(const Json& j) {
  if (j.is_string()) {
    std::string text = j.get<std::string>();
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
  }
  return total_text(j.get<double>());
}

void expect_amount(const Json& j, const std::optional<double>& want, const std::string& what) {
  if (!want) {
    EXPECT_TRUE(j.is_null()) << what << ": " << j;
    return;
  }
  ASSERT_TRUE(j.is_number() || j.is_string()) << what << ": " << j;
  EXPECT_EQ(amount_text(j), total_text(*want)) << what;
}

template <typename T>
void expect_figure(const Json& j, const std::optional<T>& want, const std::string& what) {
  if (!want) {
    EXPECT_TRUE(j.is_null()) << what << ": " << j;
  } else {
    ASSERT_TRUE(j.is_number()) << what << ": " << j;
    EXPECT_EQ(j.get<T>(), *want) << what;
  }
}

TEST(StatusProgram, JsonShowsEveryStateAndFigure) {
  ScratchFolder dir;
  const fs::path base = dir.path() / "dealer";
  write_months(base, kMonths);
  RunResult r = run_status(dir, {"--json", base.string()}, dir.path());
  EXPECT_EQ(r.status, 1) << "months are incomplete\n" << r.err;
  const Json doc = Json::parse(r.out);
  EXPECT_EQ(doc.at("date"), "2024-04-05");
  ASSERT_EQ(doc.at("folders").size(), 1u);
  const Json& folder = doc["folders"][0];
  EXPECT_EQ(folder.at("folder"), base.string());
  const Json& months = folder.at("months");
  ASSERT_EQ(months.size(), kMonths.size());
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    const MonthCase& c = kMonths[i];
    const Json& m = months[i];
    SCOPED_TRACE(c.month);
    // The documented keys, in the documented order.
    std::vector<std::string> keys;
    for (auto it = m.begin(); it != m.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"month", "state", "records", "unmapped_accounts", "unmapped_euros",
                                              "unmapped_units", "invalid_rows"}));
    EXPECT_EQ(m.at("month"), c.month);
    EXPECT_EQ(m.at("state"), c.state);
    expect_figure(m.at("records"), c.records, "records");
    expect_figure(m.at("unmapped_accounts"), c.unmapped_accounts, "unmapped_accounts");
    expect_amount(m.at("unmapped_euros"), c.unmapped_euros, "unmapped_euros");
    expect_amount(m.at("unmapped_units"), c.unmapped_units, "unmapped_units");
    expect_figure(m.at("invalid_rows"), c.invalid, "invalid_rows");
  }
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string figure_text(const std::optional<std::uint64_t>& n) { return n ? std::to_string(*n) : "-"; }

TEST(StatusProgram, TextIsOneAlignedTablePerFolderAndASummary) {
  ScratchFolder dir;
  const fs::path base = dir.path() / "dealer";
  write_months(base, kMonths);
  RunResult r = run_status(dir, {base.string()}, dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 1 + 1 + kMonths.size() + 1 + 1) << r.out;
  EXPECT_EQ(lines[0], base.string());
  const std::string& heading = lines[1];
  EXPECT_EQ(heading.rfind("month", 0), 0u) << heading;
  // Figures are right-aligned under their headings: each column ends where
  // its heading ends.
  std::vector<std::size_t> ends;
  for (const char* name : {"records", "unmapped_accounts", "unmapped_euros", "unmapped_units", "invalid_rows"}) {
    std::size_t at = heading.find(name);
    ASSERT_NE(at, std::string::npos) << name;
    ends.push_back(at + std::string(name).size());
  }
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    const MonthCase& c = kMonths[i];
    const std::string& line = lines[2 + i];
    SCOPED_TRACE(line);
    EXPECT_EQ(line.substr(0, 7), c.month);
    EXPECT_EQ(line.substr(heading.find("state"), std::string(c.state).size()), c.state);
    // Amounts with a decimal comma, as the rest of the tool writes them.
    const std::string want[] = {figure_text(c.records), figure_text(c.unmapped_accounts),
                                total_text(c.unmapped_euros), total_text(c.unmapped_units), figure_text(c.invalid)};
    for (std::size_t k = 0; k < 5; ++k) {
      ASSERT_GE(line.size(), ends[k]);
      EXPECT_EQ(line.substr(ends[k] - want[k].size(), want[k].size()), want[k]) << "column " << k;
      EXPECT_EQ(line[ends[k] - want[k].size() - 1], ' ') << "column " << k;
    }
    EXPECT_EQ(line.size(), ends.back()) << "no trailing blanks";
  }
  EXPECT_EQ(lines[2 + kMonths.size()], "");
  EXPECT_EQ(lines.back(), "2024-04-05: 1 folder, 12 months: 5 exported, 2 no data, 3 incomplete, 2 not run");
}

TEST(StatusProgram, ExitStatus) {
  ScratchFolder dir;
  const fs::path done = dir.path() / "done", failed = dir.path() / "failed";
  write_months(done, {kMonths[0], kMonths[1], kMonths[4]});
  write_months(failed, {kMonths[0], kMonths[3]});
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out_begins;  // what standard output begins with
    const char* err_has;     // what standard error holds ("" for nothing)
  };
  const std::vector<Case> cases = {
      {{done.string()}, 0, "", ""},
      {{"--json", done.string()}, 0, "{", ""},
      {{failed.string()}, 1, "", ""},
      {{"--html", (dir.path() / "page.html").string(), failed.string()}, 1, "", ""},
      {{"--help"}, 0, "usage: tarvek-status", ""},
      {{"--version"}, 0, "tarvek " TARVEK_VERSION "\n", ""},
      {{"--bogus", done.string()}, 2, "", "unknown option '--bogus'"},
      {{"--html"}, 2, "", "--html needs a FILE"},
      {{"--json", "--json"}, 2, "", "--json given twice"},
      {{done.string(), failed.string()}, 2, "", "more than one FOLDER"},
      {{(dir.path() / "absent").string()}, 1, "", "absent: no such folder"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    RunResult r = run_status(dir, c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out.rfind(c.out_begins, 0), 0u) << r.out;
    if (*c.err_has == 0) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
      EXPECT_EQ(r.err.rfind("tarvek-status: ", 0), 0u) << r.err;
    }
    if (c.status == 2) {
      EXPECT_EQ(r.out, "") << "a usage error prints nothing on standard output";
    }
  }
  EXPECT_TRUE(fs::exists(dir.path() / "page.html")) << "the page is written also when a month is incomplete";
  RunResult bad_date = run_status(dir, {done.string()}, dir.path(), "TARVEK_TODAY=2024-13-01");
  EXPECT_EQ(bad_date.status, 2);
}

TEST(StatusProgram, BatchRootCoversCustomersInListingOrderAndWritesNothing) {
  ScratchFolder dir;
  const fs::path root = dir.path() / "root", kunden = root / "quillor/Kunden";
  write_months(kunden / "alpha", {kMonths[0]});
  write_months(kunden / "beta", {kMonths[1]});
  fs::create_directories(kunden / "gamma");
  write_file(kunden / "notes.txt", "not a customer");
  write_months(root, {kMonths[0]});  // the root itself is no base folder here
  std::vector<std::string> order;
  for (const auto& e : fs::directory_iterator(kunden))
    if (e.is_directory()) order.push_back(e.path().filename().string());
  const std::set<std::string> before = paths_below(root);

  // FOLDER given, and the working directory as the default.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--json", root.string()},
                                                std::vector<std::string>{"--json"}}) {
    RunResult r = run_status(dir, args, root);
    EXPECT_EQ(r.status, 0) << r.err;
    const Json doc = Json::parse(r.out);
    // Each customer's one month with files, as in write_months above.
    const std::map<std::string, std::pair<int, std::string>> month_state = {
        {"alpha", {0, "exported"}}, {"beta", {1, "no data"}}, {"gamma", {0, "not run"}}};
    std::vector<std::string> folders;
    for (const Json& f : doc.at("folders")) {
      const std::string name = f.at("folder");
      folders.push_back(name);
      ASSERT_EQ(f.at("months").size(), 12u);
      const auto& [index, state] = month_state.at(name);
      EXPECT_EQ(f["months"][index]["state"], state) << name;
    }
    // Wine lists a folder in an order of its own.
    if (windows_programs()) {
      std::sort(folders.begin(), folders.end());
      std::sort(order.begin(), order.end());
    }
    EXPECT_EQ(folders, order);
  }
  RunResult text = run_status(dir, {root.string()}, dir.path());
  EXPECT_EQ(lines_of(text.out).back(), "2024-04-05: 3 folders, 36 months: 1 exported, 1 no data, 0 incomplete, 34 not run");
  EXPECT_EQ(paths_below(root), before) << "the overview created or removed something";
  EXPECT_FALSE(fs::exists(kunden / "gamma/Export"));

  // quillor/Kunden as a file: no base folder at all.
  fs::remove_all(kunden);
  write_file(kunden, "x");
  RunResult none = run_status(dir, {"--json", root.string()}, dir.path());
  EXPECT_EQ(none.status, 0);
  EXPECT_TRUE(Json::parse(none.out).at("folders").empty());
}

// The overview agrees with what a real export writes: states from the
// results of export_period, figures read back with the project's XML and CSV
// readers.
TEST(StatusProgram, FiguresAgreeWithARealExport) {
  ScratchFolder dir;
  const fs::path base = dir.path() / "dealer";
  fs::create_directories(base);
  fs::copy(fs::path(TARVEK_TEST_DATA) / "e2e_open_year/data", base / "data", fs::copy_options::recursive);
  TARVEK run(base.string(), fixed_clock(2024, 4, 5));
  std::vector<std::string> states;
  for (const Period& p : run.trailing_periods()) {
    fs::create_directories(base / "Export" / p.year_text() / "info");
    states.push_back(run.export_period(p.year_text(), p.month_text()) ? "exported" : "no data");
  }
  ASSERT_NE(std::find(states.begin(), states.end(), "exported"), states.end());

  RunResult r = run_status(dir, {"--json", base.string()}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const Json months = Json::parse(r.out)["folders"][0]["months"];
  ASSERT_EQ(months.size(), states.size());
  std::size_t i = 0;
  for (const Period& p : run.trailing_periods()) {
    const Json& m = months[i];
    SCOPED_TRACE(p.text());
    EXPECT_EQ(m.at("state"), states[i++]);
    const PeriodFiles f = period_files(base.string(), p);
    if (fs::exists(f.xml)) {
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_file(f.xml.c_str()));
      std::uint64_t records = 0;
      for (pugi::xml_node n : doc.child("HbvData").child("RecordList").children("Record")) {
        (void)n;
        ++records;
      }
      EXPECT_EQ(m.at("records"), records);
    } else {
      EXPECT_TRUE(m.at("records").is_null());
    }
    if (fs::exists(f.ignored)) {
      InputOptions options;
      options.text_columns = 1;
      options.always_double = {"CumulatedYear"};
      Table report = read_input_csv(f.ignored, options);
      const Column& total = report.at("CumulatedYear");
      EXPECT_EQ(m.at("unmapped_accounts"), report.rows() - 1);
      // Euros and units together make the report's total.
      EXPECT_EQ(total_text(m.at("unmapped_euros").get<double>() + m.at("unmapped_units").get<double>()),
                total_text(total.doubles()[report.rows() - 1]));
    } else {
      EXPECT_TRUE(m.at("unmapped_accounts").is_null());
    }
    if (fs::exists(f.invalid)) {
      EXPECT_EQ(m.at("invalid_rows"), read_input_csv(f.invalid, InputOptions{}).rows() - 1);
    } else {
      EXPECT_TRUE(m.at("invalid_rows").is_null());
    }
  }
}

}  // namespace
}  // namespace tarvek
