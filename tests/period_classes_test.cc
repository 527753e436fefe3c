#include "ledger/period_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/error.h"

namespace tarvek {
namespace {

using Rows = std::vector<std::uint32_t>;

// Period keys of balance rows; "" is a missing cell. `mixed`: the column
// also held a number (in a row not taken), so it is read text by text.
Column period_column(const std::vector<std::string>& keys, bool mixed) {
  Column c("Bookkeep Period", ColumnKind::Text);
  for (const std::string& k : keys) {
    if (k.empty()) c.push_missing();
    else c.push_text(k);
  }
  if (!mixed) return c;
  c.push(Cell::of_int(202301));
  std::vector<std::size_t> all(keys.size());
  for (std::size_t r = 0; r < all.size(); ++r) all[r] = r;
  return c.take(all);
}

// The fiscal year from January; March 2023 exported.
const FilterKeys kMarch = filter_keys(Period(2023, 3), kFirstMonthOfFinancialYear);

TEST(PeriodClasses, RowsOfEachClassInRowOrderForTextAndMixedColumns) {
  const std::vector<std::string> keys = {"202300", "202201", "202200", "202302", "202304",
                                         "",       "202213", "202303", "2023",   "202301"};
  for (bool mixed : {false, true}) {
    SCOPED_TRACE(mixed ? "mixed column" : "Text column");
    const Column period = period_column(keys, mixed);
    ASSERT_EQ(period.kind(), mixed ? ColumnKind::Mixed : ColumnKind::Text);
    const PeriodClasses classes = rows_by_period_class(period, kMarch, RowOrigin{});
    EXPECT_EQ(classes.opening, (Rows{0}));
    EXPECT_EQ(classes.window, (Rows{3, 7, 9}));  // not April, not the text "2023"
    // With an opening row the previous year is not used: a Text column
    // leaves it empty.
    if (!mixed) {
      EXPECT_EQ(classes.prev_year, Rows{});
    }
  }
}

TEST(PeriodClasses, WithoutOpeningRowsThePreviousYearHoldsItsOpeningAndItsMonths) {
  const std::vector<std::string> keys = {"202201", "202112", "202200", "202303", "202213", "202301"};
  for (bool mixed : {false, true}) {
    SCOPED_TRACE(mixed ? "mixed column" : "Text column");
    const PeriodClasses classes = rows_by_period_class(period_column(keys, mixed), kMarch, RowOrigin{});
    EXPECT_EQ(classes.opening, Rows{});
    EXPECT_EQ(classes.prev_year, (Rows{0, 2, 4}));
    EXPECT_EQ(classes.window, (Rows{3, 5}));
  }
}

TEST(PeriodClasses, ANumberAsKeyFailsNamingItsRow) {
  Column period = period_column({"202301", "202302"}, false);
  period.push(Cell::of_int(202303));
  const RowOrigin origin{{"GuV_Bilanz_Salden_2023.csv"}, {0}};
  try {
    rows_by_period_class(period, kMarch, origin);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "GuV_Bilanz_Salden_2023.csv: data row 3: column 'Bookkeep Period' holds a number, not a period key text");
  }
  EXPECT_EQ(period_key(period, 1, origin), std::optional<std::string_view>("202302"));
}

}  // namespace
}  // namespace tarvek
