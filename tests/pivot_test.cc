/*
 * Pivots small tables of key, period and amount into a row per key and a column per period, with
 * CumulatedYear totals both ways, and checks cells, gaps and errors. pivot_periods works on the
 * rows directly; pivot_kept_order goes through a join and a PoolOrders that can outlive one month.
 * The month-by-month test takes the first path as its reference and holds the second against it.
 */
#include "mapping/pivot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mapping/account_segments.h"
#include "table/error.h"
#include "pivot_support.h"
#include "test_tables.h"

namespace tarvek {
namespace {

using testing::column_texts;
using testing::pivot_input;
using testing::pivot_kept_order;
using testing::table;
using testing::texts;

// A missing cell becomes nullopt, so that a comparison tells a gap from a booked 0.0.
std::optional<double> cell(const Table& t, std::string_view column, std::size_t row) {
  const Column& c = t.at(column);
  if (c.is_missing(row)) return std::nullopt;
  return c.doubles()[row];
}

TEST(Pivot, CellsTotalsAndMissingCells) {
  // The keys arrive unsorted and no row has Period02: the pivot sorts the keys and makes columns
  // only for periods that occur.
  Table p = pivot_periods(pivot_input({"b", "a", "b", "a", "c", "c"},
                                      {"Period03", "Period01", "Period01", "OpeningBalance", "Period03", "Period03"},
                                      {1.0, 2.0, 3.0, 1000.5, std::nullopt, std::nullopt}),
                          "Konto_Nr_SKR51");
  EXPECT_EQ(p.names(), (std::vector<std::string>{"OpeningBalance", "Period01", "Period03", "CumulatedYear"}));
  EXPECT_EQ(p.label->name, "Konto_Nr_SKR51");
  EXPECT_EQ(p.label->values, (std::vector<std::string>{"a", "b", "c", "CumulatedYear"}));
  EXPECT_EQ(cell(p, "OpeningBalance", 0), 1000.5);
  EXPECT_EQ(cell(p, "Period03", 0), std::nullopt);  // never booked
  EXPECT_EQ(cell(p, "CumulatedYear", 0), 1002.5);   // includes the opening balance
  EXPECT_EQ(cell(p, "OpeningBalance", 1), std::nullopt);
  EXPECT_EQ(cell(p, "CumulatedYear", 1), 4.0);
  EXPECT_EQ(cell(p, "Period03", 2), 0.0);  // booked, but only missing amounts
  EXPECT_EQ(cell(p, "CumulatedYear", 2), std::nullopt);
  // The last row adds up each column: Period01 is 2.0 + 3.0 = 5.0, and Period03 is 1.0 because c
  // brings no amount. The corner is 1000.5 + 5.0 + 1.0 = 1006.5, which the row totals 1002.5 + 4.0
  // give as well.
  EXPECT_EQ(cell(p, "OpeningBalance", 3), 1000.5);
  EXPECT_EQ(cell(p, "Period01", 3), 5.0);
  EXPECT_EQ(cell(p, "Period03", 3), 1.0);
  EXPECT_EQ(cell(p, "CumulatedYear", 3), 1006.5);
}

TEST(Pivot, CompensatedSumsCancelExactly) {
  // Added plainly as doubles, 0.1 + 0.2 - 0.3 leaves about 5.55e-17. The cell and the totals
  // beside and below it must be exactly 0.0; only the corner keeps that remainder.
  Table p = pivot_periods(pivot_input({"a", "a", "a"}, {"Period01", "Period01", "Period01"}, {0.1, 0.2, -0.3}),
                          "Konto_Nr_SKR51");
  EXPECT_EQ(cell(p, "Period01", 0), 0.0);
  EXPECT_EQ(cell(p, "CumulatedYear", 0), 0.0);
  EXPECT_EQ(cell(p, "Period01", 1), 0.0);
  EXPECT_EQ(cell(p, "CumulatedYear", 1), (0.1 + 0.2) + -0.3);  // the meeting cell is a plain sum
}

// Bookings whose amounts are all missing: booked cells are 0, the totals of
// rows and columns are missing, and the grand total is still 0.0.
TEST(Pivot, OnlyMissingAmounts) {
  Table p = pivot_periods(pivot_input({"b", "a", "a"}, {"Period02", "Period01", "Period02"},
                                      {std::nullopt, std::nullopt, std::nullopt}),
                          "Konto_Nr_SKR51");
  EXPECT_EQ(p.label->values, (std::vector<std::string>{"a", "b", "CumulatedYear"}));
  EXPECT_EQ(cell(p, "Period01", 0), 0.0);
  EXPECT_EQ(cell(p, "Period01", 1), std::nullopt);  // never booked
  EXPECT_EQ(cell(p, "Period02", 1), 0.0);
  for (std::size_t row : {0, 1}) EXPECT_EQ(cell(p, "CumulatedYear", row), std::nullopt) << row;
  EXPECT_EQ(cell(p, "Period01", 2), std::nullopt);
  EXPECT_EQ(cell(p, "Period02", 2), std::nullopt);
  EXPECT_EQ(cell(p, "CumulatedYear", 2), 0.0);
}

TEST(Pivot, Errors) {
  EXPECT_THROW(pivot_periods(pivot_input({}, {}, {}), "Konto_Nr_SKR51"), Error);
  // A key spelled like the label of the total row is refused, as the two rows could not be told
  // apart.
  EXPECT_THROW(pivot_periods(pivot_input({"CumulatedYear"}, {"Period01"}, {1.0}), "Konto_Nr_SKR51"), Error);
}

}  // namespace
}  // namespace tarvek

