// tarvek-explain --unmapped on the demo folder (the generator's tiny dealer
// on 17 December 2026, exported): the same accounts and amounts as the
// twelve unmapped-account reports, and a draft that the translation reader
// takes once its SKR51 column is filled in, written nowhere near data/.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "explain/explain_draft.h"
#include "explain_checks.h"
#include "export/clock.h"
#include "ledger/input_csv.h"
#include "ledger/translation.h"
#include "output/euro_amounts.h"
#include "program_runs.h"
#include "table/names.h"
#include "table/utf8.h"

namespace tarvek {
namespace {

using namespace testing;

class DemoFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new ScratchFolder();
    const std::string command = "python3 '" + (kSourceDir / "bench" / "generate.py").string() +
                                "' --size tiny --date 2026-12-17 --out '" + base().string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    tarvek_export(base().string(), fixed_clock(2026, 12, 17, 9, 0, 0));
  }
  static void TearDownTestSuite() { delete root_; }
  static fs::path base() { return root_->path() / "demo"; }
  RunResult explain(const std::vector<std::string>& args) {
    return run_program(Program{TARVEK_EXPLAIN_BINARY, args, base(), {"TARVEK_TODAY=2026-12-17"}}, out_.path());
  }
  static ScratchFolder* root_;
  ScratchFolder out_;
};

ScratchFolder* DemoFolder::root_ = nullptr;

// Amounts to the cent, as text: the report's number text or a JSON number.
std::string cents(const std::string& report_text) {
  std::string t = report_text;
  std::replace(t.begin(), t.end(), ',', '.');
  return euro_text(std::stod(t));
}

TEST_F(DemoFolder, UnmappedListsTheAccountsAndAmountsOfTheTwelveReports) {
  // Account -> month -> CumulatedYear of its report row.
  std::map<std::string, std::map<std::string, std::string>> reports;
  std::size_t files = 0;
  for (const Period& month : exported_months(base())) {
    const fs::path report = base() / "Export" / month.year_text() / "info" / ("ignoriert_" + month.text() + ".csv");
    if (!fs::exists(report)) continue;
    ++files;
    for (const auto& [account, cumulated] : report_rows(report)) reports[account][month.text()] = cents(cumulated);
  }
  ASSERT_EQ(files, 12u);
  const RunResult r = explain({"--unmapped", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json doc = Json::parse(r.out);
  EXPECT_EQ(doc["months"].size(), 12u);
  std::map<std::string, std::map<std::string, std::string>> listed;
  double previous = 1e300;
  for (const Json& a : doc["accounts"]) {
    std::string account;
    ASSERT_TRUE(utf8_to_latin1(a["dealer_account"].get<std::string>(), account).empty());
    double largest = 0;
    for (const Json& m : a["months"]) {
      double sum = 0;
      for (const char* kind : {"euros", "units"})
        if (!m[kind].is_null()) {
          sum += m[kind].get<double>();
          largest = std::max(largest, std::fabs(m[kind].get<double>()));
        }
      listed[account][m["month"]] = euro_text(sum);
    }
    EXPECT_LE(largest, previous) << account;  // largest amount first
    previous = largest;
    EXPECT_GT(a["balance_rows"].get<int>(), 0) << account;
  }
  EXPECT_EQ(listed, reports);
  const RunResult text = explain({"--unmapped"});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
            "Dealer accounts without translation in 2025-12 to 2026-11: " + std::to_string(reports.size()) +
                ", largest amount first");
}

TEST_F(DemoFolder, TheDraftReadsBackOnceItsSkr51ColumnIsFilled) {
  const auto before = files_below(base() / "data");
  // Beside the base folder, named as a Windows program under Wine reads it too.
  const fs::path draft = base().parent_path() / "draft.csv";
  const RunResult r = explain({"--unmapped", "--draft", "../draft.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_below(base() / "data"), before);
  const std::string text = read_file(draft);
  const std::string translation = read_file(base() / "data" / "Kontenrahmen_uebersetzt.csv");
  const std::string header = translation.substr(0, translation.find("\r\n"));
  ASSERT_EQ(text.rfind(header + ";Hinweis\r\n", 0), 0u) << text;
  // Each row's SKR51 column filled with the account its hint names.
  std::string filled;
  std::set<std::string> drafted;
  split_csv_records(text, draft.string(), [&](std::vector<std::string>& fields, std::size_t line) {
    if (line > 1) {
      drafted.insert(fields[0]);
      const std::string hint = fields.back();
      fields[1] = hint.substr(hint.rfind(' ') + 1);
      fields[2] = "01", fields[3] = "1844", fields[4] = "01", fields[5] = "12";
    }
    for (std::size_t i = 0; i < fields.size(); ++i) filled += (i ? ";" : "") + fields[i];
    filled += "\r\n";
  });
  const fs::path back = out_.path() / "filled.csv";
  write_file(back, filled);
  const Table table = translation_table(read_translation_file(back.string()), back.string());
  std::set<std::string> read_back;
  for (std::size_t t = 0; t < table.rows(); ++t) {
    read_back.insert(std::string(table.at(names::kDealerAccount).text(t)));
    EXPECT_FALSE(table.at(names::kSkrAccount).text(t).empty());
  }
  read_back.erase(std::string(names::kCarryForwardAccount));  // the row the run adds
  EXPECT_EQ(read_back, drafted);
  EXPECT_FALSE(drafted.empty());

  const RunResult refused = explain({"--unmapped", "--draft", "data/draft.csv"});
  EXPECT_EQ(refused.status, 1);
  // The path as the program's system spells it.
  const std::string draft_in_data = windows_programs() ? "data\\draft.csv" : "data/draft.csv";
  EXPECT_EQ(refused.err, "tarvek-explain: " + draft_in_data +
                             ": the draft is not written into the data folder, whose files a run reads\n");
  EXPECT_EQ(files_below(base() / "data"), before);
}

}  // namespace
}  // namespace tarvek
