/*
 * Checks how balance rows become the bookings of one month. The tests go through a helper that
 * follows the order a run needs: amounts are taken off the rows, filter keys are made from the
 * period, the month's opening is worked out, and assembly then puts opening rows, the year's rows
 * up to the month and statistics rows into one table. Smaller tests cover the rules this rests on:
 * rounding to cents, telling balance accounts apart, and spelling statistics accounts. Errors are
 * checked for the names a user needs to find the faulty cell.
 */
#include "ledger/bookings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "table/error.h"
#include "table/names.h"
#include "test_tables.h"

namespace tarvek {
namespace {

using testing::amounts;
using testing::column_texts;
using testing::table;
using testing::texts;

TEST(Bookings, CentRoundingIsHalfToEvenOnTheDoubleProduct) {
  struct Case {
    double in, out;
  };
  // The value times 100 is rounded, and a tie goes to the even cent: 0.125 gives 12.5 and so 0.12,
  // while 0.015 gives 1.5 and so 0.02. The product is a double, so 1.005 gives slightly less than
  // 100.5 and ends at 1.0, with no tie at all.
  for (Case c : std::vector<Case>{{0.125, 0.12}, {0.015, 0.02}, {0.025, 0.02}, {2.675, 2.68}, {1.005, 1.0},
                                  {-1000.0, -1000.0}, {1234.565, 1234.56}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(round_cents(c.in), c.out);
  }
  double z = round_cents(-0.005);
  EXPECT_EQ(z, 0.0);
  // The comparison above holds for both zeros, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(z));
}

TEST(Bookings, BalanceAccountFilter) {
  // The digits need a dash directly on both sides. In 1-234-0123- the match comes from 0123, since
  // 234 alone is refused in the list below.
  for (const char* yes : {"01-01-0861-00-00-00", "x-0861-y", "a-123-b", "-399-", "1-234-0123-"})
    EXPECT_TRUE(is_balance_account(yes)) << yes;
  // Refused for different reasons: 12 is too short, 234 and 4999 lie outside the balance accounts,
  // 0861_STK has no dash right after its digits, and 08610 and -0861 lack a dash at one end.
  for (const char* no : {"a-12-b", "a-234-b", "a-0861_STK-b", "08610", "-0861", "-4999-", ""})
    EXPECT_FALSE(is_balance_account(no)) << no;
}

TEST(Bookings, StatisticsRewriteDoesNotOverlap) {
  EXPECT_EQ(statistics_account("01-01-0861-00-00-00"), "01-01-0861_STK-00-00-00");
  // A match uses up its closing dash. After -234- is rewritten, 567 has no opening dash left and
  // stays as it is.
  EXPECT_EQ(statistics_account("1-234-567-8"), "1-234_STK-567-8");
  // With two dashes between them, each number has its own pair and both are rewritten.
  EXPECT_EQ(statistics_account("1-234--567-8"), "1-234_STK--567_STK-8");
  EXPECT_EQ(statistics_account("48000"), "48000");
  EXPECT_EQ(statistics_account("-12-"), "-12-");
}

// The reverse question: is an account a statistics twin's spelling?
TEST(Bookings, StatisticsSpellingIsToldByItsShape) {
  // The suffix counts only after at least three digits that have a dash before them, and only with
  // a dash behind it: 81 is too short, 8100_STK-1 lacks the first dash and H-8100_STK the last.
  const struct {
    std::string account;
    bool statistics;
  } spellings[] = {{"H-8100_STK-1", true}, {"01-01-0861_STK-00-00-00", true}, {"1-234_STK--567_STK-8", true},
                   {"H-81_STK-1", false},   {"8100_STK-1", false},            {"H-8100_STK", false},
                   {"H-8100-1", false},     {"H-x100_STK-1", false}};
  for (const auto& s : spellings) EXPECT_EQ(is_statistics_spelling(s.account), s.statistics) << s.account;
  // Ties the two functions together: what one writes, the other has to recognise.
  EXPECT_TRUE(is_statistics_spelling(statistics_account("01-01-0861-00-00-00")));
}

// Builds the six columns that assembly works on; each list holds one entry per row, and nullopt
// stands for a missing amount.
Table balance(std::vector<std::string> accounts, std::vector<std::string> periods,
              std::vector<std::optional<double>> debit, std::vector<std::optional<double>> credit,
              std::vector<std::optional<double>> dq, std::vector<std::optional<double>> cq) {
  return table({texts(std::string(names::kDealerAccount), accounts), texts("Bookkeep Period", periods),
                amounts("Debit Amount", debit), amounts("Credit Amount", credit), amounts("Debit Quantity", dq),
                amounts("Credit Quantity", cq)});
}

struct Assembled {
  BookingSet set;
  double opening_balance = 0.0;  // as the month's opening hands it to the stage
};

// Takes the rows by value because the amount columns are taken out of them, so a test can pass the
// same table for month after month. The optional spellings are shared between calls by the caller.
Assembled run(Table rows, const std::string& year, const std::string& month,
              StatisticsSpellings* spellings = nullptr) {
  Assembled r;
  // One file starting at row 0, so errors name this path for any row.
  RowOrigin origin{{"GuV_Bilanz_Salden.csv"}, {0}};
  BalanceAmounts amounts;
  // Has to come before the names are listed, or the amount columns would be carried along as well.
  amounts.take_from_file(rows, 0, origin);
  const std::vector<std::string> names = rows.names();  // every column left carried
  // These are views into names, which therefore has to live until assembly is done.
  const std::vector<std::string_view> carried(names.begin(), names.end());
  const FilterKeys keys = filter_keys(Period(std::stoi(year), std::stoi(month)), kFirstMonthOfFinancialYear);
  MonthOpening opening = month_opening(rows, amounts, keys, origin);
  // The balance is read before the opening is moved into assembly.
  r.opening_balance = opening.balance;
  r.set = assemble_bookings(rows, amounts, keys, origin, std::move(opening), carried, spellings);
  EXPECT_EQ(r.set.opening_balance, r.opening_balance);
  return r;
}

// Reads the amounts as optional values, so that a missing cell and a zero compare as different.
std::vector<std::optional<double>> amount_cells(const Table& t) {
  std::vector<std::optional<double>> out;
  const Column& c = t.at("amount");
  for (std::size_t r = 0; r < c.size(); ++r)
    out.push_back(c.is_missing(r) ? std::nullopt : std::optional<double>(c.doubles()[r]));
  return out;
}

TEST(Bookings, PreviousYearNotClosedDerivesOpeningRowsAndCarryForward) {
  // No row has the period 202300, so the year 2022 counts as not closed and its rows have to
  // supply the opening. The row of 202303 lies after the chosen month and is left out.
  Table rows = balance(
      {"01-01-1200-00-00-00", "01-01-1200-00-00-00", "01-01-4000-00-00-00", "01-01-1200-00-00-00",
       "01-01-1200-00-00-00", "01-01-1200-00-00-00", "01-01-8000-11-01-00", "01-01-8000-11-01-00"},
      {"202200", "202213", "202205", "2022", "202112", "202301", "202302", "202303"},
      {100.0, 10.0, 999.0, 5.0, 7.0, 50.0, 0.0, 0.0}, {0.0, -0.004, 0.0, 0.0, 0.0, 0.0, -1000.0, -200.0},
      {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
  Assembled r = run(rows, "2023", "02");
  EXPECT_FALSE(r.set.prev_year_closed);
  // 202200 and the closing period 202213 of the balance account; not the
  // text "2022", not 2021, and not the profit-and-loss account 4000.
  EXPECT_EQ(r.opening_balance, 110.0);
  const Table& b = r.set.bookings;
  // The order is opening rows, the carry-forward on account 0861, the year's own rows, then
  // statistics rows.
  EXPECT_EQ(column_texts(b, names::kDealerAccount),
            (std::vector<std::string>{"01-01-1200-00-00-00", "01-01-1200-00-00-00", "01-01-0861-00-00-00",
                                      "01-01-1200-00-00-00", "01-01-8000-11-01-00", "01-01-8000_STK-11-01-00"}));
  // The rows taken from 202200 and 202213 are restamped as 202300, the opening period of the new
  // year.
  EXPECT_EQ(column_texts(b, "Bookkeep Period"),
            (std::vector<std::string>{"202300", "202300", "202300", "202301", "202302", "202302"}));
  // The second row is 10.0 + -0.004 = 9.996, rounded to 10.0. The last amount is a quantity: 1.0
  // of account 8000, booked on its statistics spelling.
  EXPECT_EQ(amount_cells(b), (std::vector<std::optional<double>>{100.0, 10.0, -110.0, 50.0, -1000.0, 1.0}));
  // The carry-forward booking: its amount is the negated opening balance;
  // it comes from no balance row.
  EXPECT_EQ(r.set.source_rows[2], UINT32_MAX);
}

TEST(Bookings, PreviousYearClosedUsesOnlyExplicitOpeningRows) {
  // Rows of 202300 exist, so the 999.0 of 202205 is ignored. The opening is 300.0 + -0.5 = 299.5;
  // the 40.0 on account 4000 is no balance account and is dropped, and no carry-forward is added.
  Table rows = balance({"01-01-1200-00-00-00", "01-01-4000-00-00-00", "01-01-1200-00-00-00", "01-01-1200-00-00-00"},
                       {"202300", "202300", "202205", "202301"}, {300.0, 40.0, 999.0, 1.0}, {-0.5, 0.0, 0.0, 0.0},
                       {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0});
  Assembled r = run(rows, "2023", "01");
  EXPECT_TRUE(r.set.prev_year_closed);
  EXPECT_EQ(r.opening_balance, 299.5);
  EXPECT_EQ(amount_cells(r.set.bookings), (std::vector<std::optional<double>>{299.5, 1.0}));
}

TEST(Bookings, MissingAmountsStayAndZerosGo) {
  // Row 0 lacks its debit, so its money is missing and the row stays. Row 1 comes to -0.004, which
  // rounds to zero, and goes.
  Table rows = balance({"A-1000-B", "A-1000-B", "A-8000-B"}, {"202301", "202301", "202312"},
                       {std::nullopt, -0.004, 5.0}, {0.0, 0.0, 0.0}, {1.0, 2.0, 0.0}, {std::nullopt, 0.0, 0.0});
  Assembled r = run(rows, "2023", "12");
  EXPECT_EQ(r.opening_balance, 0.0);  // no previous year: carry-forward is -0 and dropped
  // Money and quantity are dropped separately: row 1 has no money booking but a quantity of 2.0,
  // while row 2 has money and no quantity. Row 0 appears in both parts, missing each time.
  EXPECT_EQ(column_texts(r.set.bookings, names::kDealerAccount),
            (std::vector<std::string>{"A-1000-B", "A-8000-B", "A-1000_STK-B", "A-1000_STK-B"}));
  EXPECT_EQ(amount_cells(r.set.bookings),
            (std::vector<std::optional<double>>{std::nullopt, 5.0, std::nullopt, 2.0}));
}

// Spellings kept from month to month give each month the statistics rows
// it gets on its own, also where a month meets an account that the months
// before it did not.
TEST(Bookings, StatisticsSpellingsKeptFromMonthToMonth) {
  Table rows = balance({"01-01-8000-11-01-00", "01-01-8100-11-01-00", "01-01-8000-11-01-00"},
                       {"202301", "202302", "202302"}, {10.0, 20.0, 30.0}, {0.0, 0.0, 0.0}, {1.0, 2.0, 3.0},
                       {0.0, 0.0, 0.0});
  StatisticsSpellings spellings;
  // Going back to January checks that spellings learned in February do not leak into an earlier
  // month.
  for (const char* month : {"01", "02", "01"}) {
    SCOPED_TRACE(month);
    const std::vector<std::string> kept = column_texts(run(rows, "2023", month, &spellings).set.bookings,
                                                       names::kDealerAccount);
    EXPECT_EQ(kept, column_texts(run(rows, "2023", month).set.bookings, names::kDealerAccount));
    EXPECT_EQ(kept.back(), "01-01-8000_STK-11-01-00");
  }
  // February takes in January's row too, and gives one statistics row for each source row in the
  // same order, so 8000 appears twice.
  EXPECT_EQ(column_texts(run(rows, "2023", "02", &spellings).set.bookings, names::kDealerAccount),
            (std::vector<std::string>{"01-01-8000-11-01-00", "01-01-8100-11-01-00", "01-01-8000-11-01-00",
                                      "01-01-8000_STK-11-01-00", "01-01-8100_STK-11-01-00",
                                      "01-01-8000_STK-11-01-00"}));
}

TEST(Bookings, AllZeroGivesNoRows) {
  // Money and quantity are both zero and nothing opens the year, so not even a carry-forward row
  // is left.
  Table rows = balance({"A-1000-B"}, {"202301"}, {0.0}, {0.0}, {0.0}, {0.0});
  EXPECT_EQ(run(rows, "2023", "03").set.bookings.rows(), 0u);
}

// The opening balance is known before the quantities are asked for, so that
// it reaches the protocol log of a month whose quantity columns are missing.
TEST(Bookings, OpeningBalanceComesBeforeAMissingQuantityColumnFails) {
  // Both quantity columns are left out on purpose.
  Table rows = table({texts(std::string(names::kDealerAccount), {"A-1200-B", "A-8000-B"}),
                      texts("Bookkeep Period", {"202300", "202301"}), amounts("Debit Amount", {12.5, 1.0}),
                      amounts("Credit Amount", {-0.25, 0.0})});
  RowOrigin origin{{"GuV_Bilanz_Salden.csv"}, {0}};
  BalanceAmounts amounts;
  amounts.take_from_file(rows, 0, origin);
  const FilterKeys keys = filter_keys(Period(2023, 1), kFirstMonthOfFinancialYear);
  MonthOpening opening = month_opening(rows, amounts, keys, origin);
  // The opening needs money alone: 12.5 + -0.25 on the balance account. It succeeds although the
  // quantities cannot be read.
  EXPECT_EQ(opening.balance, 12.25);
  const std::vector<std::string_view> carried = {names::kDealerAccount, "Bookkeep Period"};
  try {
    assemble_bookings(rows, amounts, keys, origin, std::move(opening), carried);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Quantity"), std::string::npos) << e.what();
  }
}

TEST(Bookings, TextInAnAmountColumnFailsNamingFileAndColumn) {
  // The debit column is a text column here, as it is when a file holds a field that is not a
  // number.
  Table rows = table({texts(std::string(names::kDealerAccount), {"A-8000-B"}), texts("Bookkeep Period", {"202301"}),
                      texts("Debit Amount", {"1.234,56"}), amounts("Credit Amount", {0.0}),
                      amounts("Debit Quantity", {0.0}), amounts("Credit Quantity", {0.0})});
  try {
    // The text is no obstacle when the table is built; the error comes once the row's money is
    // needed.
    run(rows, "2023", "01");
    FAIL() << "no error";
  } catch (const Error& e) {
    std::string msg = e.what();
    EXPECT_NE(msg.find("GuV_Bilanz_Salden.csv"), std::string::npos) << msg;
    EXPECT_NE(msg.find("Debit Amount"), std::string::npos) << msg;
    EXPECT_NE(msg.find("1.234,56"), std::string::npos) << msg;
  }
}

TEST(Bookings, PeriodColumnAndUnknownKey) {
  Table rows = balance({"A-8000-B", "A-8000-B"}, {"202300", "202303"}, {1.0, 2.0}, {0.0, 0.0}, {0.0, 0.0},
                       {0.0, 0.0});
  Table b = rows;
  b.add(amounts("amount", {1.0, 2.0}));
  add_period_column(b, bookkeep_filter(Period(2023, 3), kFirstMonthOfFinancialYear));
  // The filter turns each bookkeeping key into a label: 202300 is the opening and 202303 the third
  // month.
  EXPECT_EQ(column_texts(b, "period"), (std::vector<std::string>{"OpeningBalance", "Period03"}));

  Table bad = balance({"A-8000-B"}, {"2023011"}, {1.0}, {0.0}, {0.0}, {0.0});
  // Keys are compared as texts, where 2023011 sorts after 202301 and before 202303, so assembly
  // keeps the row. It is the lookup of the label that fails, and the message has to name the key.
  Assembled r = run(bad, "2023", "03");  // "2023011" lies inside the window as a text
  ASSERT_EQ(r.set.bookings.rows(), 1u);
  try {
    add_period_column(r.set.bookings, bookkeep_filter(Period(2023, 3), kFirstMonthOfFinancialYear));
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("2023011"), std::string::npos);
  }
}

}  // namespace
}  // namespace tarvek