namespace tarvek {
namespace {

// A mixed column that holds only texts (its numbers were in rows not taken)
// pivots as its Text twin does: keys and periods are matched by text.
TEST(Pivot, MixedColumnsOfTextsPivotLikeTextColumns) {
  const Table plain =
      pivot_input({"b", "a", "b", "a"}, {"Period02", "Period01", "Period01", "Period02"}, {1.0, 2.0, 3.0, 4.0});
  Table mixed = plain;
  for (const char* name : {"Konto_Nr_SKR51", "period"}) {
    Column& c = mixed.at(name);
    c.push(Cell::of_int(7));  // makes the column mixed
    // Taking the first four rows drops the number again but leaves the kind Mixed, which the
    // assertion confirms before the pivots are compared.
    c = c.take(std::vector<std::size_t>{0, 1, 2, 3});
    ASSERT_EQ(c.kind(), ColumnKind::Mixed);
  }
  const Table want = pivot_periods(plain, "Konto_Nr_SKR51");
  const Table got = pivot_periods(mixed, "Konto_Nr_SKR51");
  EXPECT_EQ(got.label->values, want.label->values);
  EXPECT_EQ(got.names(), want.names());
  for (const std::string& name : want.names())
    for (std::size_t r = 0; r < want.rows(); ++r) EXPECT_EQ(cell(got, name, r), cell(want, name, r)) << name << r;
  // Fixed numbers as well, so that two pivots wrong in the same way do not pass: b's total is 1.0
  // + 3.0 = 4.0.
  EXPECT_EQ(cell(got, "Period01", 0), 2.0);
  EXPECT_EQ(cell(got, "CumulatedYear", 1), 4.0);
}

}  // namespace
}  // namespace tarvek

