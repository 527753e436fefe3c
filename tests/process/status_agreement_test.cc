// tarvek-status and tarvek-explain --totals read one month the same: over
// every month of the golden folders (tests/data/e2e_*), exported, the
// overview's records, unmapped accounts, unmapped euros and units and
// invalid rows are the reconciliation's.

#include <gtest/gtest.h>

#include "explain_checks.h"
#include "export/clock.h"
#include "output/euro_amounts.h"
#include "program_runs.h"

namespace tarvek {
namespace {

using namespace testing;

const fs::path kTestData = TARVEK_TEST_DATA;
const std::vector<std::string> kToday = {"TARVEK_TODAY=2024-04-05"};

// An amount of either program's JSON to the cent; "-" for null.
std::string cents(const Json& amount) { return amount.is_null() ? "-" : euro_text(amount.get<double>()); }

class Agreement : public ::testing::TestWithParam<std::string> {};

TEST_P(Agreement, StatusAndTotalsGiveTheSameFigures) {
  ScratchFolder dir;
  const fs::path base = dir.path() / "base";
  fs::create_directories(base);
  fs::copy(kTestData / GetParam() / "data", base / "data", fs::copy_options::recursive);
  tarvek_export(base.string(), fixed_clock(2024, 4, 5, 9, 7, 2));
  const RunResult status =
      run_program(Program{TARVEK_STATUS_BINARY, {"--json", base.string()}, dir.path(), kToday}, dir.path());
  ASSERT_EQ(status.status, 0) << status.err;
  const Json months = Json::parse(status.out)["folders"][0]["months"];
  ASSERT_EQ(months.size(), 12u);
  std::size_t compared = 0;
  for (const Json& m : months) {
    const std::string month = m["month"];
    SCOPED_TRACE(month);
    const RunResult r = run_program(
        Program{TARVEK_EXPLAIN_BINARY, {"--totals", "--json", "--month", month, base.string()}, dir.path(), kToday},
        dir.path());
    if (m["state"] != "exported") {
      EXPECT_EQ(r.status, 1) << r.out;
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    const Json totals = Json::parse(r.out);
    EXPECT_EQ(m["records"], totals["records"]);
    EXPECT_EQ(m["invalid_rows"], totals["invalid_rows"]);
    const bool report = !m["unmapped_accounts"].is_null();
    EXPECT_EQ(report ? m["unmapped_accounts"].get<std::size_t>() : 0u, totals["unmapped_accounts"].get<std::size_t>());
    EXPECT_EQ(report ? cents(m["unmapped_euros"]) : "0,00", cents(totals["euros"]["unmapped"]));
    EXPECT_EQ(report ? cents(m["unmapped_units"]) : "0,00", cents(totals["units"]["unmapped"]));
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

INSTANTIATE_TEST_SUITE_P(GoldenFolders, Agreement,
                         ::testing::Values("e2e_open_year", "e2e_closed_year", "e2e_missing_amounts"));

}  // namespace
}  // namespace tarvek
