// What explaining a key finds in a month of a small base folder made for it
// (tests/data/explain_reproducers): every view of a key that names several
// things, the balance rows a month leaves out with the reason, where the
// folder knows a key that the month does not, the file on disk, the months
// no run exports, exact amounts and the run's own booking.

#include <gtest/gtest.h>

#include "explain/explain_text.h"
#include "explain/explain_text_forms.h"
#include "explain_checks.h"
#include "export/clock.h"

namespace tarvek {
namespace {

using namespace testing;

const fs::path kFixture = fs::path(TARVEK_TEST_DATA) / "explain_reproducers";
const Period kMarch{2024, 3};

class ExplainKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(kFixture / "data", dir_.path() / "data", fs::copy_options::recursive); }
  std::vector<Road> views(const std::string& key, ExplainAsk ask = {}, const Period& month = kMarch) {
    TARVEK run(dir_.path().string());
    return explain_key(run, month, key, ask);
  }
  Json json(const std::string& key, ExplainAsk ask = {}, const Period& month = kMarch) {
    return Json::parse(views_json(views(key, ask, month)));
  }
  ScratchFolder dir_;
};

TEST_F(ExplainKeyTest, AKeyFoundNowhereSaysWhereTheFolderKnowsIt) {
  const std::string file = "data/Kontenrahmen_uebersetzt.csv";
  const struct {
    std::string key;
    std::optional<KeyKind> as;
    Period month;
    std::string message;
  } cases[] = {
      {"H-0000-0", {}, kMarch, "KEY 'H-0000-0' is no dealer account, SKR51 account or CostAccountingString of 2024-03"},
      // The pivot's total row is no account.
      {"CumulatedYear", {}, kMarch,
       "KEY 'CumulatedYear' is no dealer account, SKR51 account or CostAccountingString of 2024-03"},
      {"K-9999-1", {}, kMarch,
       "KEY 'K-9999-1' is no dealer account, SKR51 account or CostAccountingString of 2024-03; known to the folder: "
       "dealer account on line 18 of " + file},
      {"01-01-9999-00-00-00", {}, kMarch,
       "KEY '01-01-9999-00-00-00' is no dealer account, SKR51 account or CostAccountingString of 2024-03; known to "
       "the folder: SKR51 account on line 18 of " + file},
      // Its rows come after the month's window.
      {"U-4999-1", {}, Period{2024, 1},
       "KEY 'U-4999-1' is no dealer account, SKR51 account or CostAccountingString of 2024-01; known to the folder: 2 "
       "balance rows, of periods 202402 and 202405; its last booking is in 2024-05"},
      {"H-4000-1", KeyKind::kRecord, kMarch,
       "KEY 'H-4000-1' is no CostAccountingString of 2024-03; known to the folder: dealer account on line 6 of " +
           file + "; 4 balance rows, of periods 202401, 202402, 202403 and 202404; its last booking is in 2024-04"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of([&] { views(c.key, ExplainAsk{c.as, true}, c.month); }), c.message) << c.key;
}

TEST_F(ExplainKeyTest, AKeyThatNamesSeveralThingsGetsEveryView) {
  const Json both = json("01-01-1200-00-00-07");
  EXPECT_EQ(both["kinds"], Json::parse(R"(["dealer_account", "skr51_account"])"));
  ASSERT_EQ(both["views"].size(), 2u);
  // The dealer view names the other dealer account whose booking is in the cells.
  const Json& row = both["views"][0]["working_rows"][0];
  EXPECT_EQ(row["cells"]["CumulatedYear"], 1600.0);
  EXPECT_EQ(row["share"]["CumulatedYear"], 1100.0);
  EXPECT_EQ(row["other_dealer_accounts"], Json::parse(R"(["X-1200-77"])"));
  // The SKR51 view has the bookings of both.
  std::set<std::string> dealers;
  for (const Json& b : both["views"][1]["bookings"]) dealers.insert(b["dealer_account"].get<std::string>());
  EXPECT_EQ(dealers, (std::set<std::string>{"01-01-1200-00-00-07", "X-1200-77"}));
  // One view picked: today's single document, with its kind.
  const Json skr = json("01-01-1200-00-00-07", ExplainAsk{KeyKind::kSkrAccount, true});
  EXPECT_EQ(skr["kind"], "skr51_account");
  EXPECT_EQ(skr["kinds"], Json::parse(R"(["skr51_account"])"));
  const std::string text = views_text(views("01-01-1200-00-00-07"));
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "01-01-1200-00-00-07 names 2 things in 2024-03: dealer account and SKR51 account; each view follows "
            "(--as dealer, skr51 or record shows one)");
  EXPECT_NE(text.find("\n     the rest from    X-1200-77\n"), std::string::npos) << text;
}