namespace tarvek {
namespace {

void expect_same_pivot(const Table& got, const Table& want, const std::string& what) {
  EXPECT_EQ(got.label->values, want.label->values) << what;
  // The loop looks up each of want's columns in got, so differing names must end the helper here.
  // The calling test still goes on.
  ASSERT_EQ(got.names(), want.names()) << what;
  for (const std::string& name : want.names())
    for (std::size_t r = 0; r < want.rows(); ++r)
      EXPECT_EQ(cell(got, name, r), cell(want, name, r)) << what << name << r;
}

// The months of a run take their keys from one pool, which grows between
// them; the kept pool order and the kept segments give what sorting and
// splitting afresh give.
TEST(Pivot, KeptPoolOrderAndSegmentsMatchAFreshPivotMonthAfterMonth) {
  const Table all = pivot_input({"01-02-4711-10-00-01", "01-01-4711-10-00-01", "", "01-02-4711-10-00-01",
                                 "9-9-9-9-9-9", "01-01-0001-10-00-01"},
                                {"Period02", "Period01", "Period01", "Period01", "Period02", "Period03"},
                                {1.0, 2.0, std::nullopt, 4.0, 8.0, 16.0});
  // Both live outside the loop, since what they carry from one month to the next is what is
  // tested.
  PoolOrders orders;
  AccountSegments segments;
  // Holding the first month's pool keeps it alive after that month's table is gone, so that a
  // later pool cannot turn up at the same address and pass for it.
  std::shared_ptr<TextPool> segment_pool;
  // Row numbers into `all`, overlapping and out of order. Only the last month brings
  // "01-01-0001-10-00-01", which sorts ahead of the accounts met before, so an order that merely
  // appended new keys would show.
  const std::vector<std::vector<std::uint32_t>> months = {{0, 1, 2}, {1, 3, 4, 0}, {5, 0, 4}};
  for (std::size_t m = 0; m < months.size(); ++m) {
    const std::string what = "month " + std::to_string(m) + ": ";
    Table month = all.take(months[m]);
    // Position 2 counts within the month: its rows are {1, 3, 4, 0}, so "9-9-9-9-9-9" with 8.0
    // loses its key and two keys remain.
    if (m == 1) month.at("Konto_Nr_SKR51").set_missing(2);  // a key left out
    Table want = pivot_periods(month, "Konto_Nr_SKR51");
    PivotWithKeys got = pivot_kept_order(month, "Konto_Nr_SKR51", orders);
    expect_same_pivot(got.table, want, what);
    // The same month once more, now that its order is already kept: using `orders` must not change
    // the result.
    expect_same_pivot(pivot_kept_order(month, "Konto_Nr_SKR51", orders).table, want, what);
    EXPECT_EQ(got.keys.pool(), all.at("Konto_Nr_SKR51").pool()) << what << "the keys share the key column's pool";
    EXPECT_EQ(column_texts(table({got.keys}), "Konto_Nr_SKR51"), want.label->values) << what;

    // Splitting adds text columns such as Konto_Nr, so it has to follow the comparison above,
    // which reads every column as doubles.
    split_account_segments(want);
    split_account_segments(got.table, got.keys, segments);
    ASSERT_EQ(got.table.names(), want.names()) << what;
    for (const std::string& name : want.names()) {
      // The number columns were compared before the split; only the segment texts are left.
      if (want.at(name).kind() != ColumnKind::Text) continue;
      EXPECT_EQ(column_texts(got.table, name), column_texts(want, name)) << what << name;
    }
    if (m == 0) segment_pool = got.table.at("Konto_Nr").pool();
    EXPECT_EQ(got.table.at("Konto_Nr").pool(), segment_pool) << what << "a segment's texts are kept once per run";
  }
}

TEST(Pivot, KeptPoolOrderRejectsWhatSortingRejects) {
  // One `orders` serves both calls, so the second must still throw after the first has failed.
  PoolOrders orders;
  EXPECT_THROW(pivot_kept_order(pivot_input({}, {}, {}), "Konto_Nr_SKR51", orders), Error);
  EXPECT_THROW(pivot_kept_order(pivot_input({"a", "CumulatedYear"}, {"Period01", "Period01"}, {1.0, 1.0}),
                                "Konto_Nr_SKR51", orders),
               Error);
}

}  // namespace
}  // namespace tarvek
