#include "ledger/balance_amounts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "table/error.h"
#include "test_support.h"
#include "test_tables.h"

namespace tarvek {
namespace {

using testing::amounts;
using testing::error_of;
using testing::table;
using testing::texts;

// A column of numbers and texts, as a file with a text among its numbers gives.
Column mixed(std::string name, std::vector<Cell> cells) {
  Column c(std::move(name), ColumnKind::Mixed);
  for (const Cell& cell : cells) c.push(cell);
  return c;
}

// One balance file of three rows: the key columns, then the given amount columns.
Table file_with(std::vector<Column> amount_columns) {
  std::vector<Column> columns = {texts("Konto_Nr_H\xE4ndler", {"A", "B", "C"}),
                                 texts("Bookkeep Period", {"202301", "202302", "202303"})};
  for (Column& c : amount_columns) columns.push_back(std::move(c));
  return table(std::move(columns));
}

TEST(BalanceAmounts, SumsRoundedMissingWhereACellIsAndTheColumnsTakenOut) {
  Table file = file_with({amounts("Debit Amount", {100.004, std::nullopt, 1.0}),
                          amounts("Credit Amount", {-0.5, 2.0, -1.0}), amounts("Debit Quantity", {1.0, 2.0, 3.0}),
                          amounts("Credit Quantity", {0.0, std::nullopt, 0.0}), amounts("Extra", {1.0, 2.0, 3.0})});
  BalanceAmounts a;
  a.take_from_file(file, 0, RowOrigin{{"f.csv"}, {0}});
  EXPECT_EQ(file.names(), (std::vector<std::string>{"Konto_Nr_H\xE4ndler", "Bookkeep Period", "Extra"}));
  EXPECT_EQ(a.rows(), 3u);
  EXPECT_EQ(a.money(0), std::optional<double>(99.5));
  EXPECT_EQ(a.money(1), std::nullopt);
  EXPECT_EQ(a.money(2), std::optional<double>(0.0));
  EXPECT_EQ(a.quantity(0), std::optional<double>(1.0));
  EXPECT_EQ(a.quantity(1), std::nullopt);
  EXPECT_NO_THROW(a.require_money_columns("f.csv"));
  EXPECT_NO_THROW(a.require_quantity_columns("f.csv"));
}

// Amounts are kept as whole cents where 32 bits hold them; every amount,
// kept so or not, is the very double that round_cents gives, sign of zero
// included.
TEST(BalanceAmounts, EveryAmountIsTheRoundedSumBitForBit) {
  const double debits[] = {100.004,        -0.001,         0.004,          21474836.47, 21474836.48,
                           -21474836.48,   -21474836.49,   1e12 + 0.125,   0.1 + 0.2,   -1e-9,
                           123456.785,     HUGE_VAL,       -7.0,           0.0};
  const double credits[] = {-0.5,           0.0,            0.0,            0.0,         0.0,
                            0.0,            0.0,            -0.005,         0.0,         0.0,
                            0.0,            0.0,            -1e-3,          -0.0};
  constexpr std::size_t n = std::size(debits);
  std::vector<std::optional<double>> d(debits, debits + n), c(credits, credits + n);
  std::vector<std::string> accounts(n, "A"), periods(n, "202301");
  Table file = table({texts("Konto_Nr_H\xE4ndler", accounts), texts("Bookkeep Period", periods),
                      amounts("Debit Amount", d), amounts("Credit Amount", c), amounts("Debit Quantity", c),
                      amounts("Credit Quantity", d)});
  BalanceAmounts a;
  a.take_from_file(file, 0, RowOrigin{{"f.csv"}, {0}});
  for (std::size_t r = 0; r < n; ++r) {
    SCOPED_TRACE(r);
    const double want = round_cents(debits[r] + credits[r]);
    for (const std::optional<double> got : {a.money(r), a.quantity(r)}) {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(std::memcmp(&*got, &want, sizeof want), 0) << *got << " != " << want;
    }
  }
}

// A text in an amount cell fails only when a month uses that row, naming
// the file, its data row, the column and the text; the debit cell is read
// first, and a text fails even beside a missing cell.
TEST(BalanceAmounts, TextsFailOnlyWhenTheirRowIsUsed) {
  Table first = file_with({amounts("Debit Amount", {1.0, 2.0, 3.0}), amounts("Credit Amount", {0.0, 0.0, 0.0}),
                           amounts("Debit Quantity", {0.0, 0.0, 0.0}), amounts("Credit Quantity", {0.0, 0.0, 0.0})});
  Table second = file_with({mixed("Debit Amount", {Cell::of_text("1.234,56"), Cell::missing(), Cell::of_double(7.0)}),
                            mixed("Credit Amount", {Cell::of_text("x"), Cell::of_text("y"), Cell::of_double(0.0)}),
                            amounts("Debit Quantity", {5.0, 6.0, 7.0}), amounts("Credit Quantity", {0.0, 0.0, 0.0})});
  BalanceAmounts a;
  RowOrigin origin{{"one.csv"}, {0}};
  a.take_from_file(first, 0, origin);
  origin.paths.push_back("two.csv");
  origin.first_rows.push_back(3);
  a.take_from_file(second, 3, origin);
  EXPECT_EQ(a.money(2), std::optional<double>(3.0));
  EXPECT_EQ(error_of([&] { a.money(3); }),
            "two.csv: data row 1: column 'Debit Amount' holds the text '1.234,56', not a number (decimal mark is ',')");
  EXPECT_EQ(error_of([&] { a.money(4); }),
            "two.csv: data row 2: column 'Credit Amount' holds the text 'y', not a number (decimal mark is ',')");
  EXPECT_EQ(a.money(5), std::optional<double>(7.0));
  EXPECT_EQ(a.quantity(4), std::optional<double>(6.0));  // the quantities of a failing row are fine
}

// A column that one file lacks leaves its rows without amount; one that
// every file lacks fails when a month needs it, as a missing column.
TEST(BalanceAmounts, ColumnsThatFilesLack) {
  Table with = file_with({amounts("Debit Amount", {1.0, 2.0, 3.0}), amounts("Credit Amount", {0.0, 0.0, 0.0})});
  Table without = file_with({amounts("Debit Amount", {1.0, 2.0, 3.0})});
  BalanceAmounts a;
  a.take_from_file(with, 0, RowOrigin{{"a.csv"}, {0}});
  a.take_from_file(without, 3, RowOrigin{{"a.csv", "b.csv"}, {0, 3}});
  EXPECT_EQ(a.money(0), std::optional<double>(1.0));
  EXPECT_EQ(a.money(3), std::nullopt);
  EXPECT_NO_THROW(a.require_money_columns("a.csv, b.csv"));
  EXPECT_EQ(error_of([&] { a.require_quantity_columns("a.csv, b.csv"); }),
            "missing column 'Debit Quantity' in a.csv, b.csv");
  EXPECT_EQ(a.quantity(0), std::nullopt);
}

}  // namespace
}  // namespace tarvek