TEST_F(ExplainKeyTest, BalanceRowsTheMonthLeavesOutAreShownWithTheReason) {
  const struct {
    std::string key;
    std::vector<std::pair<std::string, Json>> rows;  // period, left_out
    bool zero_note;
  } cases[] = {
      // A profit-and-loss account's row of the previous year does not open the year.
      {"01-01-234-00-00-00", {{"202305", std::string(kLeftOutProfitAndLoss)}}, false},
      {"H-4000-1",
       {{"202401", nullptr}, {"202402", nullptr}, {"202403", std::string(kLeftOutZero)},
        {"202404", std::string(kLeftOutPeriod)}},
       true},
      {"A-8420-42", {{"202401", nullptr}, {"202403", nullptr}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Json road = json(c.key, ExplainAsk{KeyKind::kDealerAccount, true});
    ASSERT_EQ(road["balance_rows"].size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(road["balance_rows"][i]["period"], c.rows[i].first);
      EXPECT_EQ(road["balance_rows"][i]["left_out"], c.rows[i].second);
    }
    const std::string text = views_text(views(c.key, ExplainAsk{KeyKind::kDealerAccount, true}));
    EXPECT_EQ(text.find("(a row whose amount and quantity are both 0 makes no booking)") != std::string::npos,
              c.zero_note);
  }
  // The account of the left-out row is still shown with its translation line.
  const Json known = json("01-01-234-00-00-00");
  EXPECT_TRUE(known["bookings"].empty());
  EXPECT_EQ(known["translations"][0]["line"], 17);
}

TEST_F(ExplainKeyTest, AmountsAreExactAndTheRunsOwnBookingIsMarked) {
  const std::string text = views_json(views("H-4000-1", ExplainAsk{KeyKind::kDealerAccount, true}));
  EXPECT_NE(text.find("\"CumulatedYear\": 0.3\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("0.30000000000000004"), std::string::npos);
  const Json carry = json("01-01-0861-00-00-00", ExplainAsk{KeyKind::kDealerAccount, true});
  ASSERT_EQ(carry["bookings"].size(), 1u);
  EXPECT_TRUE(carry["bookings"][0]["made_by_run"].get<bool>());
  EXPECT_EQ(carry["bookings"][0]["amount"], -1000.0);
  EXPECT_TRUE(carry["balance_rows"][0]["made_by_run"].get<bool>());
  EXPECT_FALSE(json("H-4000-1", ExplainAsk{KeyKind::kDealerAccount, true})["bookings"][0]["made_by_run"].get<bool>());
}

TEST_F(ExplainKeyTest, TheTextHidesNoBlankAndWrapsLongRows) {
  const std::string blank = views_text(views("H-4000-1 "));
  EXPECT_EQ(blank.substr(0, blank.find('\n')), "Dealer account 'H-4000-1 ' in 2024-03");
  const std::string empty = views_text(views("E-1-1"));
  EXPECT_NE(empty.find("\n   ''\n"), std::string::npos) << empty;
  const std::string months = views_text(views("M-4000-1", {}, Period{2024, 12}));
  EXPECT_NE(months.find("Period12 1012,12"), std::string::npos) << months;
  for (std::size_t at = 0, end; (end = months.find('\n', at)) != std::string::npos; at = end + 1)
    EXPECT_LE(width(months.substr(at, end - at)), kTextColumns) << months.substr(at, end - at);
}

TEST_F(ExplainKeyTest, AMissingFileIsNamedForWhatTheMonthIs) {
  const struct {
    bool month_of_runs;
    std::string note;
  } cases[] = {
      {true, "Export/2024/export_2024-03.xml does not exist: the month is not exported yet"},
      {false, "Export/2024/export_2024-03.xml does not exist: 2024-03 is outside the months a run exports"},
  };
  for (const auto& c : cases) {
    const Json road = json("H-4000-1", ExplainAsk{KeyKind::kDealerAccount, c.month_of_runs});
    EXPECT_EQ(road["note"], c.note);
    EXPECT_FALSE(road["records_as_on_disk"].get<bool>());
  }
}

// The record of A-8420-42 after its translation row is deleted, and then
// the row of its statistics twin too: the file still holds both records.
TEST_F(ExplainKeyTest, RecordsTheFileHoldsThatTheMonthNoLongerMakes) {
  tarvek_export(dir_.path().string(), fixed_clock(2025, 1, 5, 9, 7, 2));
  const fs::path translation = dir_.path() / "data" / "Kontenrahmen_uebersetzt.csv";
  const std::string original = read_file(translation);
  // Its money and its quantities reach one CostAccountingString with two accounts.
  const Json before = json("A-8420-42", ExplainAsk{KeyKind::kDealerAccount, true});
  ASSERT_EQ(before["records"].size(), 2u);
  const std::string key = before["records"][0]["cost_accounting_string"];
  ASSERT_EQ(before["records"][1]["cost_accounting_string"], key);
  auto without = [&](const std::vector<std::string>& accounts) {
    std::string text = original;
    for (const std::string& a : accounts) text.erase(text.find(a + ";"), text.find("\r\n", text.find(a + ";")) + 2 - text.find(a + ";"));
    write_file(translation, text);
  };
  without({"A-8420-42"});
  const Json one = json(key, ExplainAsk{KeyKind::kRecord, true});
  ASSERT_EQ(one["records"].size(), 2u);
  EXPECT_EQ(one["records"][0]["values"]["Account"], "9144");
  EXPECT_EQ(one["records"][1]["values"]["Account"], "8420");
  EXPECT_TRUE(one["records"][1]["on_disk_only"].get<bool>());
  EXPECT_EQ(one["note"], "Export/2024/export_2024-03.xml was made from other inputs: it holds a record the month no "
                         "longer makes: record " + key + " of account 8420");
  without({"A-8420-42", "A-8420_STK-42"});
  const std::vector<Road> gone = views(key);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_TRUE(gone[0].disk_only);
  EXPECT_EQ(gone[0].records.size(), 2u);
  const std::string text = views_text(gone);
  EXPECT_EQ(text.substr(0, text.find('\n')), "CostAccountingString " + key + " in 2024-03: only the XML file on disk has it");
  EXPECT_NE(text.find("(on disk only)"), std::string::npos);
}

}  // namespace
}  // namespace tarvek
